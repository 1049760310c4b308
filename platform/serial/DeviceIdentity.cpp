/*
 * Builds the identity strings described in DeviceIdentity.h from the kernel's device tree.
 * deviceIdentity stats the path and hands the major and minor numbers to charDeviceIdentity. That
 * function tries a pseudo-terminal first, then USB ancestry, then the node's kernel name, and last
 * the bare numbers.
 */
#include "DeviceIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace norix::serial {

namespace {

QString attribute(const QString& folder, const char* name) {
    QFile file(folder + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 256 bytes, trimmed of the trailing newline; a missing or unreadable attribute
    // gives an empty string, which callers treat as absent.
    return QString::fromLatin1(file.read(256)).trimmed();
}

// Unix98 pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143.
bool pseudoTerminal(unsigned major) {
    return major >= 136 && major <= 143;
}

}  // namespace

QString charDeviceIdentity(unsigned major, unsigned minor, const QString& sysfs) {
    if (pseudoTerminal(major))
        return QStringLiteral("pty");
    const QString root = QFileInfo(sysfs).canonicalFilePath();
    const QString node =
        QFileInfo(QStringLiteral("%1/dev/char/%2:%3").arg(root).arg(major).arg(minor)).canonicalFilePath();
    if (root.isEmpty() || node.isEmpty())
        return QStringLiteral("char:%1:%2").arg(major).arg(minor);
    // Up the device tree from the terminal: the USB interface it hangs on, then its USB device.
    QString interfaceNumber;
    // The walk stays inside the canonical sysfs root. The first bInterfaceNumber seen is kept, and
    // the first folder with idVendor is taken as the USB device; without a serial, that folder's
    // name stands for its bus position.
    for (QDir folder(node); !folder.isRoot() && folder.absolutePath().startsWith(root); folder.cdUp()) {
        const QString path = folder.absolutePath();
        if (interfaceNumber.isEmpty())
            interfaceNumber = attribute(path, "bInterfaceNumber");
        const QString vendor = attribute(path, "idVendor");
        if (vendor.isEmpty())
            continue;
        const QString serial = attribute(path, "serial");
        return QStringLiteral("usb:%1:%2:%3:%4")
            .arg(vendor, attribute(path, "idProduct"), serial.isEmpty() ? u'@' + folder.dirName() : serial,
                 interfaceNumber);
    }
    return QStringLiteral("char:") + QFileInfo(node).fileName();
}

QString deviceIdentity(const QString& path, const QString& sysfs) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return {};
    return charDeviceIdentity(::major(st.st_rdev), ::minor(st.st_rdev), sysfs);
}

}  // namespace norix::serial
