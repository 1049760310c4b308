// Label jobs on both backends against a loopback TCP printer: numbering, validation, registration
// in one transaction, cancellation of every label that was not printed, the worker that owns its
// connection, and two stations competing for the same shelf position and pre-label.
#include <gtest/gtest.h>

#include "CuttingProxy.h"
#include "DiarioEtiquetas.h"
#include "LabelFixture.h"
#include "NumeroCaixa.h"
#include "ScriptedSeam.h"
#include "ServidorPrivado.h"
#include "TestSupport.h"
#include "TrabalhoEtiquetas.h"
#include "U_GeraEtiquetaProducao.h"
#include "database/Query.h"
#include "printing/PrinterSettings.h"

#include <iostream>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace norix::labels {
namespace {

// Each row gives a value, a mask, whether the plant code is appended, the plant code and the
// expected text. With no mask, 123 pads to nine digits and 1234567890 keeps all ten. '#####0'
// drops leading zeros, and '00-0000' keeps its literal dash. With the flag on, plant code 7 is
// appended as 007, while the non-numeric code F7 gives an empty string.
TEST(FormataNumeroCaixa, OneFormatterForEveryLabelNumber) {
    struct Case {
        qint64 valor;
        const char* formato;
        bool empresa;
        const char* fabrica;
        const char* esperado;
    };
    const Case cases[] = {
        {123, "", false, "", "000000123"},
        {1234567890, "", false, "", "1234567890"},
        {123, "000000", false, "", "000123"},
        {123, "#####0", false, "", "123"},
        {123, "00-0000", false, "", "00-0123"},
        {123, "", true, "7", "000000123007"},
        {123, "", true, "F7", ""},
    };
    // The loop has no SCOPED_TRACE, so the failure text carries the mask and value to identify the
    // row.
    for (const Case& c : cases)
        EXPECT_EQ(FormataNumeroCaixa(c.valor, QString::fromUtf8(c.formato), c.empresa,
                                     QString::fromUtf8(c.fabrica)),
                  QString::fromUtf8(c.esperado))
            << c.formato << " " << c.valor;
}

// The station's side of a job: what it was told, in order.
class Tela : public TelaEtiquetas {
public:
    // Both status callbacks append to the same list, so a test sees the start and progress texts
    // in the order the job sent them.
    void IniciaBarraStatus(const QString& texto) override { status << texto; }
    void AtualizaStatusImpressas(const QString& texto) override {
        status << texto;
        // The hook lets a test act from inside a running job, as
        // TerminationDuringTheSecondOfFiveLabels does after the second label.
        if (aoAtualizar)
            aoAtualizar(texto);
    }
    // Counted so tests can check one confirmation per printed label, or none when printing was not
    // confirmed.
    void MostraConfirmaPesagem() override { ++confirmacoes; }
    // Stored as "font|text" so a single string comparison checks both values; the third argument
    // is ignored.
    void MostraMensagem(const QString& texto, int fonte, bool) override {
        mensagens << QString::number(fonte) + u'|' + texto;
    }
    QStringList status;
    QStringList mensagens;
    int confirmacoes = 0;
    std::function<void(const QString&)> aoAtualizar;
};

// The template's one field holds the <<CAIXA>> placeholder, and impressas() reads back whatever
// text lands between ^FD and ^XZ.
const QString kModelo = QStringLiteral("^XA^FD<<CAIXA>>^XZ");
// Returns the bound box number as column CAIXA. Tests append " WHERE 1 = 0" to get a data query
// that yields no rows.
const QString kDados = QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL");

class LabelJob : public test::LabelFixture {
protected:
    void SetUp() override {
        // The fixture's SetUp creates folder, so the journal paths below can only be built after
        // it.
        LabelFixture::SetUp();
        planta(db());
        ambiente.pastaTemporaria = folder;
        // Both journals live in the test's private folder, so each test starts with them empty.
        ambiente.diario = folder + QStringLiteral("/cancelamentos.jsonl");
        ambiente.pastaDiario = folder + QStringLiteral("/diario");
    }
    // The line, order, item, lot and layout 30 the labels are made for.
    static void planta(db::Database& em) {
        for (const char* sql : {
                 "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
                 "CODIGO_FABRICA) "
                 "VALUES (1, 1, 'Desossa', '7')",
                 "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) VALUES (500, "
                 "1, 'A')",
                 "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, "
                 "SEQUENCIAL_PRODUTO, "
                 "SITUACAO, QUANTIDADE_PRODUZIR, QUANTIDADE_PRODUZIDA) VALUES (600, 500, 101, 'A', 100000, "
                 "0)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) "
                 "VALUES (1, 1, 42, 'Lote 42')",
             })
            em.execute(QString::fromUtf8(sql));
        // Layout 30 is the one CaixaDaPlanta names; it has only a 203-dpi template.
        layoutEm(em, 30, kDados, kModelo);
    }

    TEtiqueta etiqueta() const {
        // Points the box at this fixture's capture printer, so every job of a test reaches the
        // same printer.
        TEtiqueta e = test::CaixaDaPlanta(printer.address());
        e.qtdEtiquetas = 1;
        return e;
    }
    std::unique_ptr<TGeraEtiquetaTesteira> executa(const TEtiqueta& e, bool interna = false) {
        // Execute runs the job to its end on the test's own connection before returning; the check
        // below confirms the job reached its end state.
        auto job = TGeraEtiquetaTesteira::CriarEtq(e, interna);
        job->Execute(db(), tela, ambiente);
        EXPECT_TRUE(job->processoTerminado());
        return job;
    }

    // Reads column 0 of every row as text; em lets a test read a database other than the
    // fixture's.
    QStringList coluna(const QString& sql, db::Database* em = nullptr) {
        db::Query q(em ? *em : db());
        q.setSql(sql);
        q.open();
        QStringList valores;
        for (q.first(); !q.eof(); q.next())
            valores << q.value(q.recNo(), 0).toString();
        return valores;
    }
    QStringList numeros(db::Database* em = nullptr) {
        // Ordered by row id, which is registration order; verificaInvariantes compares this
        // against the order in which labels reached the printer.
        return coluna(
            QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"), em);
    }
    QStringList motivos(db::Database* em = nullptr) {
        return coluna(QStringLiteral("SELECT MOTIVO FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO "
                                     "ORDER BY ID_LOTE_ENTRADA_CANCELADO"),
                      em);
    }
    QString situacaoItem() {
        return db()
            .scalar(QStringLiteral(
                "SELECT SITUACAO FROM NORIX_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 600"))
            .toString();
    }
    // Label numbers that reached the printer, once `count` labels did.
    QStringList impressas(int count) {
        // The capture printer keeps every job of the test, so count has to be the total so far,
        // not only the jobs of the last run.
        EXPECT_TRUE(printer.waitForJobs(count));
        QStringList lista;
        // [^\^]* stops at the next caret, so the capture is the field text; a job that does not
        // match adds an empty string.
        static const QRegularExpression numero(QStringLiteral("\\^FD([^\\^]*)\\^XZ"));
        for (const QByteArray& job : printer.jobs())
            lista << numero.match(QString::fromUtf8(job)).captured(1);
        return lista;
    }
    // Every registered row has its label at the printer and every label at the printer its row;
    // every cancelled number is gone from the rows.
    void verificaInvariantes(db::Database* em = nullptr) {
        const QStringList linhas = numeros(em);
        // Row numbers and printed numbers must match one for one and in the same order, so a row
        // without a label, or a label without a row, fails here.
        EXPECT_EQ(impressas(int(linhas.size())), linhas);
        const QStringList cancelados =
            coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO"), em);
        // Only numbers are compared, so this holds across several jobs of one test.
        for (const QString& n : cancelados)
            EXPECT_FALSE(linhas.contains(n)) << n.toStdString();
    }

    test::ScriptedSeam seam;
    Tela tela;
    AmbienteTrabalho ambiente;
};

// The caller-supplied number is used for the first label only; the later labels draw theirs from
// the sequence.
TEST_P(LabelJob, NumbersOfAJob) {
    TEtiqueta e = etiqueta();
    e.numeroCaixa = QStringLiteral("000000777");
    e.qtdEtiquetas = 3;
    executa(e);
    const QStringList linhas = numeros();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], QStringLiteral("000000777"));
    // Later labels have nine digits like the first, from the sequence.
    for (const QString& n : linhas.mid(1))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{9}$")).match(n).hasMatch()) << n.toStdString();
    EXPECT_NE(linhas[1], linhas[2]);
    verificaInvariantes();
    EXPECT_EQ(tela.confirmacoes, 3);
    // The seam records one sleep of 800 per label, so three labels give three entries.
    EXPECT_EQ(seam.sleeps(), (QList<int>{800, 800, 800}));
    // The first status is sent before label 1 prints, and the last one counts all three printed.
    EXPECT_EQ(tela.status.first(), QStringLiteral("Etiquetas : 1 de 3"));
    EXPECT_EQ(tela.status.last(), QStringLiteral("Etiquetas Impressas: 3 de 3"));
}

TEST_P(LabelJob, NoLabelCountProducesOneLabel) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 0;
    executa(e);
    // The status text keeps the raw count of 0, even though one label is made and registered.
    EXPECT_EQ(tela.status.first(), QStringLiteral("Etiquetas : 1 de 0"));
    EXPECT_EQ(numeros().size(), 1);
    verificaInvariantes();
}

