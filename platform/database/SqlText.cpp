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

// A run of a statement: code is parsed; quoted text and comments are copied as they are.
struct Segment {
    enum Kind { Code, String, QuotedName, Comment } kind;
    QString text;
};

// Splits a statement into code, quoted runs (with their doubled quotes) and comments (`--` to the
// end of the line, `/* */`). An unterminated quote or comment runs to the end.
QList<Segment> split(const QString& sql) {
    QList<Segment> segments;
    const qsizetype n = sql.size();
    qsizetype codeStart = 0;
    auto flushCode = [&](qsizetype end) {
        if (end > codeStart)
            segments.append({Segment::Code, sql.mid(codeStart, end - codeStart)});
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = -1;
        Segment::Kind kind = Segment::Code;
        if (c == u'\'' || c == u'"') {
            kind = c == u'\'' ? Segment::String : Segment::QuotedName;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] != c)
                    continue;
                if (j + 1 < n && sql[j + 1] == c) {  // a doubled quote stands for itself
                    ++j;
                    continue;
                }
                break;
            }
            end = std::min(j + 1, n);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            kind = Segment::Comment;
            const qsizetype eol = sql.indexOf(u'\n', i);
            end = eol < 0 ? n : eol;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            kind = Segment::Comment;
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            end = close < 0 ? n : close + 2;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        flushCode(i);
        segments.append({kind, sql.mid(i, end - i)});
        i = codeStart = end;
    }
    flushCode(n);
    return segments;
}

QString joined(const QList<Segment>& segments) {
    QString text;
    for (const Segment& segment : segments)
        text += segment.text;
    return text;
}

// Replaces parameters in one run of code. `names` receives each occurrence's name.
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

// One token of a statement for the schema mapping: a name, a quoted name, a string, a comment,
// blank space or any other single character.
struct Token {
    enum Kind { Name, QuotedName, String, Comment, Blank, Symbol } kind;
    QString text;
};

QList<Token> tokenize(const QList<Segment>& segments) {
    QList<Token> tokens;
    for (const Segment& segment : segments) {
        if (segment.kind != Segment::Code) {
            static constexpr Token::Kind kinds[] = {Token::Symbol, Token::String, Token::QuotedName,
                                                    Token::Comment};
            tokens.append({kinds[segment.kind], segment.text});
            continue;
        }
        const QString& code = segment.text;
        qsizetype i = 0;
        while (i < code.size()) {
            qsizetype j = i + 1;
            Token::Kind kind = Token::Symbol;
            if (code[i].isSpace()) {
                kind = Token::Blank;
                while (j < code.size() && code[j].isSpace())
                    ++j;
            } else if (isNameChar(code[i])) {
                kind = Token::Name;
                while (j < code.size() && isNameChar(code[j]))
                    ++j;
            }
            tokens.append({kind, code.mid(i, j - i)});
            i = j;
        }
    }
    return tokens;
}

bool isSchema(const Token& token) {
    return token.kind == Token::Name && suiteSchemas().contains(token.text, Qt::CaseInsensitive);
}

bool isSymbol(const Token* token, QChar c) {
    return token && token->kind == Token::Symbol && token->text.size() == 1 && token->text[0] == c;
}

