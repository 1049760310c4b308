/*
 * Tests the SQL text helpers. parseParameterNames lists each named parameter once, upper-cased, in
 * order of first use, and skips quoted text, comments and doubled colons. prepareText turns every
 * occurrence of a named parameter into `?`, records which name each `?` stands for and where it
 * sits, and on SQLite maps schema-qualified table names to single names. isPlainIdentifier is
 * checked against names that could carry more than a name.
 */
#include <gtest/gtest.h>

#include "database/SqlText.h"

using norix::db::Backend;
using norix::db::parseParameterNames;
using norix::db::prepareText;

namespace {

// One statement and the names parseParameterNames must return, compared as a whole list, so order
// and repeats both count.
struct ParseCase {
    const char* sql;
    QStringList names;
};

class ParameterParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParameterParsing, FindsNamesInOrderOfFirstUse) {
    // In the second case `:x` and `:X` give a single "X`, so names are folded to upper case before
    // duplicates are dropped.
    EXPECT_EQ(parseParameterNames(QString::fromUtf8(GetParam().sql)), GetParam().names);
}

// `:: t` yields nothing while `:1` yields "1", so a digit may start a name; in `x := 1` the colon
// is followed by `=`, so it is not a name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterParsing,
    ::testing::Values(ParseCase{"SELECT * FROM T WHERE A = :a AND B = :B", {"A", "B"}},
                      ParseCase{"WHERE A = :x OR B = :X OR C = :y", {"X", "Y"}},        // repeated, any case
                      ParseCase{"SELECT 'a:b' , \":c\" FROM T WHERE D = :d", {"D"}},    // quotes not parsed
                      ParseCase{"SELECT 'it''s :no' FROM T WHERE E = :e", {"E"}},       // doubled quote
                      ParseCase{"SELECT CAST(x AS TIME) :: t, :1 FROM DUAL", {"1"}},    // doubled colon
                      ParseCase{"/*TAG(R) WHERE a = :p TAG(R)*/ WHERE b = :q", {"Q"}},  // comments
                      ParseCase{"SELECT :a -- , :b\n, :c", {"A", "C"}},
                      ParseCase{"BEGIN x := 1; END;", {}},  // a lone colon is not a parameter
                      ParseCase{"SELECT 1 FROM DUAL", {}}));

// A statement as written, the backend, the text sent to the driver and the parameter of each `?`.
struct TextCase {
    const char* sql;
    Backend backend;
    const char* expected;
    // Repeats are kept here: `:a` used twice gives "A" twice, one entry for each `?`.
    QStringList parameters;
};

