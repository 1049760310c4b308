#pragma once

#include <QString>

// Serial port names as the station's settings write them ("COM3") and the device paths they
// stand for on this terminal. "COMn" maps through the terminal settings (key "serialPorts/COMn",
// default /dev/ttyS{n-1}); a name that is already a path is used as it is; any other bare name is
// a device under /dev.
namespace norix::serial {

QString devicePath(const QString& portName);

// The settings key of a COM port's device path.
QString comPortKey(int number);

}  // namespace norix::serial
