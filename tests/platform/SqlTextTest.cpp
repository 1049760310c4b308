#include <gtest/gtest.h>

#include "database/SqlText.h"

using norix::db::Backend;
using norix::db::parseParameterNames;
using norix::db::prepareText;

namespace {

struct ParseCase {
    const char* sql;
    QStringList names;
};

class ParameterParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParameterParsing, FindsNamesInOrderOfFirstUse) {
    EXPECT_EQ(parseParameterNames(QString::fromUtf8(GetParam().sql)), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterParsing,
    ::testing::Values(ParseCase{"SELECT * FROM T WHERE A = :a AND B = :B", {"A", "B"}},
                      ParseCase{"WHERE A = :x OR B = :X OR C = :y", {"X", "Y"}},      // repeated, any case
                      ParseCase{"SELECT 'a:b' , \":c\" FROM T WHERE D = :d", {"D"}},  // quotes not parsed
                      ParseCase{"SELECT 'it''s :no' FROM T WHERE E = :e", {"E"}},     // doubled quote
                      ParseCase{"SELECT CAST(x AS TIME) :: t, :1 FROM DUAL", {"1"}},  // doubled colon
                      ParseCase{"/*TAG(R) WHERE a = ::p TAG(R)*/ WHERE b = :q", {"Q"}},
                      ParseCase{"BEGIN x := 1; END;", {}},  // a lone colon is not a parameter
                      ParseCase{"SELECT 1 FROM DUAL", {}}));

TEST(PrepareText, ReplacesEachOccurrenceAndKeepsOrder) {
    const auto prepared = prepareText(
        QStringLiteral("A = :a AND B = :b AND C = :a AND D = 'x::y' AND E = '1'::z"), Backend::PostgreSQL);
    EXPECT_EQ(prepared.sql, QStringLiteral("A = ? AND B = ? AND C = ? AND D = 'x::y' AND E = '1':z"));
    EXPECT_EQ(prepared.parameterOrder, (QStringList{"A", "B", "A"}));
}

TEST(PrepareText, MapsTheEightSchemasOnSqliteOnlyOutsideQuotes) {
    const QString sql = QStringLiteral(
        "SELECT l.ID FROM NORIX_PCP.LINHA_PRODUCAO l JOIN norix_fis . empresa e ON 1=1 "
        "WHERE x = 'NORIX_PCP.NAO' AND y IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN) AND z = NORIXX.T");
    const auto sqlite = prepareText(sql, Backend::SQLite);
    EXPECT_EQ(sqlite.sql,
              QStringLiteral("SELECT l.ID FROM NORIX_PCP_LINHA_PRODUCAO l JOIN norix_fis_empresa e ON 1=1 "
                             "WHERE x = 'NORIX_PCP.NAO' AND y IN (SELECT CARACTER FROM NORIX_CLAUSULA_IN) "
                             "AND z = NORIXX.T"));
    EXPECT_EQ(prepareText(sql, Backend::PostgreSQL).sql, sql);
}

TEST(PlainIdentifier, AcceptsOnlyNamesAndQualifiedNames) {
    EXPECT_TRUE(norix::db::isPlainIdentifier(QStringLiteral("NORIX_PCP.SQ_PALLET")));
    EXPECT_TRUE(norix::db::isPlainIdentifier(QStringLiteral("arquivo_balanca")));
    for (const char* bad : {"", "a b", "x;DROP TABLE t", "a.b.c", "1abc", "t--", "f(x)", "a'b"})
        EXPECT_FALSE(norix::db::isPlainIdentifier(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(norix::db::isPlainIdentifier(QStringLiteral("NORIX.X"), false));
}

}  // namespace
