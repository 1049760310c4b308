#pragma once

#include <QSettings>
#include <QString>
#include <memory>

// The terminal's own settings: a small INI file that belongs to the machine (its name, how device
// names map to paths, where files live). The file is NORIX_TERMINAL_SETTINGS when set, else
// ~/.config/norix/terminal.ini.
namespace norix::settings {

QString terminalSettingsPath();
std::unique_ptr<QSettings> terminalSettings();

// Keys
inline const QString kTerminalName = QStringLiteral("terminal/name");
inline const QString kRemoteSessions = QStringLiteral("terminal/remoteSessions");
inline const QString kClientNameVariable = QStringLiteral("terminal/clientNameVariable");
inline const QString kErrorSound = QStringLiteral("sounds/error");

}  // namespace norix::settings
