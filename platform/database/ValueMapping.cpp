#include "ValueMapping.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace norix::db {

namespace {
const QString kStoredDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// "yyyy-MM-dd HH:mm:ss" read field by field: a result set may hold thousands of them, and the
// general format parser costs far more than the row itself. Invalid when it is not that form.
QDateTime storedDateTime(const QString& text) {
    if (text.size() != 19)
        return {};
    int fields[6] = {};
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    const char separators[] = "-- ::";
    for (int f = 0; f < 6; ++f) {
        if (f > 0 && text[starts[f] - 1] != QLatin1Char(separators[f - 1]))
            return {};
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return {};
            fields[f] = fields[f] * 10 + (c - u'0');
        }
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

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
        const QString text = value.toString();
        const QDateTime dt = storedDateTime(text);
        return dt.isValid() ? QVariant(dt) : QVariant(text);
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
