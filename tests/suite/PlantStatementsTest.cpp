#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

using namespace norix;
using db::Query;

namespace {

// The login's, the device record's and the routines' statements, in the form the station writes
// them, against a small plant of one user.
class PlantStatementsTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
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
    direitos.setSql(QStringLiteral(
        "SELECT /*PRG# 4901*/ imprimir_etiqueta_desossa, imprimir_etiqueta_miudos, imprimir_etiqueta_tendal, "
        "imprimir_etiqueta_embutidos, imprimir_etiq_industrializado FROM NORIX_RH.FUNCIONARIO "
        "WHERE username = :usuario"));
    direitos.setParam(QStringLiteral("usuario"), user_);
    direitos.open();
    ASSERT_EQ(direitos.recordCount(), 1);
    db().execute(QStringLiteral("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0"));
    const std::pair<const char*, const char*> rights[] = {{"imprimir_etiqueta_desossa", "D"},
                                                          {"imprimir_etiqueta_miudos", "M"},
                                                          {"imprimir_etiqueta_tendal", "T"},
                                                          {"imprimir_etiqueta_embutidos", "E"},
                                                          {"imprimir_etiq_industrializado", "I"}};
    for (const auto& [column, letter] : rights) {
        if (direitos.fieldByName(QString::fromLatin1(column)).toInt() == 1)
            db().execute(
                QStringLiteral("INSERT INTO NORIX.CLAUSULA_IN ( CHAVE , CARACTER ) VALUES ( 0 , :DADOS )"),
                {{QStringLiteral("DADOS"), QString::fromLatin1(letter)}});
    }

    Query linha;
    linha.setSql(QStringLiteral(
        "SELECT /*PRG# 4901*/ L.ID_LINHA_PRODUCAO, L.CODIGO_EMPRESA, L.DESCRICAO, L.TIPO_PROCESSO, "
        "L.POSSUI_ETAPAS_PRODUCAO, COALESCE(L.PRE_ETIQUETA_SAIDA_PRODUCAO, 0) PRE_ETIQUETA_SAIDA_PRODUCAO "
        "FROM NORIX_PCP.LINHA_PRODUCAO L "
        "JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = L.CODIGO_EMPRESA "
        "JOIN NORIX_PCP.USUARIO_LINHA_PRODUCAO U ON U.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO "
        "WHERE L.CODIGO_EMPRESA = :codigo_empresa AND L.ATIVA = 1 "
        "AND NORIX.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1 AND U.USUARIO = :usuario "
        "AND L.TIPO_PROCESSO IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0) "
        "ORDER BY L.DESCRICAO"));
    linha.setParam(QStringLiteral("codigo_empresa"), 1);
    linha.setParam(QStringLiteral("usuario"), user_);
    linha.open();
    // MIUDOS: no right; DESOSSA ANTIGA: inactive; DESOSSA FILIAL: another company.
    EXPECT_EQ(column(linha, QStringLiteral("DESCRICAO")), (QVariantList{"CORTES", "DESOSSA"}));
    linha.first();
    EXPECT_EQ(linha.asInteger(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")), 0);

    // Company 2 is not among the user's companies.
    linha.close();
    linha.setParam(QStringLiteral("codigo_empresa"), 2);
    linha.open();
    EXPECT_TRUE(linha.isEmpty());
}

TEST_P(PlantStatementsTest, ProcessListHasOnlyManualOutputStepsInSequence) {
    Query processo;
    processo.setSql(QStringLiteral(
        "SELECT /*PRG# 4901*/ LP.ID_LINHA_PRODUCAO_PROCESSO, LP.ID_LINHA_PRODUCAO, P.ID_PROCESSO, "
        "P.DESCRICAO_PROCESSO, LP.SEQUENCIA, LP.PESAGEM_ENTRADA, "
        "CASE LP.PESAGEM_ENTRADA WHEN 'A' THEN 'Automática' ELSE 'Manual' END DESCRICAO_ENTRADA, "
        "LP.PESAGEM_SAIDA, CASE LP.PESAGEM_SAIDA WHEN 'A' THEN 'Automática' ELSE 'Manual' END "
        "DESCRICAO_SAIDA, "
        "LP.AGRUPAR, LP.IMPRIMIR_ETIQUETA, LP.CODIGO_ALMOXARIFADO "
        "FROM NORIX_PCP.LINHA_PRODUCAO_PROCESSO LP JOIN NORIX_PCP.PROCESSO P ON P.ID_PROCESSO = "
        "LP.ID_PROCESSO "
        "WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO AND LP.PESAGEM_SAIDA = 'M' ORDER BY LP.SEQUENCIA"));
    processo.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), 2.0);  // the line id travels as a float
    processo.open();
    EXPECT_EQ(column(processo, QStringLiteral("DESCRICAO_PROCESSO")),
              (QVariantList{"FATIAMENTO", "EMBALAGEM"}));
    processo.first();
    EXPECT_EQ(processo.asString(QStringLiteral("DESCRICAO_ENTRADA")), QStringLiteral("Automática"));
    EXPECT_EQ(processo.asString(QStringLiteral("DESCRICAO_SAIDA")), QStringLiteral("Manual"));
}

