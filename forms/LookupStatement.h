#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The statement of the lookup dialogs, kept as lines: "SELECT * FROM (", the caller's statement,
// the closing line, the WHERE marker, the ORDER BY marker, and an optional order line. A search
// puts its condition between the markers; a sort puts its order after the second marker.
//
// Only names that are one of the query's own field names are written into the text, always
// quoted; the search word is always a bound parameter.
namespace norix::forms::lookup {

inline const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
// The parameter that carries the search word.
inline const QString wordParam = QStringLiteral("PESQUISA_PALAVRA");

enum class Operator {
    Iniciado,
    Finalizado,
    Contendo,
    Igual,
    Menor,
    MenorIgual,
    Maior,
    MaiorIgual,
    Diferente
};
enum class CaseOption { Maiusculas, Minusculas, Identico };

// The operator list of the dialog, in its order, and the operator of one of its texts.
QStringList operatorTexts();               // "Iniciado", "Finalizado", "Contendo", "=", ...
QStringList operatorTextsContendoFirst();  // "Contendo", "Iniciado", "Finalizado", "=", ...
bool operatorFromText(const QString& text, Operator* op);

// `name` between double quotes, any double quote inside doubled.
QString quoteName(const QString& name);
// The field of `fields` that `name` designates (trimmed, any case), or an empty text.
QString matchField(const QStringList& fields, const QString& name);
// The hidden row-identity column: named ROWID in any case.
bool isRowIdField(const QString& name);

// The lines of a fresh lookup; with an order field, its order line.
QStringList statementLines(const QString& statement, const QString& orderField = QString());
// The caller's statement with no row, to learn its field names.
QString fieldProbeStatement(const QString& statement);

struct Condition {
    QString line;   // "WHERE ..." with the word as :PESQUISA_PALAVRA
    QVariant word;  // the value to bind
};

// The condition of a search on `field` (one of the query's fields). The word is trimmed. A
// comparison with a number on a numeric column compares numbers; everything else compares texts.
Condition searchCondition(const QString& field, Operator op, CaseOption caseOption, const QString& word,
                          bool numericColumn);

// Replaces what lies between the markers by the WHERE marker and `conditionLine`.
void replaceSearch(QStringList& lines, const QString& conditionLine);
// Replaces everything from the ORDER BY marker on by the marker and the order on `field`.
void replaceOrder(QStringList& lines, const QString& field);

}  // namespace norix::forms::lookup
