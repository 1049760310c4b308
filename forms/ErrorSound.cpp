#include "ErrorSound.h"

#include "seam/Seam.h"
#include "settings/TerminalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace norix::forms {

namespace {
QString& overriddenFile() {
    static QString file;
    return file;
}
}  // namespace

QString defaultErrorSoundFile() {
    // The station ships as a library with its sound beside it; dladdr names the file this code
    // was loaded from (the library, or the program it is linked into).
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&defaultErrorSoundFile), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QStringLiteral("/Erro.wav");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Erro.wav");
}

QString errorSoundFile() {
    if (!overriddenFile().isEmpty())
        return overriddenFile();
    const QString configured = settings::terminalSettings()->value(settings::kErrorSound).toString();
    return configured.isEmpty() ? defaultErrorSoundFile() : configured;
}

void setErrorSoundFile(const QString& file) {
    overriddenFile() = file;
}

void TSoundPlayer::Play() const noexcept {
    try {
        const QString file = FileName.isEmpty() ? errorSoundFile() : FileName;
        if (QFileInfo(file).isFile())
            seam::playSound(file);
        else
            seam::beep();
    } catch (...) {
    }
}

void playErrorSound() noexcept {
    TSoundPlayer().Play();
}

}  // namespace norix::forms
