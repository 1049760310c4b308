/*
 * Finds the terminal's INI file, where a non-empty environment variable wins over the
 * home-directory default, and gives each caller a new QSettings on it that the caller owns.
 */
#include "TerminalSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace norix::settings {

QString terminalSettingsPath() {
    const QString fromEnvironment = qEnvironmentVariable("NORIX_TERMINAL_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.config/norix/terminal.ini");
}

std::unique_ptr<QSettings> terminalSettings() {
    return std::make_unique<QSettings>(terminalSettingsPath(), QSettings::IniFormat);
}

}  // namespace norix::settings