TEST_P(PlantStatementsTest, ActiveOrderNeedsAnOpenRunningHistoryRow) {
    Query ativa;
    ativa.setSql(
        QStringList{"SELECT DISTINCT H.ID_TABELA_PCP ", "  FROM NORIX_PCP.HISTORICO_HORAS_TABELA_PCP H, ",
                    "       NORIX_PCP.TABELA_PCP T ", " WHERE T.ID_TABELA_PCP = H.ID_TABELA_PCP ",
                    "   AND H.SITUACAO IN ('A','S') ", "   AND T.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO ",
                    "   AND T.DATA_ENCERRAMENTO IS NULL ", "   AND H.DATA_FIM IS NULL          "});
    struct Case {
        int line;
        QVariantList orders;
    };
    const Case cases[] = {
        {1, {100}},  // running
        {3, {}},     // its running period ended, then paused
        {2, {}},     // closed order
        {5, {}},     // no order
    };
    for (const Case& c : cases) {
        ativa.close();
        ativa.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), c.line);
        ativa.open();
        EXPECT_EQ(column(ativa, QStringLiteral("ID_TABELA_PCP")), c.orders) << "line " << c.line;
    }
}

TEST_P(PlantStatementsTest, ProductionPlaceAndReversalRightsOfTheUser) {
    Query porLocal;
    porLocal.setSql(
        QStringLiteral("SELECT /*PRG# 4901*/ COALESCE(p.producao_por_local,0) producao_por_local FROM "
                       "norix_pcp.parametros p "
                       "WHERE p.codigo_empresa = :codigo_empresa"));
    porLocal.setParam(QStringLiteral("codigo_empresa"), 1);
    porLocal.open();
    EXPECT_EQ(porLocal.asInteger(QStringLiteral("PRODUCAO_POR_LOCAL")), 1);

    Query local;
    local.setSql(QStringLiteral(
        "SELECT /*PRG# 4901*/ l.id_local_producao, l.id_local_producao || ' - ' || l.descricao descricao "
        "FROM norix_pcp.parametros p "
        "JOIN norix_pcp.local_producao_usuario lu ON lu.Id_Parametros = p.Id_Parametros "
        "JOIN norix_pcp.Local_Producao l ON l.Id_Local_Producao = lu.Id_Local_Producao "
        "WHERE p.codigo_empresa = :codigo_empresa AND upper(lu.usuario) = upper(:usuario) "
        "ORDER BY l.id_local_producao"));
    local.setParam(QStringLiteral("codigo_empresa"), 1);
    local.setParam(QStringLiteral("usuario"), user_);
    local.open();
    EXPECT_EQ(column(local, QStringLiteral("DESCRICAO")),
              (QVariantList{"3 - EXPEDICAO", "7 - SALA DE CORTES"}));

    Query estorno;
    estorno.setSql(
        QStringLiteral("SELECT /*PRG# 4901*/ codigo_empresa, tipo_permissao_estorno, forma_leitura, usuario "
                       "FROM norix_pcp.parametro_usuario_estorno "
                       "WHERE upper(usuario) = upper(:usuario) AND codigo_empresa = :codigo_empresa"));
    estorno.setParam(QStringLiteral("usuario"), user_.toLower());
    estorno.setParam(QStringLiteral("codigo_empresa"), 1);
    estorno.open();
    ASSERT_EQ(estorno.recordCount(), 1);
    EXPECT_EQ(estorno.asString(QStringLiteral("TIPO_PERMISSAO_ESTORNO")), QStringLiteral("U"));
    EXPECT_EQ(estorno.asString(QStringLiteral("FORMA_LEITURA")), QStringLiteral("L"));
}

