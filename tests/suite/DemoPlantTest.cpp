/*
 * Builds the demo plant with suite::createDemoPlant on each backend that
 * NORIX_INSTANTIATE_BACKENDS sets up, then reads the result back. Some checks use plain SQL and
 * others use the station's own readers: the active-order check, the scale parametrization, the
 * terminal rights and, in one test, a session opened as a demo operator. SetUp gives every test
 * fresh demo options. Each test then calls createDemoPlant (twice in the rerun test) on the
 * fixture's database. Ean13Test checks the check-digit helper alone.
 */
#include <gtest/gtest.h>

#include "DemoPlant.h"
#include "DireitosTerminal.h"
#include "LoginConsultas.h"
#include "Rotinas.h"
#include "TestDatabase.h"
#include "database/Query.h"
#include "users/Users.h"

#include <QRandomGenerator>

using namespace norix;
using db::Query;
namespace consultas = norix::login::consultas;

namespace {

// Fixture holding one set of demo options per test, plus helpers that count rows and open a second
// connection as one of the demo users.
class DemoPlantTest : public test::DatabaseTest {
protected:
    // Runs the base setup first, then fills the options. The user prefix is 'D', a random 32-bit
    // number in base 36 and an underscore, so 46655 gives 'Dzzz_'.
    void SetUp() override {
        DatabaseTest::SetUp();
        // When the base class skips the backend, the options are left untouched and the test body
        // does not use them.
        if (IsSkipped())
            return;
        // Roles are server-wide on PostgreSQL: every test has users of its own.
        options_.userPrefix =
            QStringLiteral("D") + QString::number(QRandomGenerator::global()->generate(), 36) + u'_';
        // RefusesAPasswordTheStationCannotTake overwrites this. The operator test derives wrong
        // passwords from it by changing the year and by upper-casing it.
        options_.password = QStringLiteral("lombo-2026");
        // Given in lower case; the demo result and the terminal rights are both expected to report
        // it as BALANCA01.
        options_.terminal = QStringLiteral("balanca01");
    }