TEST_P(LabelJob, ExemptJobTakesNoNumber) {
    // Reading the sequence consumes a value. If the job drew none, the next read is exactly one
    // higher, e.g. 10 then 11.
    const qint64 antes = db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA"));
    TEtiqueta e = etiqueta();
    // With geraLoteEntrada off no row is registered, so impressas() is read directly instead of
    // through verificaInvariantes.
    e.numeroCaixa = QStringLiteral("isento");
    e.geraLoteEntrada = false;
    e.qtdEtiquetas = 2;
    executa(e);
    EXPECT_EQ(impressas(2), (QStringList{QStringLiteral("isento"), QStringLiteral("isento")}));
    EXPECT_EQ(db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")), antes + 1);
}

TEST_P(LabelJob, PlantCodeAndMaskOfTheCompany) {
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, "
        "IMPRIME_EMPRESA) VALUES (1, '0000000', 1)"));
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 2;
    executa(e);
    for (const QString& n : numeros())
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{7}007$")).match(n).hasMatch()) << n.toStdString();
}

TEST_P(LabelJob, ValidationChecks) {
    struct Case {
        const char* nome;
        std::function<void(TEtiqueta&)> altera;
        const char* mensagem;  // font|text; empty: valid
    };
    // Midnight today. "Expires today" passes and "expired yesterday" fails, so validity is judged
    // by day, not by time of day.
    const QDateTime hoje = QDateTime(QDate::currentDate(), QTime(0, 0));
    // Cases share one database and run in order, so rows a case inserts are still there for the
    // cases after it.
    const Case cases[] = {
        {"no order", [](TEtiqueta& e) { e.idTabelaPcp = 999; },
         "24|Ordem de Produção não informada!\rÉ necessário Informar!"},
        {"no lot", [](TEtiqueta& e) { e.numeroLote = 41; }, "35|Informe o Lote!"},
        {"no pieces", [](TEtiqueta& e) { e.qtdPC = 0; }, "35|Informe a Quantidade de Peças!"},
        {"minimum pieces",
         [](TEtiqueta& e) {
             // Nine pieces against a minimum of 10 is refused, and the message names the minimum.
             e.validaQtdMinima = true;
             e.qtdPcMinima = 10;
             e.qtdPC = 9;
         },
         "20|Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 10 )"},
        {"weight at the maximum",
         [](TEtiqueta& e) {
             // A net weight of 12.5 equals the maximum of 12.5 and passes, so the upper bound is
             // inclusive.
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 10;
             e.pesoMaximo = 12.5;
         },
         ""},
        {"weight above the maximum",
         [](TEtiqueta& e) {
             // 12.5 is above 12.499, and the message prints both bounds with three decimals.
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 1.5;
             e.pesoMaximo = 12.499;
         },
         "23|Peso inválido!\rDeve estar entre 1.500 Kg e 12.499 Kg"},
        {"expires today", [hoje](TEtiqueta& e) { e.dataValidade = hoje; }, ""},
        {"expired yesterday", [hoje](TEtiqueta& e) { e.dataValidade = hoje.addDays(-1); },
         "20|Data de Validade(DATE) inválida!!"},
        {"reprocessing skips the order checks",
         [](TEtiqueta& e) {
             // Lot 41 and zero pieces would each be refused on their own, so passing here shows RP
             // skips those checks.
             e.operacaoProcessoTela = QStringLiteral("RP");
             e.numeroLote = 41;
             e.qtdPC = 0;
         },
         ""},
        {"line origin T without plant code",
         [](TEtiqueta& e) {
             e.origemProcessoLinha = QStringLiteral("T");
             e.imprimeCodigoFabricaCodBar = true;
             e.numeroCaixa = QStringLiteral("000000001");
         },
         "20|É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código "
         "=> 1"},
        {"yield control without a started order",
         [](TEtiqueta& e) {
             // No history row exists yet for order 500, so yield control stops at "order not
             // started".
             e.utilizaRendimento = true;
             e.origemProcessoLinha = QStringLiteral("D");
         },
         "25|Ordem de Produção não Iniciada pelo Controle de Produção!"},
        {"yield control without a yield parameter",
         [this](TEtiqueta& e) {
             // The history row for order 500 stays for the next case, which then reaches the
             // family-based parameter check.
             db().execute(QStringLiteral(
                 "INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, "
                 "ID_TABELA_PCP, SITUACAO) VALUES (1, 500, 'A')"));
             e.utilizaRendimento = true;
             e.origemProcessoLinha = QStringLiteral("D");
             e.producao = 1;
         },
         "25|Rendimento ativado!!!\rProduto 101 não possui \"parâmetro de rendimento\" cadastrado.\rProcesso "
         "abortado!"},
        {"yield parameter through the product's family",
         [this](TEtiqueta& e) {
             // Family 9 is linked to material 2, and that link is enough to satisfy the yield
             // parameter check for product 101.
             db().execute(
                 QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_FAMILIA_PRODUTO = 9 "
                                "WHERE SEQUENCIAL_PRODUTO = 101"));
             db().execute(
                 QStringLiteral("INSERT INTO NORIX_PCP.FAMILIA_MATERIA_PRIMA (ID_FAMILIA_MATERIA_PRIMA, "
                                "ID_FAMILIA_PRODUTO, CODIGO_MATERIAL) VALUES (1, 9, 2)"));
             e.utilizaRendimento = true;
             e.origemProcessoLinha = QStringLiteral("D");
             e.producao = 1;
         },
         ""},
        {"language not registered for the product",
         [](TEtiqueta& e) {
             // Product 101 is described only in language 3, by the setup rows below, so language 2
             // is refused.
             e.validaIdiomaProduto = true;
             e.idIdioma = 2;
         },
         "20|Idioma não cadastrado para o produto selecionado!"},
        {"language registered",
         [](TEtiqueta& e) {
             e.validaIdiomaProduto = true;
             e.idIdioma = 3;
         },
         ""},
        {"production date at the furthest stock day",
         [hoje](TEtiqueta& e) {
             // With two future stock days, day+2 at 01:00 passes, so the limit is compared by
             // date.
             e.validarDataValidade = true;
             e.dataProducao = hoje.addDays(2).addSecs(3600);
         },
         ""},
        {"production date beyond the furthest stock day",
         [hoje](TEtiqueta& e) {
             // Day+3 is one day past that limit.
             e.validarDataValidade = true;
             e.dataProducao = hoje.addDays(3);
         },
         "20|Data de Produção(DAY3) inválida!!\rA maior data possível setada nos parâmetros de Materiais "
         "(parâmetro \"Dias Futuro Estoque\") é DAY2.\rAltere o parâmetro ou modifique a data de produção na "
         "Ordem de Produção."},
    };
    // Product 101's material is kept in a warehouse of company 1, whose stock may lie two days
    // ahead; product 102 is made of material 2; product 101 is described in language 3.
    for (const char* sql : {
             "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, CODIGO_ALMOXARIFADO) VALUES (1, "
             "'Carne', 5)",
             "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (2, 'Dianteiro')",
             "UPDATE NORIX_VEN.PRODUTO SET CODIGO_MATERIAL = 1 WHERE SEQUENCIAL_PRODUTO = 101",
             "UPDATE NORIX_VEN.PRODUTO SET CODIGO_MATERIAL = 2 WHERE SEQUENCIAL_PRODUTO = 102",
             "INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA) VALUES (5, 1)",
             "INSERT INTO NORIX_MAT.PARAMETROS_MATERIAIS (CODIGO_EMPRESA, DIAS_FUTUROS_ESTOQUE) VALUES (1, "
             "2)",
             "INSERT INTO NORIX_VEN.PRODUTO_PCP (SEQUENCIAL_PRODUTO, ID_IDIOMA, DESCRICAO) VALUES (101, 3, "
             "'Rump cap')",
         })
        db().execute(QString::fromUtf8(sql));
    // The message placeholders DATE, DAY3 and DAY2 are replaced with dates in dd/MM/yyyy, counted
    // from today.
    const auto dia = [hoje](int dias) { return hoje.addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        tela.mensagens.clear();
        // Rows pile up across cases, so each case counts only its own new row.
        const int antes = int(numeros().size());
        TEtiqueta e = etiqueta();
        c.altera(e);
        executa(e);
        QString esperado = QString::fromUtf8(c.mensagem);
        esperado.replace(QStringLiteral("DATE"), dia(-1));
        esperado.replace(QStringLiteral("DAY3"), dia(3));
        esperado.replace(QStringLiteral("DAY2"), dia(2));
        EXPECT_EQ(tela.mensagens.join(u'\n'), esperado);
        // A valid case adds exactly one row and a refused case adds none.
        EXPECT_EQ(numeros().size(), antes + (esperado.isEmpty() ? 1 : 0));
    }
    // Refused labels were never registered, so they leave no cancellation record.
    EXPECT_TRUE(motivos().isEmpty()) << "a label that does not validate is not a cancellation";
    verificaInvariantes();
}

// Balances against the raw material that entered the order, checked without registering: the
// job validates and shows what it refused.
class LabelBalances : public LabelJob {
protected:
    // Same layout as ValidationChecks; the message holds one "font|text" line per refusal.
    struct Case {
        const char* nome;
        std::function<void(TEtiqueta&)> altera;
        const char* mensagem;  // font|text lines; empty: valid
    };
    void verifica(const Case& c) {
        SCOPED_TRACE(c.nome);
        tela.mensagens.clear();
        TEtiqueta e = etiqueta();
        // Nothing is registered, so a case's label never uses up balance. Only the SQL a case runs
        // carries over to the cases after it.
        e.geraLoteEntrada = false;
        e.imprimeTesteira = false;
        c.altera(e);
        executa(e);
        EXPECT_EQ(tela.mensagens.join(u'\n'), QString::fromUtf8(c.mensagem));
    }
    // Runs the statements in order on the test's connection.
    void executaTodos(const std::vector<std::string>& sqls) {
        for (const std::string& sql : sqls)
            db().execute(QString::fromStdString(sql));
    }
};

