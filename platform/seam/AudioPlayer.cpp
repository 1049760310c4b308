/*
 * Plays one file by trying a list of command-line players in turn. `play` starts again at the
 * first player, and `tryNext` launches the next one found on PATH with the file as its only
 * argument. A non-zero or abnormal exit, or a failure to start, moves on to the following player.
 * `process_` holds the one running player, and running out of players emits `failed` and then
 * `finished`.
 */
#include "AudioPlayer.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace norix::seam {

QStringList AudioPlayer::defaultPlayers() {
    return {QStringLiteral("paplay"), QStringLiteral("aplay")};
}

AudioPlayer::AudioPlayer(QObject* parent, QStringList players)
    : QObject(parent), players_(std::move(players)) {}

// Disconnecting first keeps the signals from the kill from calling `tryNext` while the object is
// being destroyed.
AudioPlayer::~AudioPlayer() {
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void AudioPlayer::play(const QString& file) {
    file_ = file;
    next_ = 0;
    tryNext();
}

void AudioPlayer::tryNext() {
    // The old process goes to deleteLater rather than being destroyed here, because `tryNext` is
    // called from inside that process's own signal handlers.
    if (process_) {
        process_->disconnect(this);
        process_.release()->deleteLater();
    }
    while (next_ < players_.size()) {
        const QString program = QStandardPaths::findExecutable(players_.at(next_++));
        // A player missing from PATH is skipped. A path that is not a regular file skips every
        // player, so the loop ends in `failed`.
        if (program.isEmpty() || !QFileInfo(file_).isFile())
            continue;
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setStandardOutputFile(QProcess::nullDevice());
        // The file is the only argument: no option that one player has and another lacks.
        connect(process_.get(), &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (status == QProcess::NormalExit && code == 0) {
                process_.release()->deleteLater();
                emit finished();
            } else {
                tryNext();
            }
        });
        connect(process_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                tryNext();
        });
        process_->start(program, {file_});
        return;
    }
    emit failed();
    emit finished();
}

}  // namespace norix::seam
