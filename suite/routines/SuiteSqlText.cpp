/*
 * Rewrites calls of TO_CHAR, RPAD, TRIM and NVL in SQL text into calls qualified with NORIX, and
 * supplies their SQLite implementations under NORIX_ names. mapSuiteFunctions walks the text and
 * copies quoted runs unchanged, passing only the unquoted runs between them through the regular
 * expression replacement. registerFormatFunctions registers lambdas that treat empty text as Null
 * before applying each function's rules.
 */
#include "SuiteSqlText.h"

#include "FormatModels.h"

#include <QRegularExpression>

namespace norix::suite {

namespace {

const QRegularExpression& suiteCall() {
    static const QRegularExpression call(
        QStringLiteral("(?<![A-Za-z0-9_$#.\"])(TO_CHAR|RPAD|TRIM|NVL)(?=\\s*\\()"),
        QRegularExpression::CaseInsensitiveOption);
    return call;
}

QString mapUnquoted(QStringView code) {
    QString mapped = code.toString();
    mapped.replace(suiteCall(), QStringLiteral("NORIX.\\1"));
    return mapped;
}

// Oracle's empty text is Null.
QVariant nullWhenEmpty(const QVariant& v) {
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()) ? QVariant() : v;
}

}  // namespace

QString mapSuiteFunctions(const QString& sql) {
    QString out;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            out += mapUnquoted(QStringView(sql).mid(start, i - start));
            qsizetype end = i + 1;
            while (end < sql.size()) {
                if (sql.at(end) == c) {
                    // A doubled quote, as in 'it''s', is an escaped quote, so scanning goes on
                    // past both characters.
                    if (end + 1 < sql.size() && sql.at(end + 1) == c) {
                        end += 2;  // a doubled quote stays inside
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // An unterminated quote runs to the end of the text, and the clamp keeps end within
            // the string.
            end = std::min(end + 1, sql.size());
            out += QStringView(sql).mid(i, end - i);
            i = start = end;
            continue;
        }
        ++i;
    }
    // The text after the last quoted run, or the whole text when nothing is quoted, gets mapped
    // here.
    out += mapUnquoted(QStringView(sql).mid(start));
    return out;
}

void registerFormatFunctions(db::Database& database) {
    const auto toCharCall = [](const QVariantList& a) {
        // The value and format have empty text turned into Null, while the third argument is
        // passed on unchanged.
        return toChar(nullWhenEmpty(a.value(0)), a.size() > 1 ? nullWhenEmpty(a.value(1)) : QVariant(),
                      a.size() > 2 ? a.value(2) : QVariant());
    };
    // TO_CHAR is registered for one, two and three arguments.
    for (int arguments = 1; arguments <= 3; ++arguments)
        database.registerSqliteFunction(QStringLiteral("NORIX_TO_CHAR"), arguments, toCharCall);
    const auto rpad = [](const QVariantList& a) -> QVariant {
        const QVariant text = nullWhenEmpty(a.value(0));
        const QString with = a.size() > 2 ? a.value(2).toString() : QStringLiteral(" ");
        // Null text, a Null width or an empty pad string all give Null, and a missing pad defaults
        // to one space.
        if (text.isNull() || a.value(1).isNull() || with.isEmpty())
            return QVariant();
        // The width is truncated toward zero, so 3.9 becomes 3, and any width below 1 gives Null.
        const qsizetype width = qsizetype(a.value(1).toDouble());
        if (width < 1)
            return QVariant();
        QString result = text.typeId() == QMetaType::QString ? text.toString() : decimalText(text);
        if (result.size() >= width)
            return result.left(width);
        // Shorter text is padded with whole copies of the pad and then cut: RPAD('ab', 5, 'xy')
        // builds 'abxyxy' and returns 'abxyx'.
        while (result.size() < width)
            result += with;
        return result.left(width);
    };
    database.registerSqliteFunction(QStringLiteral("NORIX_RPAD"), 2, rpad);
    database.registerSqliteFunction(QStringLiteral("NORIX_RPAD"), 3, rpad);
    database.registerSqliteFunction(QStringLiteral("NORIX_TRIM"), 1, [](const QVariantList& a) -> QVariant {
        const QVariant v = nullWhenEmpty(a.value(0));
        if (v.isNull())
            return QVariant();
        QString text = v.typeId() == QMetaType::QString ? v.toString() : decimalText(v);
        qsizetype from = 0;
        qsizetype to = text.size();
        // Only spaces are trimmed, not tabs. Text made only of spaces ends up empty and so gives
        // Null.
        while (from < to && text.at(from) == u' ')
            ++from;
        while (to > from && text.at(to - 1) == u' ')
            --to;
        return nullWhenEmpty(text.mid(from, to - from));
    });
    database.registerSqliteFunction(QStringLiteral("NORIX_NVL"), 2, [](const QVariantList& a) {
        // A non-empty first argument is returned as passed; empty text or Null selects the second.
        return nullWhenEmpty(a.value(0)).isNull() ? a.value(1) : a.value(0);
    });
}

}  // namespace norix::suite