// Order 500 was fed 3 heads on a deboning line; item 600 (product 101, group 5) gives 2 pieces a
// head; the order already holds 2 pieces of 101 and 4 of 102 (same group, item factor 4).
TEST_P(LabelBalances, PieceTraceability) {
    executaTodos({
        "UPDATE NORIX_PCP.TABELA_PCP SET DATA_PROGRAMACAO = '2026-03-02 00:00:00' WHERE ID_TABELA_PCP = 500",
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET FATOR_RASTREABILIDADE_DESOSSA = 2 WHERE ID_ITEM_TABELA_PCP = "
        "600",
        "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, "
        "SITUACAO, "
        "FATOR_RASTREABILIDADE_DESOSSA) VALUES (601, 500, 102, 'A', 4)",
        "UPDATE NORIX_VEN.PRODUTO SET ID_GRUPO_PRODUTO = 5 WHERE SEQUENCIAL_PRODUTO IN (101, 102)",
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, TIPO_PROCESSO) VALUES (2, "
        "1, 'D')",
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, TIPO_PROCESSO) VALUES (3, "
        "1, 'M')",
        "INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (700, 500)",
        "INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, ID_LINHA_PRODUCAO, "
        "SEQUENCIAL_PRODUTO) VALUES (1, 700, 2, 103), (2, 700, 2, 103), (3, 700, 2, 103), (4, 700, 1, 103)",
        "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_TABELA_PCP, "
        "ID_ITEM_TABELA_PCP, "
        "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (9001, 'A1', 500, 600, 101, 2), (9002, 'A2', 500, 601, 102, "
        "4)",
    });
    // The expected remainders run 2, 2, 4, 4, 4, 4 and 2, because each case's inserts stay for the
    // next cases.
    const Case cases[] = {
        {"pieces within what is left", [](TEtiqueta& e) { e.qtdPC = 2; }, ""},
        {"more pieces than are left", [](TEtiqueta& e) { e.qtdPC = 3; },
         "18|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (3) ultrapassou a "
         "quantidade restante possível(2) em Relação a Matéria Prima que Entrou na Produção!"},
        {"a return job compares its label count first",
         [](TEtiqueta& e) {
             // The count of 3 labels is compared, not the one piece, which is why the message
             // shows 3.
             e.etiquetaRetornoMateriaPrima = true;
             e.qtdEtiquetas = 3;
             e.qtdPC = 1;
         },
         "18|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (3) ultrapassou a "
         "quantidade restante possível(2) em Relação a Matéria Prima que Entrou na Produção!"},
        {"a domestic carcass of a lot bought for the order adds a head",
         [this](TEtiqueta& e) {
             executaTodos({
                 "INSERT INTO NORIX_PEC.COMPRA_GADO_LOTE (ID_LOTE_ABATE, CODIGO_EMPRESA, DATA_PROGRAMACAO) "
                 "VALUES (50, 1, '2026-03-02 00:00:00'), (51, 1, '2026-03-03 00:00:00')",
                 "INSERT INTO NORIX_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, "
                 "ID_LINHA_PRODUCAO, "
                 "ID_ITEM_TABELA_PCP, RESULTADO_CLASSIFICACAO, MERCADO_INTERNO, TIPO_DESTINO) VALUES "
                 "(1, 50, 3, 600, 'EX', 1, 'D'), (2, 50, 3, 600, 'NR', 0, 'E'), (3, 51, 3, 600, 'EX', 1, "
                 "'D'), "
                 "(4, 50, 2, 600, 'EX', 1, 'D')",
             });
             // Four pieces now fits the raised remainder of 4.
             e.qtdPC = 4;
         },
         ""},
        {"without a sales order an export carcass does not count", [](TEtiqueta& e) { e.qtdPC = 5; },
         "18|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (5) ultrapassou a "
         "quantidade restante possível(4) em Relação a Matéria Prima que Entrou na Produção!"},
        {"a sales order of model N counts both results",
         [this](TEtiqueta& e) {
             // Order 88 uses model N and order 89 model S; under N, 6 pieces pass, and under S, 5
             // are refused with a remainder of 4.
             db().execute(
                 QStringLiteral("INSERT INTO NORIX_PEC.MODELO_RASTREABILIDADE_VENDA (ID_ORDEM_VENDA, "
                                "MODELO_RASTREABILIDADE) VALUES (88, 'N'), (89, 'S')"));
             e.idOrdemVenda = 88;
             e.qtdPC = 6;
         },
         ""},
        {"a sales order of model S counts only EX",
         [](TEtiqueta& e) {
             e.idOrdemVenda = 89;
             e.qtdPC = 5;
         },
         "18|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (5) ultrapassou a "
         "quantidade restante possível(4) em Relação a Matéria Prima que Entrou na Produção!"},
        {"a composition counts its largest product",
         [this](TEtiqueta& e) {
             // Product 103 joins group 7, the composition group of 101, and two boxes of one piece
             // each are added under order 500; the remainder drops back to 2.
             executaTodos({
                 "UPDATE NORIX_VEN.PRODUTO SET ID_GRUPO_PRODUTO = 7 WHERE SEQUENCIAL_PRODUTO = 103",
                 "INSERT INTO NORIX_PCP.FAMILIA_COMPOSICAO_PRODUTO (ID_FAMILIA_COMPOSICAO_PRODUTO, "
                 "SEQUENCIAL_PRODUTO, ID_GRUPO_PRODUTO) VALUES (1, 101, 7)",
                 "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_TABELA_PCP, "
                 "SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (9003, 'A3', 500, 103, 1), (9004, 'A4', 500, 103, "
                 "1)",
             });
             e.qtdPC = 3;
         },
         "18|Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (3) ultrapassou a "
         "quantidade restante possível(2) em Relação a Matéria Prima que Entrou na Produção!"},
    };
    for (const Case& c : cases) {
        // The traceability flag and a zero return weight are set first, so a case's own changes
        // can override them.
        const auto com = [&c](TEtiqueta& e) {
            e.validaPcPrdRastreabilidade = true;
            e.pesoRetornoMateriaPrima = 0;
            c.altera(e);
        };
        verifica({c.nome, com, c.mensagem});
    }
}

// Reception 66 (product 102, in kilograms) received 20 kg for traced item 77, of which order 500
// produced 10 kg (a returned box does not count). Order 500's slaughter-side orders hold 9 kg and
// 2 kg of boning input of the piece type product 101 may be returned from.
TEST_P(LabelBalances, ReceptionAndReturnBalances) {
    executaTodos({
        "UPDATE NORIX_VEN.PRODUTO SET SIGLA_UNIDADE_MEDIDA = 'kg' WHERE SEQUENCIAL_PRODUTO = 102",
        "UPDATE NORIX_VEN.PRODUTO SET SIGLA_UNIDADE_MEDIDA = 'UN', ID_TIPO_PECA = 4 WHERE SEQUENCIAL_PRODUTO "
        "= 103",
        "INSERT INTO NORIX_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, DATA_RECEBIMENTO, SEQUENCIAL_PRODUTO) "
        "VALUES (66, '2026-01-05 08:30:00', 102), (67, '2026-01-06 00:00:00', 103)",
        "INSERT INTO NORIX_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, "
        "IGNORAR_RECEPCAO) VALUES (77, 66, NULL), (78, 66, 1), (79, 67, 0)",
        "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, PESO, ID_ITEM_RECEPCAO_PRODUTO, "
        "ID_TABELA_PCP, ID_ITEM_LOTE_DEVOLUCAO, ID_RASTREIO_ORIGEM) VALUES (9101, 'R1', 20, 1, NULL, NULL, "
        "77), "
        "(9102, 'P1', 10, NULL, 500, NULL, 77), (9103, 'D1', 5, NULL, 500, 3, 77), (9104, 'R2', 1, 2, NULL, "
        "NULL, 79)",
        "INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP, "
        "SITUACAO) VALUES (1, 500, 'A')",
        "INSERT INTO NORIX_PCP.PARAMETROS (ID_PARAMETROS, CODIGO_EMPRESA) VALUES (1, 1)",
        "INSERT INTO NORIX_PCP.PARAMETROS_PRODUTO_RETORNO (ID_PARAMETROS_PRODUTO_RETORNO, ID_PARAMETROS, "
        "SEQUENCIAL_PRODUTO, ID_TIPO_PECA) VALUES (1, 1, 101, 4)",
        "INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (700, 500), (701, "
        "500)",
        "INSERT INTO NORIX_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_ORDEM_PRODUCAO, SEQUENCIAL_PRODUTO, "
        "PESO) "
        "VALUES (1, 700, 103, 8), (2, 700, 103, 4), (3, 700, 102, 50), (4, 701, 103, 2)",
        "INSERT INTO NORIX_PEC.ENTRADA_DESOSSA_RETORNO (ID_ENTRADA_DESOSSA_RETORNO, ID_ORDEM_PRODUCAO, PESO) "
        "VALUES (1, 700, 3)",
    });
    // Builds a case that marks the label as a raw-material return of the given weight.
    const auto retorno = [](double peso) {
        return [peso](TEtiqueta& e) {
            e.etiquetaRetornoMateriaPrima = true;
            e.pesoRetornoMateriaPrima = peso;
        };
    };
    const Case cases[] = {
        {"traced label within the balance",
         [](TEtiqueta& e) {
             // A net weight of 10 fits the 20 received minus 10 produced. The default 12.5 in the
             // next case exceeds it, and the message shows both totals and reception 66's date.
             e.idRastreioOrigem = 77;
             e.pesoLiquido = 10;
         },
         ""},
        {"traced label beyond the balance", [](TEtiqueta& e) { e.idRastreioOrigem = 77; },
         "18|Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 20.00 Kg, Quantidade Produzida "
         "10.00 Kg. Ordem de Recebimento 66 de 05/01/2026 ID. Rastreio: 77"},
        {"ignored reception item", [](TEtiqueta& e) { e.idRastreioOrigem = 78; }, ""},
        {"reception not counted in kilograms", [](TEtiqueta& e) { e.idRastreioOrigem = 79; }, ""},
        {"return within the boning input", retorno(9), ""},
        {"return beyond the boning input", retorno(10.5),
         "25|Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que "
         "exista ao menos 1.500Kg lançados na Entrada da Produção !"},
        {"return balance checked also after an earlier refusal",
         [&retorno](TEtiqueta& e) {
             // Zero pieces is refused first, and the return check still runs. The shortfall
             // reported is the weight minus 9 kg, so 1010.5 gives 1,001.500, as 10.5 gives 1.500
             // above.
             retorno(1010.5)(e);
             e.qtdPC = 0;
         },
         "35|Informe a Quantidade de Peças!\n25|Atenção! Não há saldo para realizar o Retorno de Estoque. "
         "Para "
         "esta operação é necessário que exista ao menos 1,001.500Kg lançados na Entrada da Produção !"},
    };
    for (const Case& c : cases)
        verifica(c);
}

