/*
 * Turns a configured port name into a device path, looking COMn names up in the terminal settings.
 */
#include "PortNames.h"

#include "settings/TerminalSettings.h"

#include <QRegularExpression>

namespace norix::serial {

namespace {

// The number n of a "COMn" name, or 0.
int comNumber(const QString& name) {
    // The pattern matches "COM0" but gives 0, so that name falls through to /dev/COM0.
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

QString comPortKey(int number) {
    return QStringLiteral("serialPorts/COM%1").arg(number);
}

QString devicePath(const QString& portName) {
    const QString name = portName.trimmed();
    if (name.isEmpty() || name.contains(u'/'))
        return name;
    if (const int number = comNumber(name); number > 0) {
        const QString mapped = settings::terminalSettings()->value(comPortKey(number)).toString().trimmed();
        // Unmapped COM numbers count from one: COM3 becomes /dev/ttyS2.
        return mapped.isEmpty() ? QStringLiteral("/dev/ttyS%1").arg(number - 1) : mapped;
    }
    return QStringLiteral("/dev/") + name;
}

}  // namespace norix::serial