bool isWord(const Token* token, std::initializer_list<const char*> words) {
    if (!token || token->kind != Token::Name)
        return false;
    for (const char* word : words)
        if (token->text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The schema mapping of SQLite: `SCHEMA.NAME` becomes `SCHEMA_NAME` and `SCHEMA."NAME"` becomes
// `"SCHEMA_NAME"`, for the eight suite schemas, outside quotes and comments.
//
// A statement may also name a table alias like a schema (`FROM NORIX_PCP.LOTE NORIX_PCP`); then
// `NORIX_PCP.X` is either that alias's column or a table of the schema. A schema name that stands
// on its own (not followed by a dot) declares such an alias, and in that statement a qualified
// name counts as a table, and is mapped, only where a table stands: right after FROM, JOIN, INTO,
// UPDATE or TABLE, or after a comma of a FROM list. Everywhere else it is the alias's column.
QString mapSchemas(const QList<Segment>& segments) {
    const QList<Token> tokens = tokenize(segments);
    const auto significant = [&](qsizetype from, int step) -> const Token* {
        for (qsizetype i = from + step; i >= 0 && i < tokens.size(); i += step)
            if (tokens[i].kind != Token::Blank && tokens[i].kind != Token::Comment)
                return &tokens[i];
        return nullptr;
    };
    QStringList aliases;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (isSchema(tokens[i]) && !isSymbol(significant(i, -1), u'.') && !isSymbol(significant(i, 1), u'.'))
            aliases.append(tokens[i].text.toUpper());

    QString out;
    QStringList clause{QString()};  // the last clause keyword at each depth of parentheses
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (isSymbol(&token, u'('))
            clause.append(QString());
        else if (isSymbol(&token, u')') && clause.size() > 1)
            clause.removeLast();
        else if (isWord(&token, {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "SET", "VALUES",
                                 "UNION", "EXCEPT", "INTERSECT", "LIMIT", "RETURNING"}))
            clause.last() = token.text.toUpper();
        // SCHEMA, blanks, dot, blanks, name: only blanks may stand between them.
        qsizetype dot = i + 1;
        while (dot < tokens.size() && tokens[dot].kind == Token::Blank)
            ++dot;
        qsizetype name = dot + 1;
        while (name < tokens.size() && tokens[name].kind == Token::Blank)
            ++name;
        const bool qualified = isSchema(token) && !isSymbol(significant(i, -1), u'.') &&
                               dot < tokens.size() && isSymbol(&tokens[dot], u'.') && name < tokens.size() &&
                               (tokens[name].kind == Token::QuotedName ||
                                (tokens[name].kind == Token::Name && !tokens[name].text[0].isDigit()));
        if (!qualified) {
            out += token.text;
            continue;
        }
        const Token* before = significant(i, -1);
        const bool tablePlace = isWord(before, {"FROM", "JOIN", "INTO", "UPDATE", "TABLE"}) ||
                                (isSymbol(before, u',') && clause.last() == QLatin1String("FROM"));
        if (aliases.contains(token.text.toUpper()) && !tablePlace) {
            out += token.text;
            continue;
        }
        const QString& target = tokens[name].text;
        if (tokens[name].kind == Token::QuotedName)
            out += u'"' + token.text + u'_' + target.mid(1);
        else
            out += token.text + u'_' + target;
        i = name;
    }
    return out;
}

}  // namespace

QStringList parseParameterNames(const QString& sql) {
    QStringList occurrences;
    for (const Segment& segment : split(sql))
        if (segment.kind == Segment::Code)
            replaceParameters(segment.text, &occurrences);
    QStringList unique;
    for (const QString& name : occurrences)
        if (!unique.contains(name))
            unique.append(name);
    return unique;
}

PreparedText prepareText(const QString& sql, Backend backend) {
    PreparedText result;
    QList<Segment> segments = split(sql);
    for (Segment& segment : segments)
        if (segment.kind == Segment::Code)
            segment.text = replaceParameters(segment.text, &result.parameterOrder);
    result.sql = backend == Backend::SQLite ? mapSchemas(segments) : joined(segments);
    qsizetype at = 0;
    for (const Segment& segment : split(result.sql)) {
        if (segment.kind == Segment::Code)
            for (qsizetype i = 0; i < segment.text.size(); ++i)
                if (segment.text[i] == u'?')
                    result.placeholders.append(at + i);
        at += segment.text.size();
    }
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
    return backend == Backend::SQLite ? mapSchemas(split(sql)) : sql;
}

bool isPlainIdentifier(const QString& name, bool allowQualified) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    static const QRegularExpression qualified(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return (allowQualified ? qualified : plain).match(name).hasMatch();
}

}  // namespace norix::db
