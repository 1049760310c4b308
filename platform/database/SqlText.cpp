#include "SqlText.h"

#include <QRegularExpression>

namespace norix::db {

const QStringList& suiteSchemas() {
    static const QStringList schemas{"NORIX",     "NORIX_PCP", "NORIX_VEN", "NORIX_PEC",
                                     "NORIX_MAT", "NORIX_FIS", "NORIX_RH",  "NORIX_FIN"};
    return schemas;
}

namespace {

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Walks a statement, calling `onCode` for each run of text outside quotes and copying quoted
// runs (with their doubled quotes) as they are.
template <typename OnCode, typename OnQuoted>
void walk(const QString& sql, OnCode onCode, OnQuoted onQuoted) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = j < n ? j + 1 : n;
            onQuoted(sql.mid(i, end - i));
            i = end;
            continue;
        }
        qsizetype j = i;
        while (j < n && sql[j] != u'\'' && sql[j] != u'"')
            ++j;
        onCode(QStringView(sql).mid(i, j - i));
        i = j;
    }
}

QString mapSchemas(QStringView code) {
    static const QRegularExpression qualified(
        QStringLiteral(
            "(?<![A-Za-z0-9_$#.])(NORIX(?:_PCP|_VEN|_PEC|_MAT|_FIS|_RH|_FIN)?)\\s*\\.\\s*(?=[A-Za-z_\"])"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = code.toString();
    text.replace(qualified, QStringLiteral("\\1_"));
    return text;
}

// Replaces parameters in one run of unquoted text. `names` receives each occurrence's name.
QString replaceParameters(QStringView code, QStringList* names) {
    QString out;
    out.reserve(code.size());
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        if (c != u':') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < code.size() && code[i + 1] == u':') {
            out += u':';
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        while (j < code.size() && isNameChar(code[j]))
            ++j;
        if (j == i + 1) {  // a lone colon, e.g. the `:=` of a block
            out += c;
            ++i;
            continue;
        }
        names->append(code.mid(i + 1, j - i - 1).toString().toUpper());
        out += u'?';
        i = j;
    }
    return out;
}

}  // namespace

QStringList parseParameterNames(const QString& sql) {
    QStringList occurrences;
    walk(
        sql, [&](QStringView code) { replaceParameters(code, &occurrences); }, [](const QString&) {});
    QStringList unique;
    for (const QString& name : occurrences)
        if (!unique.contains(name))
            unique.append(name);
    return unique;
}

PreparedText prepareText(const QString& sql, Backend backend) {
    PreparedText result;
    walk(
        sql,
        [&](QStringView code) {
            QString replaced = replaceParameters(code, &result.parameterOrder);
            result.sql += backend == Backend::SQLite ? mapSchemas(replaced) : replaced;
        },
        [&](const QString& quoted) {
            // Quoted identifiers of a schema-qualified name keep their quotes; only code is mapped.
            result.sql += quoted;
        });
    qsizetype at = 0;
    walk(
        result.sql,
        [&](QStringView code) {
            for (qsizetype i = 0; i < code.size(); ++i)
                if (code[i] == u'?')
                    result.placeholders.append(at + i);
            at += code.size();
        },
        [&](const QString& quoted) { at += quoted.size(); });
    return result;
}

QString withTimestampPlaceholders(const PreparedText& prepared, const QList<bool>& timestamp) {
    QString sql = prepared.sql;
    for (qsizetype i = std::min(prepared.placeholders.size(), timestamp.size()) - 1; i >= 0; --i)
        if (timestamp[i])
            sql.replace(prepared.placeholders[i], 1, QStringLiteral("CAST(? AS TIMESTAMP)"));
    return sql;
}

QString mapScriptText(const QString& sql, Backend backend) {
    if (backend != Backend::SQLite)
        return sql;
    QString out;
    walk(
        sql, [&](QStringView code) { out += mapSchemas(code); },
        [&](const QString& quoted) { out += quoted; });
    return out;
}

bool isPlainIdentifier(const QString& name, bool allowQualified) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    static const QRegularExpression qualified(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return (allowQualified ? qualified : plain).match(name).hasMatch();
}

}  // namespace norix::db
