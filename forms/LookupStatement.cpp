/*
 * Builds and edits the text of a lookup query kept as a list of lines, wrapping the caller's
 * statement as a derived table followed by a WHERE marker and an ORDER BY marker. statementLines
 * makes the starting list. searchCondition turns a field, an operator and a word into a condition
 * line plus the value to bind. replaceSearch and replaceOrder then rewrite that list in place, and
 * both find their spot only through the marker lines that statementLines inserted. Operator texts
 * map to Operator values by their position in one shared list.
 */
#include "LookupStatement.h"

#include <QLocale>

namespace norix::forms::lookup {

namespace {
// The order of this list must match the order of Operator, because operatorFromText casts the
// index straight to the enum. The static list is built once, on the first call.
const QStringList& texts() {
    static const QStringList list{
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
        QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return list;
}

// The closing line names the derived table: PostgreSQL requires a name for it.
const QString closingLine = QStringLiteral(") PESQUISA");

// Every operator without an explicit case, which means Iniciado, Finalizado and Contendo, falls to
// LIKE.
QString comparison(Operator op) {
    switch (op) {
        case Operator::Igual:
            return QStringLiteral("=");
        case Operator::Menor:
            return QStringLiteral("<");
        case Operator::MenorIgual:
            return QStringLiteral("<=");
        case Operator::Maior:
            return QStringLiteral(">");
        case Operator::MaiorIgual:
            return QStringLiteral(">=");
        case Operator::Diferente:
            return QStringLiteral("<>");
        default:
            return QStringLiteral("LIKE");
    }
}

bool isLike(Operator op) {
    return op == Operator::Iniciado || op == Operator::Finalizado || op == Operator::Contendo;
}

// A number typed with either decimal separator.
QVariant parseNumber(const QString& word) {
    QString text = word;
    text.replace(u',', u'.');
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const double real = text.toDouble(&ok);
    return ok ? QVariant(real) : QVariant();
}
}  // namespace

QStringList operatorTexts() {
    return texts();
}

QStringList operatorTextsContendoFirst() {
    QStringList list = texts();
    // Moves "Contendo" from index 2 to the front. The returned list is no longer aligned with
    // Operator, which is harmless because operatorFromText looks texts up in the unmoved list.
    list.move(2, 0);
    return list;
}

bool operatorFromText(const QString& text, Operator* op) {
    // Exact, case-sensitive match. When nothing matches, *op is left untouched.
    const qsizetype index = texts().indexOf(text);
    if (index < 0)
        return false;
    *op = Operator(index);
    return true;
}

QString quoteName(const QString& name) {
    QString doubled = name;
    // For example, a"b becomes "a""b".
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Returns the field's own spelling, so " codigo " against "CODIGO" yields "CODIGO". The first
// match wins.
QString matchField(const QStringList& fields, const QString& name) {
    const QString wanted = name.trimmed();
    for (const QString& field : fields)
        if (field.compare(wanted, Qt::CaseInsensitive) == 0)
            return field;
    return QString();
}

bool isRowIdField(const QString& name) {
    return name.toUpper() == QStringLiteral("ROWID");
}

QStringList statementLines(const QString& statement, const QString& orderField) {
    // The WHERE marker must come before the ORDER BY marker, because replaceSearch gives up
    // otherwise.
    QStringList lines{QStringLiteral("SELECT * FROM ("), statement, closingLine, whereMarker, orderMarker};
    if (!orderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + quoteName(orderField));
    return lines;
}

// WHERE 1 = 0 returns no rows while still describing the columns.
QString fieldProbeStatement(const QString& statement) {
    return QStringList{QStringLiteral("SELECT * FROM ("), statement, closingLine,
                       QStringLiteral("WHERE 1 = 0")}
        .join(u'\n');
}

Condition searchCondition(const QString& field, Operator op, CaseOption caseOption, const QString& word,
                          bool numericColumn) {
    // A numeric comparison is used only for a non-LIKE operator on a numeric column with a
    // parseable word. For example, Maior with " 3,5 " gives "WHERE "F" > :PESQUISA_PALAVRA" bound
    // to 3.5. A word that is not a number falls through to the text comparison.
    const QString value = word.trimmed();
    const QString parameter = u':' + wordParam;
    if (!isLike(op) && numericColumn) {
        const QVariant number = parseNumber(value);
        if (number.isValid())
            return {QStringLiteral("WHERE %1 %2 %3").arg(quoteName(field), comparison(op), parameter),
                    number};
    }
    // Texts on both sides, whatever the column's type.
    QString column = QStringLiteral("CAST(%1 AS TEXT)").arg(quoteName(field));
    QString bound = value;
    // The case option changes both the column and the bound word. For example, Contendo with
    // Maiusculas and "ab" gives UPPER(CAST("F" AS TEXT)) LIKE bound to "%AB%".
    switch (caseOption) {
        case CaseOption::Maiusculas:
            column = QStringLiteral("UPPER(%1)").arg(column);
            bound = bound.toUpper();
            break;
        case CaseOption::Minusculas:
            column = QStringLiteral("LOWER(%1)").arg(column);
            bound = bound.toLower();
            break;
        case CaseOption::Identico:
            break;
    }
    if (op == Operator::Contendo)
        bound = u'%' + bound + u'%';
    else if (op == Operator::Iniciado)
        bound = bound + u'%';
    else if (op == Operator::Finalizado)
        bound = u'%' + bound;
    return {QStringLiteral("WHERE %1 %2 %3").arg(column, comparison(op), parameter), bound};
}

void replaceSearch(QStringList& lines, const QString& conditionLine) {
    qsizetype where = lines.indexOf(whereMarker);
    const qsizetype order = lines.indexOf(orderMarker);
    // A missing marker, or ORDER BY found before WHERE, leaves the lines unchanged.
    if (where < 0 || order < where)
        return;
    // Removes the WHERE marker and any old condition, up to but not including the ORDER BY marker.
    // For example, [S, stmt, close, W, O] becomes [S, stmt, close, W, cond, O].
    lines.remove(where, order - where);
    lines.insert(where, whereMarker);
    lines.insert(where + 1, conditionLine);
}

void replaceOrder(QStringList& lines, const QString& field) {
    const qsizetype order = lines.indexOf(orderMarker);
    if (order < 0)
        return;
    // Truncates at the marker, which drops any earlier ORDER BY line, and then re-adds the marker
    // and the new order.
    lines.resize(order);
    lines.append(orderMarker);
    lines.append(QStringLiteral("ORDER BY ") + quoteName(field));
}

}  // namespace norix::forms::lookup
