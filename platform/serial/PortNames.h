#pragma once

#include <QString>

class QSettings;

// Serial port names as the station's settings write them ("COM3") and the device paths they
// stand for on this terminal. "COMn" maps through the terminal's port map (default /dev/ttyS{n-1});
// a name that is already a path is used as it is; any other bare name is a device under /dev.
namespace norix::serial {

QString devicePath(const QString& portName);

// The terminal's port map: COM number -> device path. Entries set here replace the default.
void setComPortPath(int number, const QString& path);
void clearComPortPaths();
// Reads the map from the terminal settings: keys "SerialPorts/COM1" ... "SerialPorts/COM99".
void loadComPortPaths(QSettings& settings);

}  // namespace norix::serial