TEST_P(LabelJob, ItemItsQuantityCompletesAndACancelledLabelReopensIt) {
    // With a target of 2 and zero tolerance, two labels keep the item 'A' and the third turns it
    // 'C'.
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 2, TOLERANCIA = 0"));
    TEtiqueta e = etiqueta();
    e.unidadeMedidaProduto = QStringLiteral("U");
    e.qtdEtiquetas = 2;
    executa(e);
    EXPECT_EQ(situacaoItem(), QStringLiteral("A"));
    e.qtdEtiquetas = 1;
    executa(e);
    // The third label completes the item and is still registered and printed.
    EXPECT_EQ(situacaoItem(), QStringLiteral("C"));
    EXPECT_EQ(numeros().size(), 3);
    verificaInvariantes();

    // Reopens the item with a target of 3. The next label completes it again, but that label is
    // cancelled, so the item must go back to 'A'.
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A', QUANTIDADE_PRODUZIR = 3"));
    printer.setMode(tools::PrinterCapture::Mode::Refuse);
    executa(e);
    // Refusal by the printer is recorded with reason code 04.
    EXPECT_EQ(motivos(), QStringList{QStringLiteral("04-Falha na impressão")});
    EXPECT_EQ(situacaoItem(), QStringLiteral("A")) << "the item a cancelled label completed is active again";
    EXPECT_EQ(numeros().size(), 3);
}

TEST_P(LabelJob, SlaughterLinksWithTheFirstValidLabelOnly) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 3;
    // Two slaughter lots with 4 and 6 pieces. The join shows both linked only to the first label's
    // number, though the job makes three.
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = {{77, 4}, {78, 6}};
    executa(e);
    EXPECT_EQ(coluna(QStringLiteral(
                  "SELECT l.NUMERO_CAIXA || ':' || CAST(a.ID_LOTE_ABATE AS VARCHAR(10)) || ':' || "
                  "CAST(a.QUANTIDADE_PECA AS VARCHAR(10)) FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE a "
                  "JOIN NORIX_PCP.LOTE_ENTRADA l ON l.ID_LOTE_ENTRADA = a.ID_LOTE_ENTRADA "
                  "ORDER BY a.ID_LOTE_ABATE")),
              (QStringList{numeros()[0] + QStringLiteral(":77:4"), numeros()[0] + QStringLiteral(":78:6")}));
}

TEST_P(LabelJob, ShelfOfTheProduct) {
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, "
                       "SEQUENCIAL_PRODUTO) VALUES (1, 1, 1, 101)"));
    // Positions ordered 1 and 2 on the shelf of product 101; joining in ORDEM order shows the
    // first two boxes took them in turn.
    for (int i = 1; i <= 2; ++i)
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) "
                           "VALUES (:i, 1, :i)"),
            {{QStringLiteral("i"), i}});
    TEtiqueta e = etiqueta();
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.qtdEtiquetas = 3;
    executa(e);
    // Two positions, three boxes: the third is registered and printed without a position.
    EXPECT_EQ(numeros().size(), 3);
    EXPECT_EQ(coluna(QStringLiteral(
                  "SELECT l.NUMERO_CAIXA FROM NORIX_PCP.ITEM_PRATELEIRA p JOIN NORIX_PCP.LOTE_ENTRADA l "
                  "ON l.ID_LOTE_ENTRADA = p.ID_LOTE_ENTRADA ORDER BY p.ORDEM")),
              numeros().mid(0, 2));
    verificaInvariantes();
}

TEST_P(LabelJob, TerminationDuringTheSecondOfFiveLabels) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 5;
    auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
    // Runs inside AtualizaStatusImpressas, so termination is requested right after the second
    // label is reported printed; no third row appears.
    tela.aoAtualizar = [&](const QString& texto) {
        if (texto.startsWith(QStringLiteral("Etiquetas Impressas: 2")))
            job->estado()->SolicitaTermino();
    };
    job->Execute(db(), tela, ambiente);
    EXPECT_TRUE(job->processoTerminado());
    EXPECT_EQ(numeros().size(), 2);
    // tryLock succeeds only if the job released the printing lock; the unlock that follows leaves
    // it free again.
    EXPECT_TRUE(TravaImpressao().tryLock()) << "the printing lock is released";
    TravaImpressao().unlock();
    verificaInvariantes();
}

TEST_P(LabelJob, SecondCopies) {
    executa(etiqueta());
    // The copy reprints this number and refers to the same row id.
    const QString numero = numeros().value(0);
    const QVariant id = db().scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM NORIX_PCP.LOTE_ENTRADA"));
    TEtiqueta copia = etiqueta();
    copia.geraLoteEntrada = false;
    copia.validaTesteira = false;
    copia.seta2ViaImpressa = true;
    copia.numeroCaixa = numero;
    copia.idLoteEntrada = id;
    copia.idMotivoSegundaVia = 3;
    copia.idLayoutImpressaoSecundaria = 31;
    // Layout 31, whose data query yields no rows, is the secondary for every copy below.
    layout(31, kDados + QStringLiteral(" WHERE 1 = 0"), kModelo);
    // The primary fails: the secondary is not printed and the copy changes nothing.
    layout(32, kDados + QStringLiteral(" WHERE 1 = 0"), kModelo);
    copia.idLayoutImpressao = 32;
    executa(copia);
    // Returns the row's SEGUNDA_VIA flag and the number of SEGUNDA_VIA records, as "flag/count".
    const auto marcas = [&] {
        return db()
            .scalar(QStringLiteral("SELECT CAST(SEGUNDA_VIA AS VARCHAR(2)) || '/' || "
                                   "CAST((SELECT COUNT(*) FROM NORIX_PCP.SEGUNDA_VIA) AS VARCHAR(5)) "
                                   "FROM NORIX_PCP.LOTE_ENTRADA"))
            .toString();
    };
    EXPECT_EQ(marcas(), QStringLiteral("0/0"));
    // Only the original label is at the printer; the copy printed nothing.
    EXPECT_EQ(impressas(1).size(), 1);
    // A secondary that fails after a good primary: the copy was printed and counts; the failure
    // is recorded against the label.
    copia.idLayoutImpressao = 30;
    // The good primary is printed and counts as a copy, while the failing secondary leaves one
    // failure record.
    executa(copia);
    EXPECT_EQ(marcas(), QStringLiteral("1/1"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA_FALHA_IMPRESSAO "
                                         "WHERE ID_LOTE_ENTRADA = :id"),
                          {{QStringLiteral("id"), id}})
                  .toInt(),
              1);
    // A secondary of 0 prints the primary alone and adds a second copy record, giving 1/2.
    copia.idLayoutImpressaoSecundaria = 0;
    executa(copia);
    EXPECT_EQ(marcas(), QStringLiteral("1/2"));
    EXPECT_EQ(numeros(), QStringList{numero}) << "a copy neither registers nor cancels its label";
    EXPECT_TRUE(motivos().isEmpty());
}

// A reprocessed label is marked and enters the lot current account; a reprocessing label that is
// then cancelled undoes exactly its own entry.
TEST_P(LabelJob, ReprocessingAndItsUndo) {
    // Entry 9000 is the earlier box being reprocessed; its flags and the lot account are read
    // through estado().
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
        "PESO, REPROCESSAMENTO, CANCELADO) VALUES (9000, 'VELHA', 101, 10, 0, 0)"));
    TEtiqueta e = etiqueta();
    e.operacaoProcessoTela = QStringLiteral("RP");
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = 9000;
    // Concatenates REPROCESSAMENTO and CANCELADO of entry 9000, then the number of account
    // movements; "11/1" means both flags set and one movement.
    const auto estado = [&] {
        return db()
            .scalar(QStringLiteral(
                "SELECT CAST(REPROCESSAMENTO AS VARCHAR(2)) || CAST(CANCELADO AS VARCHAR(2)) || "
                "'/' || CAST((SELECT COUNT(*) FROM NORIX_PCP.CONTA_CORRENTE_LOTE) AS VARCHAR(5)) "
                "FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 9000"))
            .toString();
    };
    executa(e);
    EXPECT_EQ(estado(), QStringLiteral("11/1")) << tela.mensagens.join(u'\n').toStdString();
    // The flags are cleared, so after the next job "00" shows the cancelled label did not set them
    // back.
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0 "
                       "WHERE ID_LOTE_ENTRADA = 9000"));
    // A newer movement of the same day for the same entry (a larger id, a later time): the undo
    // removes the movement its own label wrote, never one it would pick by guessing.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.CONTA_CORRENTE_LOTE (ID_CONTA_CORRENTE_LOTE, ID_LOTE_ENTRADA, "
                       "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, ID_LOTE_ORIGEM, ENTRADA_SAIDA, DATA_CRIACAO) "
                       "VALUES (999999, 9000, 101, 'VELHA', 10, 9000, 'S', :quando)"),
        {{QStringLiteral("quando"), db().serverTime().addSecs(1)}});
    // The refused label is cancelled. Its own movement is removed, leaving the first job's
    // movement and 999999, which gives 2.
    printer.setMode(tools::PrinterCapture::Mode::Refuse);
    executa(e);
    EXPECT_EQ(estado(), QStringLiteral("00/2")) << "the earlier entry stays";
    EXPECT_EQ(
        db()
            .scalar(QStringLiteral(
                "SELECT COUNT(*) FROM NORIX_PCP.CONTA_CORRENTE_LOTE WHERE ID_CONTA_CORRENTE_LOTE = 999999"))
            .toInt(),
        1)
        << "the newer movement is not the label's";
    EXPECT_EQ(motivos(), QStringList{QStringLiteral("04-Falha na impressão")});
}