TEST_P(PlantStatementsTest, DeviceRecordFallsBackFromItemToTerminalAndModel) {
    const QString base = QStringLiteral(
        "SELECT /*ROTINASBALANCA*/ COALESCE(PBI.PORTA, P.PORTA) PORTA, "
        "COALESCE(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS, "
        "COALESCE(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA, "
        "COALESCE(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA, COALESCE(B.ROTINA, 'G') ROTINA, "
        "P.PORTA_IMPRESSORA_1, PBI.COMUNICACAO, PBI.IP, PBI.IP_PORTA, PBI.id_parametro_balanca_item, "
        "P.ID_PARAMETRO_BALANCA, COALESCE(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER, "
        "COALESCE(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO "
        "FROM NORIX_PCP.PARAMETRO_BALANCA P "
        "LEFT JOIN NORIX_PCP.PARAMETRO_BALANCA_ITEM PBI ON PBI.ID_PARAMETRO_BALANCA = P.ID_PARAMETRO_BALANCA "
        "LEFT JOIN NORIX_PCP.BALANCA B ON B.ID_BALANCA = PBI.ID_BALANCA "
        "WHERE P.ESTACAO = :NOME_ESTACAO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA ");
    struct Case {
        const char* terminal;
        int item;
        bool found;
        const char* porta;
        QVariant bitsSegundos;
        const char* modelo;
        QVariant itemId;
    };
    const Case cases[] = {
        {"TERMINAL01", 0, true, "COM1", 9600, "TOLEDO",
         1},                                                // default item; speed and model from the terminal
        {"TERMINAL01", 2, true, "COM9", 4800, "LIDER", 2},  // chosen item; port from the terminal
        {"TERMINAL02", 0, true, "COM2", QVariant(), "", QVariant()},  // a terminal without scale items
        {"TERMINAL99", 0, false, "", QVariant(), "", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + " item " + std::to_string(c.item));
        Query q;
        q.setSql(base +
                 (c.item != 0
                      ? QStringLiteral("AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA")
                      : QStringLiteral("AND COALESCE(PBI.PADRAO,1) = 1 AND :ITEM_BALANCA = :ITEM_BALANCA")));
        q.paramByName(QStringLiteral("NOME_ESTACAO")).setAsString(QString::fromLatin1(c.terminal));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
        q.paramByName(QStringLiteral("ITEM_BALANCA")).setAsInteger(c.item);
        q.open();
        ASSERT_EQ(!q.isEmpty(), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(q.asString(QStringLiteral("PORTA")), QString::fromLatin1(c.porta));
        EXPECT_EQ(q.fieldByName(QStringLiteral("BITS_SEGUNDOS")).toInt(), c.bitsSegundos.toInt());
        EXPECT_EQ(q.asString(QStringLiteral("NOME_MODELO_BALANCA")), QString::fromLatin1(c.modelo));
        EXPECT_EQ(q.asString(QStringLiteral("ROTINA")), QStringLiteral("G"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).toInt(), c.itemId.toInt());
        EXPECT_EQ(q.fieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).isNull(), c.itemId.isNull());
        EXPECT_EQ(q.asInteger(QStringLiteral("TAMANHO_BUFFER")), 0);
    }
}

TEST_P(PlantStatementsTest, WritesOfTheLoginAndTheRoutinesLand) {
    // The login stores the chosen printer port of the terminal.
    Query porta;
    porta.setSql(
        QStringLiteral("update norix_pcp.parametro_balanca set porta_impressora_1 = :porta_impressora_1 "
                       "where id_parametro_balanca = :id_parametro_balanca"));
    porta.setParam(QStringLiteral("porta_impressora_1"), QStringLiteral("LPT1"));
    porta.setParam(QStringLiteral("id_parametro_balanca"), 1.0);
    porta.execSql();
    EXPECT_EQ(
        db().scalar(QStringLiteral(
            "SELECT PORTA_IMPRESSORA_1 FROM NORIX_PCP.PARAMETRO_BALANCA WHERE ID_PARAMETRO_BALANCA = 1")),
        QVariant(QStringLiteral("LPT1")));

    // Stored as found (trimmed): a device path keeps its case.
    suite::setarPortaSerialBalanca(db(), 2.0, QStringLiteral(" /dev/ttyUSB0 "));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT PORTA FROM NORIX_PCP.PARAMETRO_BALANCA_ITEM "
                                         "WHERE ID_PARAMETRO_BALANCA_ITEM = 2")),
              QVariant(QStringLiteral("/dev/ttyUSB0")));

    suite::setarDataUtilizacao(db(), 1.0);
    EXPECT_FALSE(db().scalar(QStringLiteral(
                                 "SELECT DATA_UTILIZACAO FROM NORIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1"))
                     .isNull());

    db().execute(
        QStringLiteral("INSERT INTO NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, ESPECIE, "
                       "DESCRICAO_ERRO) VALUES (1, :d, 'NF', :texto)"),
        {{QStringLiteral("d"), QDateTime(QDate(2026, 12, 15), QTime(8, 0))},
         {QStringLiteral("texto"), QString(300, u'x')}});
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "select substr(i.descricao_erro, 1, 250) descricao "
                              "from NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO i order by i.data, i.especie"))
                  .toString()
                  .size(),
              250);
    db().execute(QStringLiteral("DELETE FROM NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt(),
        0);

    EXPECT_EQ(db().scalar(QStringLiteral("SELECT arquivo_balanca FROM NORIX.CONFIG_NORIX")),
              QVariant(QStringLiteral("/tmp/peso.txt")));
    EXPECT_EQ(
        db().scalar(QStringLiteral(
                        "select RAZAO_SOCIAL NOME from NORIX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"),
                    {{QStringLiteral("empresa"), 1.0}})
            .toString()
            .toUpper(),
        QStringLiteral("FRIGORÍFICO TESTE"));
}

NORIX_INSTANTIATE_BACKENDS(PlantStatementsTest);

}  // namespace