class PrepareText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrepareText, RewritesForTheBackend) {
    // The result carries the rewritten text, the name behind each `?` and the index of each `?` in
    // that rewritten text.
    const auto prepared = prepareText(QString::fromUtf8(GetParam().sql), GetParam().backend);
    EXPECT_EQ(prepared.sql, QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(prepared.parameterOrder, GetParam().parameters);
    EXPECT_EQ(prepared.placeholders.size(), GetParam().parameters.size());
    // The indices refer to the output, not the input: "SELECT 5-?, 6/? FROM T" must give
    // placeholders 9 and 14.
    for (const qsizetype at : prepared.placeholders)
        EXPECT_EQ(prepared.sql[at], u'?') << GetParam().sql;
}

constexpr auto Pg = Backend::PostgreSQL;
constexpr auto Lite = Backend::SQLite;

// Schema mapping also accepts spaces around the dot and keeps the case ("norix_fis . empresa"
// becomes "norix_fis_empresa"). "NORIXX.T" stays because that prefix is not mapped. "a.NORIX.X"
// and "NORIX.1" stay because of the dot before them and the digit after them. In the alias cases,
// "l.ID = NORIX_PCP.LINHA" is left alone even though the same text after JOIN is mapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrepareText,
    ::testing::Values(
        // Parameters: each occurrence in order, doubled colons, quotes.
        TextCase{"A = :a AND B = :b AND C = :a AND D = 'x::y' AND E = '1'::z",
                 Pg,
                 "A = ? AND B = ? AND C = ? AND D = 'x::y' AND E = '1':z",
                 {"A", "B", "A"}},
        // Comments are copied as they stand: no parameters, quotes or schema names in them.
        TextCase{"SELECT /*PRG# 4902*/ X FROM NORIX_PCP.T -- it's :no NORIX_PCP.U\nWHERE Y = :y",
                 Lite,
                 "SELECT /*PRG# 4902*/ X FROM NORIX_PCP_T -- it's :no NORIX_PCP.U\nWHERE Y = ?",
                 {"Y"}},
        TextCase{"SELECT 1 /* don't :a\n NORIX.X */ , :b -- :c",
                 Pg,
                 "SELECT 1 /* don't :a\n NORIX.X */ , ? -- :c",
                 {"B"}},
        TextCase{"SELECT '-- :a', '/* :b' FROM T WHERE Z = :z /* open",
                 Lite,
                 "SELECT '-- :a', '/* :b' FROM T WHERE Z = ? /* open",
                 {"Z"}},
        TextCase{"SELECT 5-:a, 6/:b FROM T", Pg, "SELECT 5-?, 6/? FROM T", {"A", "B"}},
        // The eight schemas on SQLite, outside quotes; PostgreSQL keeps them.
        TextCase{
            "SELECT l.ID FROM NORIX_PCP.LINHA_PRODUCAO l JOIN norix_fis . empresa e ON 1=1 "
            "WHERE x = 'NORIX_PCP.NAO' AND y IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN) AND z = NORIXX.T",
            Lite,
            "SELECT l.ID FROM NORIX_PCP_LINHA_PRODUCAO l JOIN norix_fis_empresa e ON 1=1 "
            "WHERE x = 'NORIX_PCP.NAO' AND y IN (SELECT CARACTER FROM NORIX_CLAUSULA_IN) AND z = NORIXX.T",
            {}},
        TextCase{
            "SELECT X FROM NORIX_PCP.T WHERE A = :a", Pg, "SELECT X FROM NORIX_PCP.T WHERE A = ?", {"A"}},
        TextCase{"SELECT a.NORIX.X, NORIX.1 FROM T", Lite, "SELECT a.NORIX.X, NORIX.1 FROM T", {}},
        // A quoted name after a schema becomes one quoted name.
        TextCase{"SELECT \"ID\" FROM NORIX_PCP.\"LOTE\" WHERE NORIX_PCP . \"LO\"\"TE\".ID = :id",
                 Lite,
                 "SELECT \"ID\" FROM \"NORIX_PCP_LOTE\" WHERE \"NORIX_PCP_LO\"\"TE\".ID = ?",
                 {"ID"}},
        TextCase{"SELECT 1 FROM NORIX_PCP.\"LOTE\"", Pg, "SELECT 1 FROM NORIX_PCP.\"LOTE\"", {}},
        // An alias named like a schema: its columns stay, tables where a table stands are mapped.
        TextCase{"SELECT NORIX_PCP.ID, NORIX_PCP.PESO FROM NORIX_PCP.LOTE NORIX_PCP, NORIX.EMPRESA e "
                 "JOIN NORIX_PCP.LINHA l ON l.ID = NORIX_PCP.LINHA WHERE NORIX_PCP.ID = :id",
                 Lite,
                 "SELECT NORIX_PCP.ID, NORIX_PCP.PESO FROM NORIX_PCP_LOTE NORIX_PCP, NORIX_EMPRESA e "
                 "JOIN NORIX_PCP_LINHA l ON l.ID = NORIX_PCP.LINHA WHERE NORIX_PCP.ID = ?",
                 {"ID"}},
        TextCase{"SELECT NORIX.X FROM A, NORIX.B AS NORIX WHERE NORIX.Y IN (SELECT Z FROM NORIX.C, D)",
                 Lite,
                 "SELECT NORIX.X FROM A, NORIX_B AS NORIX WHERE NORIX.Y IN (SELECT Z FROM NORIX_C, D)",
                 {}},
        TextCase{"UPDATE NORIX_PCP.LOTE NORIX_PCP SET PESO = 1 WHERE NORIX_PCP.ID = :id",
                 Lite,
                 "UPDATE NORIX_PCP_LOTE NORIX_PCP SET PESO = 1 WHERE NORIX_PCP.ID = ?",
                 {"ID"}}));

// A single optional schema part is allowed and three parts are refused. The rejected list covers
// spaces, statement separators, a leading digit, comment marks, calls and quotes. With false as
// the second argument, even a two-part name is refused.
TEST(PlainIdentifier, AcceptsOnlyNamesAndQualifiedNames) {
    EXPECT_TRUE(norix::db::isPlainIdentifier(QStringLiteral("NORIX_PCP.SQ_PALLET")));
    EXPECT_TRUE(norix::db::isPlainIdentifier(QStringLiteral("arquivo_balanca")));
    for (const char* bad : {"", "a b", "x;DROP TABLE t", "a.b.c", "1abc", "t--", "f(x)", "a'b"})
        EXPECT_FALSE(norix::db::isPlainIdentifier(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(norix::db::isPlainIdentifier(QStringLiteral("NORIX.X"), false));
}

}  // namespace
