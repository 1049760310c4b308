#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <memory>

namespace norix::seam {

// Plays a sound file with the machine's command-line players (PulseAudio's, then ALSA's), each in
// turn until one plays it to the end. Never blocks: `finished` comes once the file was played or
// every player failed, `failed` just before it in that case (no player, no audio device, a file
// the players cannot read).
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    static QStringList defaultPlayers();

    explicit AudioPlayer(QObject* parent = nullptr, QStringList players = defaultPlayers());
    ~AudioPlayer() override;

    void play(const QString& file);

signals:
    void failed();
    void finished();

private:
    void tryNext();

    QStringList players_;
    QString file_;
    qsizetype next_ = 0;
    std::unique_ptr<QProcess> process_;
};

}  // namespace norix::seam
