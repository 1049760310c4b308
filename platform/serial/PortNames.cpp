#include "PortNames.h"

#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSettings>

namespace norix::serial {

namespace {

QMutex mutex;

QMap<int, QString>& overrides() {
    static QMap<int, QString> map;
    return map;
}

// The number n of a "COMn" name, or 0.
int comNumber(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^COM([0-9]{1,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

QString devicePath(const QString& portName) {
    const QString name = portName.trimmed();
    if (name.isEmpty() || name.contains(u'/'))
        return name;
    if (const int number = comNumber(name); number > 0) {
        QMutexLocker lock(&mutex);
        const auto it = overrides().constFind(number);
        if (it != overrides().cend())
            return it.value();
        return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    return QStringLiteral("/dev/") + name;
}

void setComPortPath(int number, const QString& path) {
    QMutexLocker lock(&mutex);
    overrides().insert(number, path);
}

void clearComPortPaths() {
    QMutexLocker lock(&mutex);
    overrides().clear();
}

void loadComPortPaths(QSettings& settings) {
    settings.beginGroup(QStringLiteral("SerialPorts"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        const int number = comNumber(key);
        const QString path = settings.value(key).toString().trimmed();
        if (number > 0 && !path.isEmpty())
            setComPortPath(number, path);
    }
    settings.endGroup();
}

}  // namespace norix::serial
