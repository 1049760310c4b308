#pragma once

#include <QString>

// What a serial device is, whatever name it has now. A USB adapter that is unplugged and plugged
// back may come back as another /dev/ttyUSBn, and the name it had may go to another adapter (the
// barcode reader's): a port trusts a device only when its identity is the one it first opened.
//
// Identities: a USB device is "usb:VENDOR:PRODUCT:SERIAL:INTERFACE" (without a serial number,
// "@" and its position on the bus); a pseudo-terminal is "pty" (one is as good as another: tests
// and simulators make a new one each time); any other device is "char:" and its kernel name (or
// its numbers, when the kernel's device tree does not list it).
namespace norix::serial {

// The identity of the character device at `path` (links followed); empty when there is none.
// `sysfs` is where the kernel's device tree is mounted.
QString deviceIdentity(const QString& path, const QString& sysfs = QStringLiteral("/sys"));

// The identity of the character device numbered major:minor.
QString charDeviceIdentity(unsigned major, unsigned minor, const QString& sysfs = QStringLiteral("/sys"));

}  // namespace norix::serial