// Statements a plain production label costs, counted by the connection itself. Each label: BEGIN,
// label number, order/lot/item (with PostgreSQL's clock), row id, the row, the transaction's id
// (PostgreSQL), COMMIT, the data query and its read-only guard on PostgreSQL (set and reset), the
// layout's use date. The first label of a job also reads the label-number parameters with the
// terminal's printer resolution, and the layout with its templates.
TEST_P(LabelJob, StatementsPerLabel) {
    // The difference of the connection's run counter before and after one job.
    const auto statements = [&](int etiquetas) {
        TEtiqueta e = etiqueta();
        e.qtdEtiquetas = etiquetas;
        const quint64 antes = db().statementCounts().run;
        executa(e);
        return int(db().statementCounts().run - antes);
    };
    const int uma = statements(1);
    const int tres = statements(3);
    // A three-label job minus a one-label job leaves the two further labels, since both jobs pay
    // the first-label reads; e.g. 13 and 31 give 9 each.
    std::cout << "statements: first label " << uma << ", each further label " << (tres - uma) / 2
              << std::endl;
    // Each printed label also writes its confirmation row; PostgreSQL also reads the transaction's
    // id before its COMMIT (the journal keeps it, to ask about a COMMIT whose answer is lost).
    EXPECT_LE(uma, isSqlite() ? 13 : 14);
    EXPECT_LE((tres - uma) / 2, isSqlite() ? 9 : 12);
    verificaInvariantes();
}

// The resolution read with the label-number parameters picks the terminal's template.
TEST_P(LabelJob, TerminalResolutionPicksTheTemplate) {
    // Resolution '2' for station BALANCA-01. Layout 31's 203-dpi template prints "203", so
    // verificaInvariantes only passes if the 300-dpi template, which prints the box number, was
    // chosen.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, "
                       "CODIGO_EMPRESA, RESOLUCAO_IMPRESSORA_ZEBRA) VALUES (1, 'BALANCA-01', 1, '2')"));
    layout(31, kDados, QStringLiteral("^XA^FD203^XZ"), QStringLiteral("^XA^FD<<CAIXA>>^XZ"));
    TEtiqueta e = etiqueta();
    e.idLayoutImpressao = 31;
    e.qtdEtiquetas = 2;
    executa(e);
    verificaInvariantes();
}

// Every way a label ends up not printed, and every registration failure: afterwards each
// registered row has its label at the printer and each cancelled label has its coded record.
TEST_P(LabelJob, FaultMatrix) {
    // PostgreSQL's driver cannot release a failed statement inside the aborted transaction.
    test::expectMessage(QStringLiteral("Unable to free statement"));
    struct Case {
        const char* nome;
        std::function<void(TEtiqueta&)> prepara;
        const char* motivo;  // prefix of the one cancellation record
        // Each case starts a two-label job, and some cases reduce it to one.
        int linhas;          // rows left of a two-label job
    };
    const Case cases[] = {
        {"data query without rows",
         [this](TEtiqueta& e) {
             layout(40, kDados + QStringLiteral(" WHERE 1 = 0"), kModelo);
             e.idLayoutImpressao = 40;
             e.qtdEtiquetas = 1;
         },
         "02-O SQL do Layout Etiqueta (40) não retornou dados.", 0},
        {"empty template",
         [this](TEtiqueta& e) {
             // A template of blanks is reported as empty.
             layout(41, kDados, QStringLiteral("   "));
             e.idLayoutImpressao = 41;
             e.qtdEtiquetas = 1;
         },
         "03-O campo Código ZPL 203 dpi do Layout Etiqueta (41) está vazio.", 0},
        {"missing layout ends the job", [](TEtiqueta& e) { e.idLayoutImpressao = 49; },
         "03-Verifique a existência do Layout Informado(49)!", 0},
        {"printer refuses",
         [this](TEtiqueta& e) {
             printer.setMode(tools::PrinterCapture::Mode::Refuse);
             e.qtdEtiquetas = 1;
         },
         "04-Falha na impressão", 0},
        {"printer drops the connection",
         [this](TEtiqueta& e) {
             printer.setMode(tools::PrinterCapture::Mode::Drop);
             e.qtdEtiquetas = 1;
         },
         "04-Falha na impressão", 0},
        {"registration fails and ends the job",
         [](TEtiqueta& e) {
             // With validaTesteira off, the job gets as far as registering a box for product 999,
             // which fails.
             e.validaTesteira = false;
             e.sequencialProduto = 999;  // no such product
         },
         "05-Problemas ao gerar Etiqueta Testeira! \r", 0},
        {"internal label already in another box",
         [this](TEtiqueta& e) {
             // Box 9001 holds internal label 5. That seeded row is the one row the case expects
             // afterwards.
             db().execute(
                 QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) "
                                "VALUES (9001, 'OUTRA')"));
             db().execute(QStringLiteral(
                 "INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, ID_LOTE_ENTRADA) "
                 "VALUES (5, 9001)"));
             e.etiquetasInternasLidas = {5};
         },
         "05-Problemas ao gerar Etiqueta Testeira! \rEtiqueta interna 5 já está em outra caixa!", 1},
        {"slaughter-lot link fails and ends the job",
         [](TEtiqueta& e) {
             e.atualizaLoteAbate = 1;
             // A slaughter link with a null lot id.
             e.listaLoteAbate = {{QVariant(), 3}};
         },
         "06-Problemas ao gerar Etiqueta Testeira! \r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // Clears rows between cases, deleting the tables that refer to LOTE_ENTRADA before
        // LOTE_ENTRADA itself.
        for (const char* sql :
             {"DELETE FROM NORIX_PCP.ETIQUETA_INTERNA", "DELETE FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO",
              "DELETE FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE", "DELETE FROM NORIX_PCP.LOTE_ENTRADA"})
            db().execute(QString::fromUtf8(sql));
        // Undoes the printer mode a previous case set.
        printer.setMode(tools::PrinterCapture::Mode::Accept);
        // The printer keeps jobs across cases, so only growth from this count is checked.
        const int antes = int(printer.jobs().size());
        TEtiqueta e = etiqueta();
        e.qtdEtiquetas = 2;
        c.prepara(e);
        executa(e);
        const QStringList m = motivos();
        // Each case ends with exactly one cancellation, even those that end a two-label job early.
        ASSERT_EQ(m.size(), 1) << m.join(u'\n').toStdString();
        EXPECT_TRUE(m[0].startsWith(QString::fromUtf8(c.motivo))) << m[0].toStdString();
        EXPECT_EQ(numeros().size(), c.linhas);
        EXPECT_EQ(printer.jobs().size(), antes) << "nothing of a cancelled label reached the printer";
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE")).toInt(), 0);
        // No cancelled label leaves the item 600 closed.
        EXPECT_EQ(situacaoItem(), QStringLiteral("A"));
    }
}

// A printer that resets once the label is in: the label may be on the box, so the box stays
// registered and is never cancelled, and the operator is told at once.
TEST_P(LabelJob, LabelSentButUnconfirmedKeepsItsBox) {
    printer.setMode(tools::PrinterCapture::Mode::ResetAfter);
    // The printer resets after receiving the label's first byte, so the label may have been
    // printed.
    printer.setResetAfter(1);
    executa(etiqueta());
    EXPECT_EQ(numeros().size(), 1);
    EXPECT_TRUE(motivos().isEmpty()) << motivos().join(u'\n').toStdString();
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_TRUE(tela.mensagens[0].contains(QStringLiteral("a impressão não foi confirmada")))
        << tela.mensagens[0].toStdString();
    // No confirmation is counted when the print was not confirmed.
    EXPECT_EQ(tela.confirmacoes, 0);
    verificaInvariantes();
}

