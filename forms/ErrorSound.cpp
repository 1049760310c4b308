#include "ErrorSound.h"

#include "seam/Seam.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace norix::forms {

namespace {
QString& overriddenFile() {
    static QString file;
    return file;
}
}  // namespace

QString defaultErrorSoundFile() {
    // Installed beside the station: <prefix>/bin/station and <prefix>/share/norix/sounds/Erro.wav.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/norix/sounds/Erro.wav");
}

QString errorSoundFile() {
    if (!overriddenFile().isEmpty())
        return overriddenFile();
    if (!QCoreApplication::organizationName().isEmpty()) {
        const QString configured = QSettings().value(QStringLiteral("Sound/ErrorFile")).toString();
        if (!configured.isEmpty())
            return configured;
    }
    return defaultErrorSoundFile();
}

void setErrorSoundFile(const QString& file) {
    overriddenFile() = file;
}

void playErrorSound() noexcept {
    try {
        const QString file = errorSoundFile();
        if (QFileInfo(file).isFile())
            seam::playSound(file);
        else
            seam::beep();
    } catch (...) {
    }
}

}  // namespace norix::forms
