#include "ValueMapping.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace norix::db {

namespace {
const QString kStoredDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime wholeSeconds(QDateTime value) {
    value.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
    return value;
}
}  // namespace

QVariant toDriverValue(const QVariant& value, Backend backend) {
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
        case QMetaType::QString:
            return value.toString().isEmpty() ? QVariant() : value;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            // A date parameter without a value is Null (of its type).
            if (value.typeId() == QMetaType::QDate ? !value.toDate().isValid()
                                                   : !value.toDateTime().isValid())
                return QVariant();
            QDateTime dt =
                value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
            dt = wholeSeconds(dt.toLocalTime());
            if (backend == Backend::SQLite)
                return dt.toString(kStoredDateTime);
            return dt.toString(kStoredDateTime);  // a timestamp literal the server reads without a zone
        }
        case QMetaType::Bool:
            return value.toBool() ? 1 : 0;
        default:
            return value;
    }
}

QVariant fromDriverValue(const QVariant& value, Backend backend) {
    if (value.isNull())
        return QVariant();
    if (value.typeId() == QMetaType::QString && backend == Backend::SQLite) {
        static const QRegularExpression stored(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        const QString text = value.toString();
        if (text.size() == 19 && stored.match(text).hasMatch()) {
            QDateTime dt = QDateTime::fromString(text, kStoredDateTime);
            if (dt.isValid())
                return dt;
        }
        return text;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        // Timestamps without a zone are the plant's local time.
        QDateTime dt = value.toDateTime();
        if (dt.timeSpec() != Qt::LocalTime)
            dt = QDateTime(dt.date(), dt.time(), Qt::LocalTime);
        return dt;
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value;
}

}  // namespace norix::db