// The station's production rows carry unique numbers; rows other programs write, and the copies
// of a job given "ISENTO", are left alone.
TEST_P(LabelJob, TheStationsLabelNumbersAreUniqueInTheDatabase) {
    struct Caso {
        const char* nome;
        const char* numero;
        const char* terminal;  // null: no terminal
        int producao;
        bool aceita;  // the second row with the same number
    } const casos[] = {
        {"a station's production row", "000000901", "BALANCA-01", 1, false},
        {"another terminal's", "000000902", "BALANCA-02", 1, false},
        {"a row of another program (no terminal)", "000000903", nullptr, 1, true},
        {"not production", "000000904", "BALANCA-01", 0, true},
        {"copies of an exempt job", "ISENTO", "BALANCA-01", 1, true},
    };
    // Ids start at 70000 and grow by one per insert, so rows of different cases never collide on
    // id.
    qint64 id = 70000;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto insere = [&](const char* terminal) {
            db().execute(
                QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                               "NOME_TERMINAL, PRODUCAO) VALUES (:id, :numero, :terminal, :producao)"),
                {{QStringLiteral("id"), ++id},
                 {QStringLiteral("numero"), QString::fromUtf8(caso.numero)},
                 {QStringLiteral("terminal"), terminal ? QVariant(QString::fromUtf8(terminal)) : QVariant()},
                 {QStringLiteral("producao"), caso.producao}});
        };
        insere(caso.terminal);
        // For the BALANCA-02 case the second row is written by BALANCA-01, so numbers must be
        // unique across terminals; every other case repeats its first terminal, or a null one.
        const char* segundo =
            caso.terminal && QByteArray(caso.terminal) == "BALANCA-02" ? "BALANCA-01" : caso.terminal;
        if (caso.aceita) {
            EXPECT_NO_THROW(insere(segundo));
        } else {
            try {
                insere(segundo);
                ADD_FAILURE() << "a second row took the number";
            } catch (const db::DatabaseError& erro) {
                // 2067 is SQLite's unique-constraint code and 23505 is PostgreSQL's
                // unique-violation code.
                EXPECT_EQ(erro.code(), isSqlite() ? QStringLiteral("2067") : QStringLiteral("23505"));
            }
        }
    }
}

// A secondary layout that fails after the primary label printed: the printed box keeps its row,
// the failure is shown and recorded, nothing is cancelled.
TEST_P(LabelJob, SecondaryLayoutFailingAfterThePrimaryPrinted) {
    // Both layouts are created once and used by every case: 40 has no data rows and 41 has a blank
    // template.
    layout(40, kDados + QStringLiteral(" WHERE 1 = 0"), kModelo);
    layout(41, kDados, QStringLiteral("   "));
    struct Case {
        const char* nome;
        int secundario;
        const char* motivo;  // prefix of each failure record
        int linhas;          // rows of a two-label job
    };
    const Case cases[] = {
        {"data query without rows", 40, "02-O SQL do Layout Etiqueta (40) não retornou dados.", 2},
        {"empty template", 41, "03-O campo Código ZPL 203 dpi do Layout Etiqueta (41) está vazio.", 2},
        {"missing layout ends the job", 49, "03-Verifique a existência do Layout Informado(49)!", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        tela.mensagens.clear();
        const int antes = int(numeros().size());
        TEtiqueta e = etiqueta();
        e.qtdEtiquetas = 2;
        e.idLayoutImpressaoSecundaria = c.secundario;
        executa(e);
        EXPECT_EQ(numeros().size(), antes + c.linhas);
        EXPECT_TRUE(motivos().isEmpty()) << motivos().join(u'\n').toStdString();
        // Joining on both id and number ties each failure record to a box that is still
        // registered.
        const QStringList falhas =
            coluna(QStringLiteral("SELECT f.MOTIVO FROM NORIX_PCP.LOTE_ENTRADA_FALHA_IMPRESSAO f "
                                  "JOIN NORIX_PCP.LOTE_ENTRADA l ON l.ID_LOTE_ENTRADA = f.ID_LOTE_ENTRADA "
                                  "AND l.NUMERO_CAIXA = f.NUMERO_CAIXA WHERE f.ID_LAYOUT_EXP = :layout")
                       .replace(QStringLiteral(":layout"), QString::number(c.secundario)));
        // One failure record per registered box; a missing secondary ends the job after its first
        // box.
        ASSERT_EQ(falhas.size(), c.linhas);
        for (const QString& f : falhas)
            EXPECT_TRUE(f.startsWith(QString::fromUtf8(c.motivo))) << f.toStdString();
        EXPECT_EQ(tela.mensagens.size(), c.linhas) << "the operator is told of each failure";
        verificaInvariantes();
    }
}

// The station's worker: its own connection, jobs in order, a state the station keeps.
class LabelWorker : public LabelJob {
protected:
    std::unique_ptr<ExecutorEtiquetas> executor(AmbienteTrabalho a) {
        // The worker runs on its own session, separate from the test's connection that the
        // assertions read.
        auto e = std::make_unique<ExecutorEtiquetas>(db().workerSession(), std::move(a));
        // Routes the worker's messages into the same "font|text" list the synchronous tests check.
        e->tela().setMostraMensagem([this](const QString& texto, int fonte, bool) {
            tela.mensagens << QString::number(fonte) + u'|' + texto;
        });
        return e;
    }
    static bool espera(const std::shared_ptr<EstadoTrabalho>& estado) {
        // Polls until the job's state reports it ended, for up to 30000.
        return QTest::qWaitFor([&] { return estado->processoTerminado(); }, 30000);
    }
};

TEST_P(LabelWorker, QueuedJobsKeepTheirOwnInternalLabels) {
    // Three internal labels with no box yet.
    for (int i = 1; i <= 3; ++i)
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA) VALUES (:i)"),
            {{QStringLiteral("i"), i}});
    auto worker = executor(ambiente);
    // Counts trabalhoTerminado signals, one expected per job.
    QSignalSpy terminados(&worker->tela(), &PonteTelaEtiquetas::trabalhoTerminado);
    TEtiqueta e = etiqueta();
    e.etiquetasInternasLidas = {1, 2};
    auto primeiro = worker->Envia(e);
    // The expectation below relies on each Envia keeping the list as it was when sent: labels 1
    // and 2 go to the first box and 3 to the second.
    e.etiquetasInternasLidas = {3};  // the next box is read while the first job is queued
    auto segundo = worker->Envia(e);
    ASSERT_TRUE(espera(primeiro));
    ASSERT_TRUE(espera(segundo));
    EXPECT_TRUE(QTest::qWaitFor([&] { return terminados.size() == 2; }));
    const QStringList linhas = numeros();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(coluna(QStringLiteral(
                  "SELECT l.NUMERO_CAIXA FROM NORIX_PCP.ETIQUETA_INTERNA i JOIN NORIX_PCP.LOTE_ENTRADA l "
                  "ON l.ID_LOTE_ENTRADA = i.ID_LOTE_ENTRADA ORDER BY i.ID_ETIQUETA_INTERNA")),
              (QStringList{linhas[0], linhas[0], linhas[1]}));
    // Destroys the worker while the test still holds its job's state.
    worker.reset();
    EXPECT_TRUE(primeiro->processoTerminado()) << "the state outlives the job and the worker";
}

// Two stations after the same thing: the last free position of the product's shelf, or one
// pre-label. The other station here is the test's own session. For the shelf it takes the position
// while this station's registration waits for it (PostgreSQL: the other station holds the row
// until this one waits on it; SQLite writers queue, so the other station's box came first): the
// position keeps the other station's box, and this station's box goes without one (SQLite) or is
// cancelled with the reason (PostgreSQL: it had read the position free). For the pre-label, a
// second station's box with a pre-label already on a box is cancelled with the reason.
TEST_P(LabelWorker, TwoStationsCompeteForTheLastShelfPositionAndAPreLabel) {
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, "
                       "SEQUENCIAL_PRODUTO) VALUES (1, 1, 1, 101)"));
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) "
                       "VALUES (1, 1, 1)"));
    // Two workers on the same terminal environment, each with its own session.
    auto a = executor(ambiente);
    auto b = executor(ambiente);
    const auto naPrateleira = [this] {
        return coluna(
            QStringLiteral("SELECT CAST(ID_LOTE_ENTRADA AS VARCHAR(20)) FROM NORIX_PCP.ITEM_PRATELEIRA"));
    };
    {
        SCOPED_TRACE("last shelf position");
        TEtiqueta e = etiqueta();
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QStringLiteral("P");
        // The other station's box, and the position it takes.
        const auto outraEstacao = [this] {
            db().execute(QStringLiteral(
                "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_TABELA_PCP, "
                "ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO, PRODUCAO) "
                "VALUES (990001, 'OUTRA', 500, 600, 101, 1, 1)"));
            db().execute(
                QStringLiteral("UPDATE NORIX_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 990001 "
                               "WHERE ID_ITEM_PRATELEIRA = 1 AND ID_LOTE_ENTRADA IS NULL"));
        };
        std::shared_ptr<EstadoTrabalho> estado;
        if (isSqlite()) {
            outraEstacao();
            estado = a->Envia(e);
        } else {
            // The test's transaction locks position 1, so the worker's update of the position has
            // to wait for it.
            db().beginWrite();
            db().scalar(
                QStringLiteral("SELECT ID_ITEM_PRATELEIRA FROM NORIX_PCP.ITEM_PRATELEIRA "
                               "WHERE ID_ITEM_PRATELEIRA = 1 FOR UPDATE"));
            estado = a->Envia(e);
            // This station's registration waits at the position's update.
            const bool aguarda = QTest::qWaitFor(
                [this] {
                    return db().scalar(QStringLiteral(
                                           "SELECT COUNT(*) FROM pg_locks w JOIN pg_locks r ON r.pid = w.pid "
                                           "WHERE NOT w.granted AND r.mode = 'RowExclusiveLock' "
                                           "AND r.relation = CAST('norix_pcp.item_prateleira' AS regclass)"))
                               .toInt() > 0;
                },
                30000);
            // The other station writes while still holding the lock, and the commit then releases
            // the waiting worker.
            outraEstacao();
            db().commit();
            ASSERT_TRUE(aguarda) << "this station waits at the shelf position";
        }
        ASSERT_TRUE(espera(estado));
        EXPECT_EQ(naPrateleira(), QStringList{QStringLiteral("990001")})
            << "the other station keeps its position";
        const QStringList linhas = numeros();
        const QStringList m = motivos();
        if (isSqlite()) {
            EXPECT_EQ(linhas.size(), 2) << "this station's box went without a position";
            EXPECT_TRUE(m.isEmpty()) << m.join(u'\n').toStdString();
            EXPECT_EQ(impressas(1).size(), 1);
        } else {
            EXPECT_EQ(linhas, QStringList{QStringLiteral("OUTRA")});
            ASSERT_EQ(m.size(), 1);
            EXPECT_TRUE(
                m[0].startsWith(QStringLiteral("01-Posição de prateleira 1 ocupada por outra caixa!")))
                << m[0].toStdString();
            EXPECT_TRUE(printer.jobs().isEmpty());
        }
        // Empties the shelf and removes box 990001 so the pre-label part starts clean.
        db().execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = NULL"));
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 990001"));
    }
    {
        SCOPED_TRACE("pre-label already on a box");
        // Counts from before this part, since the shelf part may have left rows and reasons.
        const qsizetype linhasAntes = numeros().size(), motivosAntes = motivos().size();
        TEtiqueta e = etiqueta();
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = 900;
        e.PreEtiquetasLeitura = QStringLiteral("PRE900");
        e.PreEtiquetaQtdePecas = 4;
        // Sent one after the other on two workers: the first box takes pre-label 900 and the
        // second is cancelled.
        ASSERT_TRUE(espera(a->Envia(e)));
        ASSERT_TRUE(espera(b->Envia(e)));
        const QStringList linhas = numeros().mid(linhasAntes);
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(
            coluna(QStringLiteral(
                "SELECT l.NUMERO_CAIXA FROM NORIX_PCP.PRODUCAO_AUTOMATICA p JOIN NORIX_PCP.LOTE_ENTRADA l "
                "ON l.ID_LOTE_ENTRADA = p.ID_LOTE_ENTRADA")),
            linhas);
        // Built from the reading PRE900, the four pieces as 04 and the 12.5 net weight as 12500g.
        EXPECT_EQ(coluna(QStringLiteral("SELECT STRING_PLC FROM NORIX_PCP.PRODUCAO_AUTOMATICA")),
                  QStringList{QStringLiteral("PRE900%04%12500g")});
        const QStringList m = motivos().mid(motivosAntes);
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].startsWith(QStringLiteral(
            "05-Problemas ao gerar Etiqueta Testeira! \rPré-etiqueta 900 já está em outra caixa!")))
            << m[0].toStdString();
    }
    // Every registered box has its label at the printer, and no cancelled one is registered.
    verificaInvariantes();
}

