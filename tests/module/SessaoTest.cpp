/*
 * Tests how the module reads its session parameters from NORIX.NORIX_SESSION and parses them. Rows
 * whose NAME carries the "*BDE*" marker are read in N_VALUE order, the marker is removed, each row
 * becomes NAME=VALUE, and the rows are deleted. The language and default company are parsed from
 * that list with 1 as the default, and RelogiosConferem accepts clocks up to 180 minutes apart.
 */
#include <gtest/gtest.h>

#include "HostSession.h"
#include "TestDatabase.h"
#include "U_Sessao.h"

using namespace norix;
using namespace norix::module;

namespace {

class SessaoTest : public test::DatabaseTest {
protected:
    // Adds one session row; `order` goes into N_VALUE, which sets the reading order.
    void row(const QString& name, const QString& value, double order) {
        db().execute(
            QStringLiteral("INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:n, :v, :o)"),
            {{QStringLiteral("n"), name}, {QStringLiteral("v"), value}, {QStringLiteral("o"), order}});
    }
};

TEST_P(SessaoTest, RowsAreReadInOrderWithoutMarkerAndConsumed) {
    row(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("2"), 2);
    row(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    row(QStringLiteral("*BDE*X*BDE*Y"), QStringLiteral("z"), 3);
    row(QStringLiteral("OUTRO"), QStringLiteral("fica"), 0);  // not the module's

    const QStringList parametros = LeParametrosSessao(db());
    // Read in N_VALUE order 1, 2, 3; every "*BDE*" is removed, so "*BDE*X*BDE*Y" becomes "XY".
    EXPECT_EQ(parametros, (QStringList{"LANGUAGE=3", "DEFAULT COMPANY=2", "XY=z"}));
    EXPECT_EQ(IdiomaDosParametros(parametros), 3);
    EXPECT_EQ(EmpresaPadraoDosParametros(parametros), 2);

    // A second read finds nothing: the first one deleted the module's rows.
    EXPECT_TRUE(LeParametrosSessao(db()).isEmpty());
    // Only the row without the marker is left.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.NORIX_SESSION")).toInt(), 1);
}

TEST_P(SessaoTest, HostRowsAreWhatTheModuleReads) {
    // Rows written the way the host writes them must parse back to language 1 and company 7.
    host::writeSessionRows(db(), 1, 7);
    const QStringList parametros = LeParametrosSessao(db());
    EXPECT_EQ(IdiomaDosParametros(parametros), 1);
    EXPECT_EQ(EmpresaPadraoDosParametros(parametros), 7);
}

NORIX_INSTANTIATE_BACKENDS(SessaoTest);

TEST(ParametrosSessao, DefaultsWhenMissingOrNotANumber) {
    struct Case {
        QStringList parametros;
        int idioma;
        int empresa;
    };
    // Empty or non-numeric values give 1. Keys match whatever their case, spaces around a number
    // are ignored, and "4.0" gives 4.
    const Case cases[] = {
        {{}, 1, 1},
        {{"LANGUAGE=", "DEFAULT COMPANY="}, 1, 1},
        {{"LANGUAGE=abc", "DEFAULT COMPANY=x1"}, 1, 1},
        {{"language=2", "default company=3"}, 2, 3},
        {{"LANGUAGE= 3 ", "DEFAULT COMPANY=4.0"}, 3, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdiomaDosParametros(c.parametros), c.idioma) << c.parametros.join(u';').toStdString();
        EXPECT_EQ(EmpresaPadraoDosParametros(c.parametros), c.empresa)
            << c.parametros.join(u';').toStdString();
    }
}

// The limit is inclusive: 180 minutes either way agree, 181 do not.
TEST(RelogiosConferemTest, ThreeHoursEitherWay) {
    const QDateTime local(QDate(2026, 12, 15), QTime(12, 0));
    struct Case {
        int minutos;  // server minus local
        bool conferem;
    };
    for (const Case c : {Case{0, true}, Case{179, true}, Case{-179, true}, Case{180, true}, Case{181, false},
                         Case{-181, false}, Case{24 * 60, false}})
        EXPECT_EQ(RelogiosConferem(local.addSecs(c.minutos * 60), local), c.conferem) << c.minutos;
}

}  // namespace
