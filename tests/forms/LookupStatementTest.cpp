/*
 * Tests the pure functions that build lookup SQL, with no database. statementLines wraps the
 * caller's statement as a subquery and leaves marker lines where the search condition and the
 * order clause go, and replaceSearch and replaceOrder each rewrite only their own part. matchField
 * and isRowIdField check field names, and searchCondition builds a WHERE line that refers to the
 * word only through the :PESQUISA_PALAVRA parameter. The operator lists map operator texts to
 * Operator values.
 */
#include <gtest/gtest.h>

#include "LookupStatement.h"

using namespace norix::forms;
using namespace norix::forms::lookup;

namespace {

// Doubling the quotes makes Nome "X" come out as "Nome ""X""" in the ORDER BY line. Without an
// order field there are only 5 lines, because there is no ORDER BY line.
TEST(LookupStatement, LayoutKeepsTheMarkersAndQuotesTheOrderField) {
    const QStringList lines =
        statementLines(QStringLiteral("SELECT A, B FROM T"), QStringLiteral("Nome \"X\""));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("SELECT * FROM ("));
    EXPECT_EQ(lines[1], QStringLiteral("SELECT A, B FROM T"));
    EXPECT_EQ(lines[3], whereMarker);
    EXPECT_EQ(lines[4], orderMarker);
    EXPECT_EQ(lines[5], QStringLiteral("ORDER BY \"Nome \"\"X\"\"\""));
    EXPECT_EQ(statementLines(QStringLiteral("SELECT 1 FROM DUAL")).size(), 5);
}

// After alternating replacements, only the last search and the last order remain, each right after
// its marker, and a later replaceSearch leaves the order line unchanged.
TEST(LookupStatement, SearchAndSortReplaceOnlyTheirOwnPart) {
    QStringList lines = statementLines(QStringLiteral("SELECT A FROM T"));
    replaceSearch(lines, QStringLiteral("WHERE 1"));
    replaceSearch(lines, QStringLiteral("WHERE 2"));
    replaceOrder(lines, QStringLiteral("A"));
    replaceOrder(lines, QStringLiteral("B"));
    replaceSearch(lines, QStringLiteral("WHERE 3"));
    EXPECT_EQ(lines.mid(3), (QStringList{whereMarker, QStringLiteral("WHERE 3"), orderMarker,
                                         QStringLiteral("ORDER BY \"B\"")}));
}

// matchField trims the text, compares it ignoring case and returns the field's own spelling;
// anything that is not exactly a field gives an empty result. isRowIdField ignores case but wants
// the exact name, so "ROWID2" is refused.
TEST(LookupStatement, MatchesFieldsInAnyCaseAndRecognisesRowId) {
    const QStringList fields{QStringLiteral("codigo"), QStringLiteral("DESCRICAO")};
    EXPECT_EQ(matchField(fields, QStringLiteral(" CODIGO ")), QStringLiteral("codigo"));
    EXPECT_EQ(matchField(fields, QStringLiteral("descricao")), QStringLiteral("DESCRICAO"));
    EXPECT_TRUE(matchField(fields, QStringLiteral("CODIGO; DROP TABLE X")).isEmpty());
    EXPECT_TRUE(isRowIdField(QStringLiteral("rowid")));
    EXPECT_FALSE(isRowIdField(QStringLiteral("ROWID2")));
}

TEST(LookupStatement, ConditionsBindTheWordAndNeverWriteIt) {
    struct Case {
        Operator op;
        CaseOption caseOption;
        const char* word;
        bool numeric;
        const char* line;
        QVariant bound;
    };
    // The table shows the rules: the word is trimmed; Contendo binds %word%, Iniciado word% and
    // Finalizado %word; Maiusculas and Minusculas change the case of both the column and the word,
    // and Identico changes neither. On a numeric column, "12,5" binds the double 12.5 and "7"
    // binds a qlonglong, while a word that is not a number falls back to a text comparison.
    const Case cases[] = {
        {Operator::Contendo, CaseOption::Maiusculas, " lombo ", false,
         "WHERE UPPER(CAST(\"F\" AS TEXT)) LIKE :PESQUISA_PALAVRA", QStringLiteral("%LOMBO%")},
        {Operator::Iniciado, CaseOption::Minusculas, "ABC", false,
         "WHERE LOWER(CAST(\"F\" AS TEXT)) LIKE :PESQUISA_PALAVRA", QStringLiteral("abc%")},
        {Operator::Finalizado, CaseOption::Identico, "x'y", false,
         "WHERE CAST(\"F\" AS TEXT) LIKE :PESQUISA_PALAVRA", QStringLiteral("%x'y")},
        {Operator::MenorIgual, CaseOption::Maiusculas, "12,5", true, "WHERE \"F\" <= :PESQUISA_PALAVRA",
         12.5},
        {Operator::Diferente, CaseOption::Maiusculas, "7", true, "WHERE \"F\" <> :PESQUISA_PALAVRA",
         qlonglong(7)},
        // Not a number: the numeric column is compared as text.
        {Operator::Igual, CaseOption::Identico, "7a", true, "WHERE CAST(\"F\" AS TEXT) = :PESQUISA_PALAVRA",
         QStringLiteral("7a")},
        // LIKE is always on text, even on a numeric column.
        {Operator::Contendo, CaseOption::Identico, "5", true,
         "WHERE CAST(\"F\" AS TEXT) LIKE :PESQUISA_PALAVRA", QStringLiteral("%5%")},
    };
    for (const Case& c : cases) {
        const Condition condition =
            searchCondition(QStringLiteral("F"), c.op, c.caseOption, QString::fromUtf8(c.word), c.numeric);
        EXPECT_EQ(condition.line, QString::fromUtf8(c.line)) << c.word;
        EXPECT_EQ(condition.word, c.bound) << c.word;
    }
}

// Index 2 of operatorTexts is Contendo; the second list puts the three LIKE operators first,
// followed by "=". A text that is not an operator, such as "LIKE", makes operatorFromText return
// false.
TEST(LookupStatement, OperatorListsAndTheirTexts) {
    EXPECT_EQ(operatorTexts().value(2), QStringLiteral("Contendo"));
    EXPECT_EQ(operatorTextsContendoFirst().mid(0, 4),
              (QStringList{QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                           QStringLiteral("Finalizado"), QStringLiteral("=")}));
    Operator op = Operator::Contendo;
    ASSERT_TRUE(operatorFromText(QStringLiteral(">="), &op));
    EXPECT_EQ(op, Operator::MaiorIgual);
    EXPECT_FALSE(operatorFromText(QStringLiteral("LIKE"), &op));
}

}  // namespace
