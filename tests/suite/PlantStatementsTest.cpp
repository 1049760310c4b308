/*
 * Seeds a small plant for the connection's current user, then runs the login's statements and the
 * suite routines' writes against it on each backend. SetUp first inserts rows with fixed ids:
 * companies, five lines, processes, orders with hour histories, PCP parameters, production places
 * and scale settings. It then adds the rows bound to the current user through :u. These grant
 * company 1, label rights per line type, every line, reversal rights and two places. Each test's
 * expected values are traced from these seed rows, so changing an id or flag in the seed changes
 * what the tests must expect.
 */
#include <gtest/gtest.h>

#include "LoginConsultas.h"
#include "TestDatabase.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

using namespace norix;
using db::Query;
namespace consultas = norix::login::consultas;

namespace {

// The login's and the routines' statements, as the station runs them, against a small plant of one
// user.
class PlantStatementsTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // The connection's own user owns the granted rows, so the login's statements, bound to the
        // same name, find them.
        user_ = db().currentUser();
        const char* seed[] = {
            "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'Frigorífico "
            "Teste', '123')",
            "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (2, 'Filial', '456')",
            "INSERT INTO NORIX.CONFIG_NORIX (ID_CONFIG_NORIX, ARQUIVO_BALANCA) VALUES (1, '/tmp/peso.txt')",
            "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (1, 'CAIXA', 1)",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
            "TIPO_PROCESSO, POSSUI_ETAPAS_PRODUCAO) VALUES (1, 1, 'DESOSSA', 1, 'D', 0)",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
            "TIPO_PROCESSO, POSSUI_ETAPAS_PRODUCAO) VALUES (2, 1, 'CORTES', 1, 'T', 1)",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
            "TIPO_PROCESSO) VALUES (3, 1, 'MIUDOS', 1, 'M')",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
            "TIPO_PROCESSO) VALUES (4, 1, 'DESOSSA ANTIGA', 0, 'D')",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
            "TIPO_PROCESSO) VALUES (5, 2, 'DESOSSA FILIAL', 1, 'D')",
            "INSERT INTO NORIX_PCP.PROCESSO (ID_PROCESSO, DESCRICAO_PROCESSO) VALUES (10, 'COZIMENTO')",
            "INSERT INTO NORIX_PCP.PROCESSO (ID_PROCESSO, DESCRICAO_PROCESSO) VALUES (11, 'FATIAMENTO')",
            "INSERT INTO NORIX_PCP.PROCESSO (ID_PROCESSO, DESCRICAO_PROCESSO) VALUES (12, 'EMBALAGEM')",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROCESSO (ID_LINHA_PRODUCAO_PROCESSO, ID_LINHA_PRODUCAO, "
            "ID_PROCESSO, SEQUENCIA, PESAGEM_ENTRADA, PESAGEM_SAIDA) VALUES (1, 2, 12, 3, 'M', 'M')",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROCESSO (ID_LINHA_PRODUCAO_PROCESSO, ID_LINHA_PRODUCAO, "
            "ID_PROCESSO, SEQUENCIA, PESAGEM_ENTRADA, PESAGEM_SAIDA) VALUES (2, 2, 10, 1, 'A', 'A')",
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROCESSO (ID_LINHA_PRODUCAO_PROCESSO, ID_LINHA_PRODUCAO, "
            "ID_PROCESSO, SEQUENCIA, PESAGEM_ENTRADA, PESAGEM_SAIDA) VALUES (3, 2, 11, 2, 'A', 'M')",
            "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) VALUES (100, 1, "
            "'A')",
            "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) VALUES (101, 3, "
            "'A')",
            "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO, "
            "DATA_ENCERRAMENTO) "
            "VALUES (102, 2, 'A', '2026-12-01 18:00:00')",
            "INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, "
            "SITUACAO, DATA_INICIO) VALUES (1, 100, 'A', '2026-12-15 06:00:00')",
            "INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, "
            "SITUACAO, DATA_INICIO, DATA_FIM) VALUES (2, 101, 'A', '2026-12-15 06:00:00', '2026-12-15 "
            "07:00:00')",
            "INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, "
            "SITUACAO, DATA_INICIO) VALUES (3, 101, 'P', '2026-12-15 07:00:00')",
            "INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, "
            "SITUACAO, DATA_INICIO) VALUES (4, 102, 'S', '2026-12-01 06:00:00')",
            "INSERT INTO NORIX_PCP.PARAMETROS (ID_PARAMETROS, CODIGO_EMPRESA, PRODUCAO_POR_LOCAL) VALUES (1, "
            "1, 1)",
            "INSERT INTO NORIX_PCP.PARAMETROS (ID_PARAMETROS, CODIGO_EMPRESA) VALUES (2, 2)",
            "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO (ID_LOCAL_PRODUCAO, DESCRICAO) VALUES (7, 'SALA DE "
            "CORTES')",
            "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO (ID_LOCAL_PRODUCAO, DESCRICAO) VALUES (3, 'EXPEDICAO')",
            "INSERT INTO NORIX_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, FORMA_ENVIO_PESO) VALUES (1, "
            "'LIDER', 1)",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, "
            "BALANCA, "
            "PORTA, BITS_SEGUNDOS, BITS_PARADA, PORTA_IMPRESSORA_1) VALUES (1, 'TERMINAL01', 1, 'TOLEDO', "
            "'COM9', "
            "9600, 1.5, 'GENERIC')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, PORTA) "
            "VALUES (2, 'TERMINAL02', 1, 'COM2')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "PADRAO, "
            "COMUNICACAO, PORTA) VALUES (1, 1, 1, 'S', 'COM1')",
            "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, "
            "PADRAO, "
            "ID_BALANCA, COMUNICACAO, IP, IP_PORTA, BITS_SEGUNDOS) VALUES (2, 1, 0, 1, 'I', '10.0.0.5', "
            "4001, 4800)",
        };
        // The statements run in array order, and this batch must run before the user rows, which
        // copy every existing line.
        for (const char* statement : seed)
            db().execute(QString::fromUtf8(statement));
        const char* ofUser[] = {
            "INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (:u, 1)",
            "INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, IMPRIMIR_ETIQUETA_DESOSSA, "
            "IMPRIMIR_ETIQUETA_MIUDOS, "
            "IMPRIMIR_ETIQUETA_TENDAL, IMPRIMIR_ETIQUETA_EMBUTIDOS, IMPRIMIR_ETIQ_INDUSTRIALIZADO) "
            "VALUES (:u, 1, 0, 1, 0, NULL)",
            "INSERT INTO NORIX_PCP.USUARIO_LINHA_PRODUCAO (USUARIO, ID_LINHA_PRODUCAO) "
            "SELECT :u, ID_LINHA_PRODUCAO FROM NORIX_PCP.LINHA_PRODUCAO",
            "INSERT INTO NORIX_PCP.PARAMETRO_USUARIO_ESTORNO (CODIGO_EMPRESA, USUARIO, "
            "TIPO_PERMISSAO_ESTORNO, "
            "FORMA_LEITURA) VALUES (1, :u, 'U', 'L')",
            "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO_USUARIO (ID_PARAMETROS, ID_LOCAL_PRODUCAO, USUARIO) "
            "VALUES (1, 7, LOWER(:u))",
            "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO_USUARIO (ID_PARAMETROS, ID_LOCAL_PRODUCAO, USUARIO) "
            "VALUES (1, 3, :u)",
        };
        for (const char* statement : ofUser)
            db().execute(QString::fromUtf8(statement), {{QStringLiteral("u"), user_}});
    }

    // Rewinds with first(), so it works on a query that was already read, and leaves the cursor at
    // eof; callers call first() again before reading single fields.
    QVariantList column(Query& q, const QString& name) {
        QVariantList values;
        for (q.first(); !q.eof(); q.next())
            values.append(q.fieldByName(name));
        return values;
    }

    QString user_;
};

TEST_P(PlantStatementsTest, LoginListsTheUsersActiveLinesOfPermittedTypes) {
    Query direitos;
    direitos.setSql(consultas::sqlDireitos());
    direitos.setParam(QStringLiteral("usuario"), user_);
    direitos.open();
    ASSERT_EQ(direitos.recordCount(), 1);
    consultas::GravaDireitosClausulaIn(consultas::LetrasDireitos(direitos));

    Query linha;
    linha.setSql(consultas::sqlLinha());
    linha.setParam(QStringLiteral("codigo_empresa"), 1);
    linha.setParam(QStringLiteral("usuario"), user_);
    linha.open();
    // MIUDOS: no right; DESOSSA ANTIGA: inactive; DESOSSA FILIAL: another company.
    EXPECT_EQ(column(linha, QStringLiteral("DESCRICAO")), (QVariantList{"CORTES", "DESOSSA"}));
    linha.first();
    // The seed never sets the pre-label-output flag on CORTES, and it reads as 0.
    EXPECT_EQ(linha.asInteger(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")), 0);

    // Company 2 is not among the user's companies.
    linha.close();
    linha.setParam(QStringLiteral("codigo_empresa"), 2);
    linha.open();
    EXPECT_TRUE(linha.isEmpty());
}

TEST_P(PlantStatementsTest, ProcessListHasOnlyManualOutputStepsInSequence) {
    Query processo;
    processo.setSql(consultas::sqlProcesso());
    // The line id is passed as 2.0 here.
    processo.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), 2.0);  // the line id travels as a float
    processo.open();
    // COZIMENTO (sequence 1) is dropped because its output is automatic. The rest come in
    // SEQUENCIA order, not by row id, even though EMBALAGEM has the lower id.
    EXPECT_EQ(column(processo, QStringLiteral("DESCRICAO_PROCESSO")),
              (QVariantList{"FATIAMENTO", "EMBALAGEM"}));
    processo.first();
    // FATIAMENTO's 'A' input and 'M' output come back as Automática and Manual.
    EXPECT_EQ(processo.asString(QStringLiteral("DESCRICAO_ENTRADA")), QStringLiteral("Automática"));
    EXPECT_EQ(processo.asString(QStringLiteral("DESCRICAO_SAIDA")), QStringLiteral("Manual"));
}

TEST_P(PlantStatementsTest, ActiveOrderNeedsAnOpenRunningHistoryRow) {
    const std::pair<int, bool> cases[] = {
        {1, true},   // running
        {3, false},  // its running period ended, then paused
        {2, false},  // closed order
        {5, false},  // no order
    };
    for (const auto& [line, active] : cases)
        EXPECT_EQ(consultas::ExisteOrdemProducaoAtiva(line), active) << "line " << line;
}

TEST_P(PlantStatementsTest, ProductionPlaceAndReversalRightsOfTheUser) {
    // Company 1 has PRODUCAO_POR_LOCAL 1; company 2's parameter row leaves it unset.
    EXPECT_TRUE(consultas::UsaProducaoPorLocal(1));
    EXPECT_FALSE(consultas::UsaProducaoPorLocal(2));
    // Company 2 has no place rows for the user, so no place is found.
    EXPECT_EQ(consultas::BuscaLocalProducao(1, user_), 3);  // the first of EXPEDICAO and SALA DE CORTES
    EXPECT_EQ(consultas::BuscaLocalProducao(2, user_), std::nullopt);

    Query estorno;
    estorno.setSql(consultas::sqlDireitosUsuarioEstorno());
    // The query uses the lower-cased name, while the seed stored :u as given.
    estorno.setParam(QStringLiteral("usuario"), user_.toLower());
    estorno.setParam(QStringLiteral("codigo_empresa"), 1);
    estorno.open();
    ASSERT_EQ(estorno.recordCount(), 1);
    EXPECT_EQ(estorno.asString(QStringLiteral("TIPO_PERMISSAO_ESTORNO")), QStringLiteral("U"));
    EXPECT_EQ(estorno.asString(QStringLiteral("FORMA_LEITURA")), QStringLiteral("L"));
}

TEST_P(PlantStatementsTest, WritesOfTheLoginAndTheRoutinesLand) {
    // The login stores the chosen printer port of the terminal.
    consultas::GravaPortaImpressora(1.0, QStringLiteral("LPT1"));
    EXPECT_EQ(
        db().scalar(QStringLiteral(
            "SELECT PORTA_IMPRESSORA_1 FROM NORIX_PCP.PARAMETRO_BALANCA WHERE ID_PARAMETRO_BALANCA = 1")),
        QVariant(QStringLiteral("LPT1")));

    // Stored as found (trimmed): a device path keeps its case.
    suite::setarPortaSerialBalanca(db(), 2.0, QStringLiteral(" /dev/ttyUSB0 "));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PORTA FROM NORIX_PCP.PARAMETRO_BALANCA_ITEM "
                                         "WHERE ID_PARAMETRO_BALANCA_ITEM = 2")),
              QVariant(QStringLiteral("/dev/ttyUSB0")));

    // Layout 1 starts with no DATA_UTILIZACAO; only non-null is checked, because the stored time
    // is not fixed.
    suite::setarDataUtilizacao(db(), 1.0);
    EXPECT_FALSE(db().scalar(QStringLiteral(
                                 "SELECT DATA_UTILIZACAO FROM NORIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"))
                     .isNull());
}

// Runs every TEST_P of this fixture once per configured backend.
NORIX_INSTANTIATE_BACKENDS(PlantStatementsTest);

}  // namespace