// Two terminals read the same pre-label and both weigh a box. The other terminal here is the test's
// own session: its box links the pre-label while this terminal's registration runs (PostgreSQL:
// this terminal's link waits at the pre-label's index until the other box commits; SQLite: writers
// queue, so the other box came first). This terminal's box is cancelled with the coded reason and
// no label is printed for it. Once the other box is reversed (its link undone), the pre-label goes
// onto a new box.
TEST_P(LabelWorker, TwoTerminalsReadingTheSamePreLabel) {
    auto a = executor(ambiente);
    TEtiqueta e = etiqueta();
    e.geraProducaoAutomatica = true;
    e.PreEtiquetaID = 901;
    e.PreEtiquetasLeitura = QStringLiteral("PRE901");
    e.PreEtiquetaQtdePecas = 6;
    // Registers box 990002 and links pre-label 901 to it.
    const auto outroTerminal = [this] {
        db().execute(QStringLiteral(
            "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_TABELA_PCP, "
            "ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO, PRODUCAO) VALUES (990002, 'OUTRO', 500, 600, 101, "
            "1, 1)"));
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, "
                           "ID_PRE_ETIQUETA, ID_LOTE_ENTRADA) VALUES (990002, 901, 990002)"));
    };
    std::shared_ptr<EstadoTrabalho> estado;
    if (isSqlite()) {
        outroTerminal();
        estado = a->Envia(e);
    } else {
        // The other box stays uncommitted while this terminal's job starts.
        db().beginWrite();
        outroTerminal();
        estado = a->Envia(e);
        // A transactionid lock that has not been granted shows the worker waiting on the test's
        // open transaction.
        const bool aguarda = QTest::qWaitFor(
            [this] {
                return db().scalar(QStringLiteral(
                                       "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'transactionid' "
                                       "AND NOT granted"))
                           .toInt() > 0;
            },
            30000);
        db().commit();
        ASSERT_TRUE(aguarda) << "this terminal's link waits for the other box";
    }
    ASSERT_TRUE(espera(estado));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("OUTRO")});
    const QStringList m = motivos();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral(
        "05-Problemas ao gerar Etiqueta Testeira! \rPré-etiqueta 901 já está em outra caixa!")))
        << m[0].toStdString();
    EXPECT_TRUE(printer.jobs().isEmpty());

    // The other box reversed: the pre-label is free for a box again.
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.PRODUCAO_AUTOMATICA SET ID_LOTE_ENTRADA = NULL "
                       "WHERE ID_LOTE_ENTRADA = 990002"));
    db().execute(QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 990002"));
    // The same pre-label now goes onto a new box, and that box is the one linked.
    ASSERT_TRUE(espera(a->Envia(e)));
    const QStringList linhas = numeros();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(coluna(QStringLiteral(
                  "SELECT l.NUMERO_CAIXA FROM NORIX_PCP.PRODUCAO_AUTOMATICA p JOIN NORIX_PCP.LOTE_ENTRADA l "
                  "ON l.ID_LOTE_ENTRADA = p.ID_LOTE_ENTRADA WHERE p.ID_PRE_ETIQUETA = 901")),
              linhas);
    verificaInvariantes();
}

TEST_P(LabelWorker, CancellationWrittenOnceTheLostSessionConnectsAgain) {
    if (isSqlite())
        GTEST_SKIP() << "an embedded database is not lost";
    for (const char* driver :
         {"Unable to free statement", "no connection to the server", "database not open"})
        test::expectMessage(QString::fromUtf8(driver));
    // The layout's data query ends the worker's own session, as a server restart would; the
    // server is still there, so the cancellation connects again and is written at once.
    layout(45, kDados + QStringLiteral(" WHERE pg_terminate_backend(pg_backend_pid())"), kModelo);
    auto worker = executor(ambiente);
    TEtiqueta e = etiqueta();
    e.idLayoutImpressao = 45;
    e.qtdEtiquetas = 1;
    ASSERT_TRUE(espera(worker->Envia(e)));
    EXPECT_TRUE(numeros().isEmpty());
    const QStringList cancelada =
        coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO"));
    ASSERT_EQ(cancelada.size(), 1);
    ASSERT_EQ(motivos().size(), 1);
    EXPECT_TRUE(motivos()[0].startsWith(QStringLiteral("03-"))) << motivos()[0].toStdString();
    // The cancellation was written directly, so nothing is left in the journal.
    EXPECT_TRUE(DiarioCancelamentos(ambiente.diario).Vazio());

    // The worker can still take jobs afterwards, and its new label does not reuse the cancelled
    // number.
    ASSERT_TRUE(espera(worker->Envia(etiqueta())));
    const QStringList linhas = numeros();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_NE(linhas[0], cancelada[0]);
    verificaInvariantes();
}

// A server stopped while a label it registered is being printed, and started again: the label's
// cancellation waits in the journal and is written when the worker connects again; no printed
// label lacks its row and no row lacks its label or cancellation.
TEST_P(LabelWorker, ServerStoppedAndStartedMidJob) {
    if (isSqlite())
        GTEST_SKIP() << "an embedded database has no server";
    for (const char* driver : {"Unable to free statement", "no connection to the server", "database not open",
                               "server closed the connection", "terminating connection", "label worker",
                               "Connection refused", "shutdown"})
        test::expectMessage(QString::fromUtf8(driver));
    // A private server under a temporary folder, so it can be stopped without touching the
    // fixture's database.
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/norix-pg-XXXXXX"));
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    test::ServidorPrivado servidor(pasta.path() + QStringLiteral("/pg"));
    ASSERT_TRUE(servidor.inicia());
    const db::ConnectionSettings settings = servidor.criaBanco();
    auto plantaPrivada = db::Database::connect(settings);
    empresaEProdutos(*plantaPrivada);
    planta(*plantaPrivada);
    // The data query of layout 46 holds the label until the server goes away.
    layoutEm(*plantaPrivada, 46,
             kDados + QStringLiteral(" WHERE (SELECT 1 FROM (SELECT pg_sleep(20)) s) = 1"), kModelo);

    {
        ExecutorEtiquetas worker(plantaPrivada->workerSession(), ambiente);
        worker.tela().setMostraMensagem([this](const QString& texto, int fonte, bool) {
            tela.mensagens << QString::number(fonte) + u'|' + texto;
        });
        TEtiqueta e = etiqueta();
        e.idLayoutImpressao = 46;
        e.qtdEtiquetas = 2;
        const auto primeiro = worker.Envia(e);
        // True while a session is active in PgSleep, meaning the first label is between
        // registration and printing.
        const auto imprimindo = [&] {
            return plantaPrivada
                       ->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                                               "AND wait_event = 'PgSleep'"))
                       .toInt() > 0;
        };
        ASSERT_TRUE(QTest::qWaitFor(imprimindo, 30000));
        // The row can be read from another connection, so the label was committed before printing
        // began.
        const QString registrada = numeros(plantaPrivada.get()).value(0);
        ASSERT_FALSE(registrada.isEmpty()) << "registered before printing";
        ASSERT_TRUE(servidor.para());
        ASSERT_TRUE(espera(primeiro));
        DiarioCancelamentos diario(ambiente.diario);
        ASSERT_FALSE(diario.Vazio()) << "the cancellation is kept while there is no server";
        // The journal holds the number of the registered box whose label never printed.
        EXPECT_EQ(diario.Pendentes()[0].numeroCaixa, registrada);

        ASSERT_TRUE(servidor.reinicia());
        // Connects again after the restart; the assertions below read through this new connection.
        plantaPrivada = db::Database::connect(settings);
        // The next job on the same worker also writes the pending cancellation, which empties the
        // journal.
        ASSERT_TRUE(espera(worker.Envia(etiqueta())));
        EXPECT_TRUE(diario.Vazio());
        const QStringList linhas = numeros(plantaPrivada.get());
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_NE(linhas[0], registrada);
        const QStringList canceladas = coluna(
            QStringLiteral("SELECT MOTIVO FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO WHERE NUMERO_CAIXA = '%1'")
                .arg(registrada),
            plantaPrivada.get());
        ASSERT_EQ(canceladas.size(), 1);
        EXPECT_TRUE(canceladas[0].startsWith(QStringLiteral("03-"))) << canceladas[0].toStdString();
        verificaInvariantes(plantaPrivada.get());
    }
    plantaPrivada.reset();
}