    // The table name is concatenated into the statement as is, so only schema-qualified names
    // written in the test are passed.
    int count(const QString& table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    // A session of a demo user, as the host opens it after the login.
    std::unique_ptr<db::Database> connectAs(const QString& user) {
        db::ConnectionSettings as = settings();
        // SQLite keeps the name as given, while other backends connect with the lower-cased role.
        // For example, 'DZZZ_OPERADOR2' logs in as 'dzzz_operador2', yet currentUser is still
        // expected to report the upper-case form.
        as.user = isSqlite() ? user : user.toLower();
        as.password = options_.password;
        // The caller owns the returned session; it is closed when the unique_ptr goes out of
        // scope.
        return db::Database::connect(as);
    }

    // Tests change productionRows or password here before calling createDemoPlant.
    suite::DemoOptions options_;
};

TEST_P(DemoPlantTest, CreatesEveryKindOfLineWithAStartedOrder) {
    const suite::DemoResult result = suite::createDemoPlant(db(), options_);
    ASSERT_TRUE(result.created);
    EXPECT_EQ(result.terminal, QStringLiteral("BALANCA01"));
    EXPECT_EQ(count(QStringLiteral("NORIX_FIS.EMPRESA")), 2);
    EXPECT_EQ(count(QStringLiteral("NORIX_PCP.PARAMETROS")), 2);
    EXPECT_EQ(count(QStringLiteral("NORIX.CONFIG_NORIX")), 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TIPO_PROCESSO) FROM NORIX_PCP.LINHA_PRODUCAO"))
            .toInt(),
        5);
    // The line with process steps offers at least one manual-output process.
    EXPECT_GE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LINHA_PRODUCAO L "
                                         "JOIN NORIX_PCP.LINHA_PRODUCAO_PROCESSO LP "
                                         "ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO "
                                         "WHERE L.POSSUI_ETAPAS_PRODUCAO = 1 AND LP.PESAGEM_SAIDA = 'M'"))
                  .toInt(),
              1);

    // Every line has a running order for the login, asked as the login asks, with open items.
    Query linhas;
    linhas.setSql(QStringLiteral("SELECT ID_LINHA_PRODUCAO FROM NORIX_PCP.LINHA_PRODUCAO"));
    linhas.open();
    for (; !linhas.eof(); linhas.next()) {
        const qint64 line = linhas.asInteger(QStringLiteral("ID_LINHA_PRODUCAO"));
        // Two views must agree for every line: the login's own active-order check, and a direct
        // count. The count needs at least two open ('A') items on orders without
        // DATA_ENCERRAMENTO.
        EXPECT_TRUE(consultas::ExisteOrdemProducaoAtiva(line)) << "line " << line;
        EXPECT_GE(
            db().scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM NORIX_PCP.ITEM_TABELA_PCP I JOIN NORIX_PCP.TABELA_PCP T "
                            "ON T.ID_TABELA_PCP = I.ID_TABELA_PCP WHERE T.ID_LINHA_PRODUCAO = :l "
                            "AND T.DATA_ENCERRAMENTO IS NULL AND I.SITUACAO = 'A'"),
                        {{QStringLiteral("l"), line}})
                .toInt(),
            2)
            << "line " << line << ": today's and yesterday's orders";
    }
    // Today is midnight of the server's date, not of the client clock, because DATA_PROGRAMACAO is
    // compared for equality. Seven orders must fall on it.
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM NORIX_PCP.TABELA_PCP WHERE DATA_PROGRAMACAO = :hoje"),
                          {{QStringLiteral("hoje"), QDateTime(db().serverTime().date(), QTime(0, 0))}})
                  .toInt(),
              7);
    // The conveyor line's pre-labels, as the demo lists them: product and id of a pre-label row.
    for (const QString& codigo : suite::demoPreLabels()) {
        SCOPED_TRACE(codigo.toStdString());
        // A pre-label code is 24 characters, and three parts of it are matched against one
        // PRE_ETIQUETA row. Characters 0–8 are the product code, 9–18 the pre-label id and 22–23
        // the piece count; for example, '000001234' + '0000000056' + three more characters + '03'
        // means product 1234, id 56 and 3 pieces.
        ASSERT_EQ(codigo.size(), 24);
        EXPECT_EQ(db().scalar(QStringLiteral(
                                  "SELECT COUNT(*) FROM NORIX_PCP.PRE_ETIQUETA E "
                                  "JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO "
                                  "WHERE E.ID_PRE_ETIQUETA = :id AND P.CODIGO_PRODUTO = :produto "
                                  "AND E.PECAS = :pecas"),
                              {{QStringLiteral("id"), codigo.mid(9, 10).toLongLong()},
                               {QStringLiteral("produto"), codigo.left(9).toLongLong()},
                               {QStringLiteral("pecas"), codigo.mid(22, 2).toInt()}})
                      .toInt(),
                  1);
    }

    // The terminal's default scale, as the login loads it: serial COM1, generic frames, printer GENERIC.
    const TParametrizacaoPeriferico balanca = CarregaParametrizacaoPeriferico(1, QStringLiteral("BALANCA01"));
    EXPECT_TRUE(balanca.Parametrizado);
    EXPECT_EQ(balanca.PortaComunicacao, QStringLiteral("COM1"));
    EXPECT_EQ(balanca.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(balanca.balancaComunicacao, QStringLiteral("S"));
    EXPECT_EQ(balanca.portaImpressora1, QStringLiteral("GENERIC"));

    // The rights plant IT gives the machine: the terminal's name and the loopback printer host.
    const settings::TerminalRights direitos =
        module::LeDireitosTerminal(db(), settings::terminalMachineName());
    // The rights are looked up by the name of the machine running the test, so the demo must have
    // granted them to this host.
    EXPECT_TRUE(direitos.granted);
    EXPECT_EQ(direitos.terminalName, QStringLiteral("BALANCA01"));
    EXPECT_FALSE(direitos.simulationFile);
    EXPECT_EQ(direitos.printerHosts, QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_TRUE(direitos.spoolFolders.isEmpty());

    // Production rows only when asked for.
    EXPECT_EQ(result.productionRows, 0);
}

TEST_P(DemoPlantTest, ProductEanCodesAreValidEan13) {
    // Ten production rows are requested, and the count reported in the result is checked before
    // the EAN table is read.
    options_.productionRows = 10;
    const suite::DemoResult result = suite::createDemoPlant(db(), options_);
    EXPECT_EQ(result.productionRows, 10);
    Query ean;
    ean.setSql(QStringLiteral("SELECT CODIGO_EAN, PADRAO FROM NORIX_VEN.PRODUTO_EAN"));
    ean.open();
    // At least ten EAN codes must exist for the loop below to prove anything.
    ASSERT_GE(ean.recordCount(), 10);
    for (; !ean.eof(); ean.next()) {
        const QString code = ean.asString(QStringLiteral("CODIGO_EAN"));
        ASSERT_EQ(code.size(), 13) << code.toStdString();
        // The last digit must equal ean13CheckDigit of the first twelve, as checked independently
        // in Ean13Test.
        EXPECT_EQ(suite::ean13CheckDigit(code.left(12)), code.right(1).toInt()) << code.toStdString();
        EXPECT_EQ(ean.asString(QStringLiteral("PADRAO")), QStringLiteral("13"));
    }
}

TEST_P(DemoPlantTest, RunningAgainChangesNothing) {
    ASSERT_TRUE(suite::createDemoPlant(db(), options_).created);
    const int lines = count(QStringLiteral("NORIX_PCP.LINHA_PRODUCAO"));
    const int items = count(QStringLiteral("NORIX_PCP.ITEM_TABELA_PCP"));

    // A second run on an existing plant creates nothing. It returns created=false with at least
    // one note and leaves the line and item counts as they were.
    const suite::DemoResult again = suite::createDemoPlant(db(), options_);

    EXPECT_FALSE(again.created);
    EXPECT_FALSE(again.notes.isEmpty());
    EXPECT_EQ(count(QStringLiteral("NORIX_PCP.LINHA_PRODUCAO")), lines);
    EXPECT_EQ(count(QStringLiteral("NORIX_PCP.ITEM_TABELA_PCP")), items);
}

TEST_P(DemoPlantTest, OperatorLogsInAndSeesTheLinesOfTheirRights) {
    const suite::DemoResult result = suite::createDemoPlant(db(), options_);
    // With the prefix 'Dzzz_' this is 'DZZZ_OPERADOR2', the form in which result.users lists the
    // name.
    const QString operador = options_.userPrefix.toUpper() + QStringLiteral("OPERADOR2");
    ASSERT_TRUE(result.users.contains(operador));
    EXPECT_TRUE(suite::checkPassword(db(), operador, options_.password));
    EXPECT_FALSE(suite::checkPassword(db(), operador, QStringLiteral("lombo-2025")));
    // An upper-cased password must fail too, so the password check is case-sensitive.
    EXPECT_FALSE(suite::checkPassword(db(), operador, options_.password.toUpper()));

    // In the operator's own session (on PostgreSQL this also checks the role's rights).
    auto session = connectAs(operador);
    ASSERT_EQ(session->currentUser(), operador);
    // The login's own statements, run on the operator's session.
    db::aliases::attach(db::kDataBase, session.get());
    Query direitos(*session);
    direitos.setSql(consultas::sqlDireitos());
    direitos.setParam(QStringLiteral("usuario"), session->currentUser());
    direitos.open();
    ASSERT_EQ(direitos.recordCount(), 1);
    // The rights letters must be stored before sqlLinha is opened, because the line list keeps
    // only the process types these rights allow.
    consultas::GravaDireitosClausulaIn(consultas::LetrasDireitos(direitos));

    Query linha(*session);
    linha.setSql(consultas::sqlLinha());
    linha.setParam(QStringLiteral("codigo_empresa"), 1);
    linha.setParam(QStringLiteral("usuario"), session->currentUser());
    linha.open();
    QStringList tipos;
    for (; !linha.eof(); linha.next())
        tipos.append(linha.asString(QStringLiteral("TIPO_PROCESSO")));
    tipos.sort();
    db::aliases::attach(db::kDataBase, &db());
    // Sorted, the operator sees two deboning lines, one M line and one T line.
    EXPECT_EQ(tipos, (QStringList{"D", "D", "M", "T"})) << "deboning and the conveyor";
}

TEST_P(DemoPlantTest, RefusesAPasswordTheStationCannotTake) {
    // The empty password and 'Lombo2026' are both rejected with UserError before anything is
    // written.
    for (const QString& password : {QString(), QStringLiteral("Lombo2026")}) {
        options_.password = password;
        EXPECT_THROW(suite::createDemoPlant(db(), options_), db::UserError) << password.toStdString();
    }
    // Both refused calls leave the company table empty, so no partial plant remains.
    EXPECT_EQ(count(QStringLiteral("NORIX_FIS.EMPRESA")), 0);
}

TEST_P(DemoPlantTest, AddsProductionRows) {
    options_.productionRows = 250;  // two full batches and a shorter one

    const suite::DemoResult result = suite::createDemoPlant(db(), options_);

    EXPECT_EQ(result.productionRows, 250);
    // Each production row gets its own box number, so 250 rows give 250 distinct NUMERO_CAIXA
    // values.
    EXPECT_EQ(count(QStringLiteral("NORIX_PCP.LOTE_ENTRADA")), 250);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT NUMERO_CAIXA) FROM NORIX_PCP.LOTE_ENTRADA"))
                  .toInt(),
              250);
    // Every row must point at an item of an order on the same line, matching item id, product,
    // order id and line id.
    EXPECT_EQ(db()
                  .scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA L "
                      "JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP "
                      "AND I.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO AND I.ID_TABELA_PCP = L.ID_TABELA_PCP "
                      "JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP "
                      "AND T.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"))
                  .toInt(),
              250);
    // The station's next label continues after the demo's.
    EXPECT_EQ(db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_LOTE_ENTRADA")), 251);
    // After 250 rows both sequences stand at 251, so the station's next label and box number come
    // after the demo's.
    EXPECT_EQ(db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")), 251);
}

// Runs every TEST_P of this fixture once per configured backend.
NORIX_INSTANTIATE_BACKENDS(DemoPlantTest);

// Covers valid inputs and the -1 result for malformed ones. Eleven digits or a non-digit give -1.
// For 400638133393 the standard EAN-13 weighting gives 4+0+3+1+3+9 plus 3×(0+6+8+3+3+3) = 89, so
// the check digit is 1.
TEST(Ean13Test, CheckDigit) {
    struct Case {
        const char* first12;
        int digit;
    };
    const Case cases[] = {{"400638133393", 1}, {"978030640615", 7}, {"789876510101", 7},
                          {"000000000000", 0}, {"78987651010", -1}, {"78987651010X", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(suite::ean13CheckDigit(QString::fromLatin1(c.first12)), c.digit) << c.first12;
}

}  // namespace