// Every fault one box's label job can meet, one row each: a printer that misbehaves on cue (each
// row on a printer of its own: what a terminal learns of one printer stays with it), a database
// error after the label went out, a COMMIT whose answer is lost, a label of a job that cannot be
// registered. After every row the promise holds over everything the suite registered so far: a live
// box has its confirmed label or waits in the journal for the operator, a cancelled box has no
// label at any printer, and no number is used twice.
TEST_P(LabelJob, FaultSuite) {
    for (const char* driver : {"Unable to free statement", "no connection to the server", "server closed",
                               "database not open", "its print confirmation waits in the journal"})
        test::expectMessage(QString::fromUtf8(driver));
    // Short printer timeouts bound how long each faulty row can wait.
    setting(printing::kTcpStatusTimeout, 300);
    setting(printing::kTcpWriteTimeout, 500);
    setting(printing::kTcpConfirmTimeout, 500);
    using Modo = tools::PrinterCapture::Mode;
    // What a row sets up: its printer, its box, the connection the job runs on, and what to put
    // back once the job ended.
    struct Falha {
        tools::PrinterCapture& impressora;
        TEtiqueta& etiqueta;
        std::unique_ptr<db::Database> conexao;
        std::function<void()> desfaz;
    };
    std::unique_ptr<test::CuttingProxy> proxy;
    // Builds the proxy on first use in front of the test database's port. The row's connection
    // goes through it and is cut at the first COMMIT, after or before forwarding it.
    const auto viaProxy = [&](Falha& f, test::CuttingProxy::Cut corte) {
        if (!proxy)
            proxy = std::make_unique<test::CuttingProxy>(settings().port);
        db::ConnectionSettings s = settings();
        s.port = proxy->port();
        f.conexao = db::Database::connect(s);
        proxy->arm(corte, "COMMIT");
    };
    struct Caso {
        const char* nome;
        std::function<void(Falha&)> prepara;
        int confirmadas;     // labels out and confirmed in the database
        int canceladas;      // boxes cancelled with a coded reason...
        const char* motivo;  // ...whose reasons start so
        int pendentes;       // boxes the journal keeps for the next start
        bool avisado;        // the operator is told at once that the label is not confirmed
        bool soPostgres = false;
    } const casos[] = {
        {"printer takes the label", [](Falha&) {}, 1, 0, "", 0, false},
        {"the second of three labels cannot be registered (its number is not used again)",
         [this](Falha& f) {
             // The second label's row id is taken by a row of another program.
             const qint64 id = db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_LOTE_ENTRADA")) + 2;
             db().execute(QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) "
                                         "VALUES (:id, 'OUTRA')"),
                          {{QStringLiteral("id"), id}});
             f.etiqueta.qtdEtiquetas = 3;
             f.desfaz = [this] {
                 db().execute(
                     QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = 'OUTRA'"));
             };
         },
         1, 1, "05-", 0, false},
        {"printer refuses the connection", [](Falha& f) { f.impressora.setMode(Modo::Refuse); }, 0, 1, "04-",
         0, false},
        {"printer answers its status with paper out",
         [](Falha& f) {
             tools::PrinterCapture::State semPapel;
             semPapel.paperOut = true;
             f.impressora.setState(semPapel);
         },
         0, 1, "04-", 0, false},
        {"printer resets after the label's first byte",
         [](Falha& f) {
             f.impressora.setMode(Modo::ResetAfter);
             f.impressora.setResetAfter(1);
         },
         0, 0, "", 1, true},
        {"printer took the label and its status never clears",
         [](Falha& f) { f.impressora.setBusyPolls(-1); }, 0, 0, "", 1, true},
        {"printer never answers its status", [](Falha& f) { f.impressora.setAnswersStatus(false); }, 1, 0, "",
         0, false},
        {"the database fails after the label went out",
         [this](Falha& f) {
             // With the confirmation table renamed, the write after the label went out fails;
             // desfaz renames it back.
             db().executeScript(QStringLiteral(
                 "ALTER TABLE NORIX_PCP.CONFIRMACAO_IMPRESSAO RENAME TO CONFIRMACAO_IMPRESSAO_FORA"));
             f.desfaz = [this] {
                 // Where the renamed table lives differs: an embedded database has no schemas.
                 db().executeScript(isSqlite()
                                        ? QStringLiteral("ALTER TABLE CONFIRMACAO_IMPRESSAO_FORA RENAME TO "
                                                         "NORIX_PCP_CONFIRMACAO_IMPRESSAO")
                                        : QStringLiteral("ALTER TABLE NORIX_PCP.CONFIRMACAO_IMPRESSAO_FORA "
                                                         "RENAME TO CONFIRMACAO_IMPRESSAO"));
             };
         },
         0, 0, "", 1, false},
        {"the COMMIT reached the server and its answer was lost",
         [&](Falha& f) { viaProxy(f, test::CuttingProxy::Cut::AfterForwarding); }, 1, 0, "", 0, false, true},
        {"the COMMIT never reached the server",
         [&](Falha& f) { viaProxy(f, test::CuttingProxy::Cut::BeforeForwarding); }, 0, 1, "05-", 0, false,
         true},
    };
    // The journal of labels sent but unconfirmed, kept in the test's folder; counts are read
    // before and after each row.
    DiarioEtiquetas diario(ambiente.pastaDiario);
    const auto confirmados = [this] {
        return coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO"));
    };
    // Collected over all rows, so a cancelled number is checked against every label of the suite.
    QStringList impressos;  // every label byte any printer of the suite received
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.soPostgres && isSqlite())
            continue;  // an embedded database always answers its COMMIT
        tela.mensagens.clear();
        const qsizetype confirmadasAntes = confirmados().size();
        const qsizetype canceladasAntes = motivos().size();
        const qsizetype pendentesAntes = diario.Pendentes().size();
        // A new printer per row, so state one printer was left in does not reach the next row.
        tools::PrinterCapture impressora;
        TEtiqueta e = test::CaixaDaPlanta(impressora.address());
        e.qtdEtiquetas = 1;
        Falha falha{impressora, e, nullptr, {}};
        c.prepara(falha);
        auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
        // Runs on the proxied connection when the row made one, otherwise on the test's
        // connection.
        job->Execute(falha.conexao ? *falha.conexao : db(), tela, ambiente);
        EXPECT_TRUE(job->processoTerminado());
        // Restores before the checks, so confirmados() and later rows see the table under its
        // usual name.
        if (falha.desfaz)
            falha.desfaz();
        // Rows that print nothing just wait out the 2000; the result is not checked.
        impressora.waitForJobs(1, 2000);
        for (const QByteArray& bytes : impressora.jobs())
            impressos << QString::fromUtf8(bytes);

        EXPECT_EQ(confirmados().size() - confirmadasAntes, c.confirmadas);
        const QStringList m = motivos();
        ASSERT_EQ(m.size() - canceladasAntes, c.canceladas) << m.join(u'\n').toStdString();
        if (c.canceladas > 0) {
            EXPECT_TRUE(m.last().startsWith(QString::fromUtf8(c.motivo))) << m.last().toStdString();
        }
        QStringList pendentes;
        for (const EntradaDiario& entrada : diario.Pendentes())
            pendentes << entrada.numeroCaixa;
        EXPECT_EQ(pendentes.size() - pendentesAntes, c.pendentes) << pendentes.join(u' ').toStdString();
        // Only the last message is checked for the warning that printing was not confirmed.
        const bool avisado = !tela.mensagens.isEmpty() &&
                             tela.mensagens.last().contains(QStringLiteral("a impressão não foi confirmada"));
        EXPECT_EQ(avisado, c.avisado) << tela.mensagens.join(u'\n').toStdString();

        const QStringList vivos = numeros();
        const QStringList comEtiqueta = confirmados();
        // A live box is accepted if its number is confirmed or still pending in the journal.
        for (const QString& n : vivos)
            EXPECT_TRUE(comEtiqueta.contains(n) || pendentes.contains(n))
                << "live box " << n.toStdString() << " has no confirmed label and no decision pending";
        const QStringList cancelada =
            coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO"));
        for (const QString& n : cancelada) {
            EXPECT_FALSE(vivos.contains(n)) << n.toStdString();
            for (const QString& bytes : impressos)
                EXPECT_FALSE(!n.isEmpty() && bytes.contains(n))
                    << "cancelled box " << n.toStdString() << " has a label";
        }
        const QStringList todos = vivos + cancelada;
        // Live and cancelled numbers together must all be distinct, so no number is used twice.
        EXPECT_EQ(QSet<QString>(todos.begin(), todos.end()).size(), todos.size())
            << todos.join(u' ').toStdString();
    }
}

// Each TEST_P suite is instantiated once per backend; tests branch on isSqlite() where the
// backends differ.
NORIX_INSTANTIATE_BACKENDS(LabelJob);
NORIX_INSTANTIATE_BACKENDS(LabelBalances);
NORIX_INSTANTIATE_BACKENDS(LabelWorker);

}  // namespace
}  // namespace norix::labels
