// Label jobs on both backends against a loopback TCP printer: numbering, validation, registration
// in one transaction, cancellation of every label that was not printed, the worker that owns its
// connection, and two stations competing for the same shelf position and pre-label.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "NumeroCaixa.h"
#include "ScriptedSeam.h"
#include "TestSupport.h"
#include "TrabalhoEtiquetas.h"
#include "U_GeraEtiquetaProducao.h"
#include "database/Query.h"

#include <iostream>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QTest>
#include <functional>

namespace norix::labels {
namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(FormataNumeroCaixa(c.valor, QString::fromUtf8(c.formato), c.empresa,
                                     QString::fromUtf8(c.fabrica)),
                  QString::fromUtf8(c.esperado))
            << c.formato << " " << c.valor;
}

// The station's side of a job: what it was told, in order.
class Tela : public TelaEtiquetas {
public:
    void IniciaBarraStatus(const QString& texto) override { status << texto; }
    void AtualizaStatusImpressas(const QString& texto) override {
        status << texto;
        if (aoAtualizar)
            aoAtualizar(texto);
    }
    void MostraConfirmaPesagem() override { ++confirmacoes; }
    void MostraMensagem(const QString& texto, int fonte, bool) override {
        mensagens << QString::number(fonte) + u'|' + texto;
    }
    QStringList status;
    QStringList mensagens;
    int confirmacoes = 0;
    std::function<void(const QString&)> aoAtualizar;
};

const QString kModelo = QStringLiteral("^XA^FD<<CAIXA>>^XZ");
const QString kDados = QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL");

class LabelJob : public test::LabelFixture {
protected:
    void SetUp() override {
        LabelFixture::SetUp();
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
            db().execute(QString::fromUtf8(sql));
        layout(30, kDados, kModelo);
        ambiente.pastaTemporaria = folder;
        ambiente.diario = folder + QStringLiteral("/cancelamentos.jsonl");
    }

    TEtiqueta etiqueta() const {
        TEtiqueta e;
        e.geraLoteEntrada = true;
        e.validaTesteira = true;
        e.imprimeTesteira = true;
        e.OrdemProducaoGenerica = true;
        e.qtdEtiquetas = 1;
        e.idLayoutImpressao = 30;
        e.portaImpressora = printer.address();
        e.idLinhaProducao = 1;
        e.idTabelaPcp = 500;
        e.idItemTabelaPcp = 600;
        e.numeroLote = 42;
        e.idParametroLote = 1;
        e.codigoProduto = QStringLiteral("101");
        e.sequencialProduto = 101;
        e.unidadeMedidaProduto = QStringLiteral("K");
        e.qtdPC = 10;
        e.pesoLiquido = 12.5;
        e.origemProcessoLinha = QStringLiteral("P");
        e.operacaoProcessoTela = QStringLiteral("PR");
        e.nomeTerminal = QStringLiteral("BALANCA-01");
        e.dataProducao = QDateTime::currentDateTime();
        e.dataImpressa = e.dataProducao;
        e.dataValidade = e.dataProducao.addDays(30);
        return e;
    }
    std::unique_ptr<TGeraEtiquetaTesteira> executa(const TEtiqueta& e, bool interna = false) {
        auto job = TGeraEtiquetaTesteira::CriarEtq(e, interna);
        job->Execute(db(), tela, ambiente);
        EXPECT_TRUE(job->processoTerminado());
        return job;
    }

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
        EXPECT_TRUE(printer.waitForJobs(count));
        QStringList lista;
        static const QRegularExpression numero(QStringLiteral("\\^FD([^\\^]*)\\^XZ"));
        for (const QByteArray& job : printer.jobs())
            lista << numero.match(QString::fromUtf8(job)).captured(1);
        return lista;
    }
    // Every registered row has its label at the printer and every label at the printer its row;
    // every cancelled number is gone from the rows.
    void verificaInvariantes(db::Database* em = nullptr) {
        const QStringList linhas = numeros(em);
        EXPECT_EQ(impressas(int(linhas.size())), linhas);
        const QStringList cancelados =
            coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO"), em);
        for (const QString& n : cancelados)
            EXPECT_FALSE(linhas.contains(n)) << n.toStdString();
    }

    test::ScriptedSeam seam;
    Tela tela;
    AmbienteTrabalho ambiente;
};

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
    EXPECT_EQ(seam.sleeps(), (QList<int>{800, 800, 800}));
    EXPECT_EQ(tela.status.first(), QStringLiteral("Etiquetas : 1 de 3"));
    EXPECT_EQ(tela.status.last(), QStringLiteral("Etiquetas Impressas: 3 de 3"));
}

TEST_P(LabelJob, NoLabelCountProducesOneLabel) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 0;
    executa(e);
    EXPECT_EQ(tela.status.first(), QStringLiteral("Etiquetas : 1 de 0"));
    EXPECT_EQ(numeros().size(), 1);
    verificaInvariantes();
}

TEST_P(LabelJob, ExemptJobTakesNoNumber) {
    const qint64 antes = db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA"));
    TEtiqueta e = etiqueta();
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
    const QDateTime hoje = QDateTime(QDate::currentDate(), QTime(0, 0));
    const Case cases[] = {
        {"no order", [](TEtiqueta& e) { e.idTabelaPcp = 999; },
         "24|Ordem de Produção não informada!\rÉ necessário Informar!"},
        {"no lot", [](TEtiqueta& e) { e.numeroLote = 41; }, "35|Informe o Lote!"},
        {"no pieces", [](TEtiqueta& e) { e.qtdPC = 0; }, "35|Informe a Quantidade de Peças!"},
        {"minimum pieces",
         [](TEtiqueta& e) {
             e.validaQtdMinima = true;
             e.qtdPcMinima = 10;
             e.qtdPC = 9;
         },
         "20|Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 10 )"},
        {"weight at the maximum",
         [](TEtiqueta& e) {
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 10;
             e.pesoMaximo = 12.5;
         },
         ""},
        {"weight above the maximum",
         [](TEtiqueta& e) {
             e.validaPesoMinimoMaximo = true;
             e.pesoMinimo = 1.5;
             e.pesoMaximo = 12.499;
         },
         "23|Peso inválido!\rDeve estar entre 1,500 Kg e 12,499 Kg"},
        {"expires today", [hoje](TEtiqueta& e) { e.dataValidade = hoje; }, ""},
        {"expired yesterday", [hoje](TEtiqueta& e) { e.dataValidade = hoje.addDays(-1); },
         "20|Data de Validade(DATE) inválida!!"},
        {"reprocessing skips the order checks",
         [](TEtiqueta& e) {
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
             e.utilizaRendimento = true;
             e.origemProcessoLinha = QStringLiteral("D");
         },
         "25|Ordem de Produção não Iniciada pelo Controle de Produção!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        tela.mensagens.clear();
        const int antes = int(numeros().size());
        TEtiqueta e = etiqueta();
        c.altera(e);
        executa(e);
        QString esperado = QString::fromUtf8(c.mensagem);
        esperado.replace(QStringLiteral("DATE"), hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(tela.mensagens.join(u'\n'), esperado);
        EXPECT_EQ(numeros().size(), antes + (esperado.isEmpty() ? 1 : 0));
    }
    EXPECT_TRUE(motivos().isEmpty()) << "a label that does not validate is not a cancellation";
    verificaInvariantes();
}

TEST_P(LabelJob, ItemItsQuantityCompletesAndACancelledLabelReopensIt) {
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

    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A', QUANTIDADE_PRODUZIR = 3"));
    printer.setMode(tools::PrinterCapture::Mode::Refuse);
    executa(e);
    EXPECT_EQ(motivos(), QStringList{QStringLiteral("04-Falha na impressão")});
    EXPECT_EQ(situacaoItem(), QStringLiteral("A")) << "the item a cancelled label completed is active again";
    EXPECT_EQ(numeros().size(), 3);
}

TEST_P(LabelJob, SlaughterLinksWithTheFirstValidLabelOnly) {
    TEtiqueta e = etiqueta();
    e.qtdEtiquetas = 3;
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
    tela.aoAtualizar = [&](const QString& texto) {
        if (texto.startsWith(QStringLiteral("Etiquetas Impressas: 2")))
            job->estado()->SolicitaTermino();
    };
    job->Execute(db(), tela, ambiente);
    EXPECT_TRUE(job->processoTerminado());
    EXPECT_EQ(numeros().size(), 2);
    EXPECT_TRUE(TravaImpressao().tryLock()) << "the printing lock is released";
    TravaImpressao().unlock();
    verificaInvariantes();
}

TEST_P(LabelJob, SecondCopies) {
    executa(etiqueta());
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
    layout(31, kDados + QStringLiteral(" WHERE 1 = 0"), kModelo);
    // The primary fails: the secondary is not printed and the copy changes nothing.
    layout(32, kDados + QStringLiteral(" WHERE 1 = 0"), kModelo);
    copia.idLayoutImpressao = 32;
    executa(copia);
    const auto marcas = [&] {
        return db()
            .scalar(QStringLiteral("SELECT CAST(SEGUNDA_VIA AS VARCHAR(2)) || '/' || "
                                   "CAST((SELECT COUNT(*) FROM NORIX_PCP.SEGUNDA_VIA) AS VARCHAR(5)) "
                                   "FROM NORIX_PCP.LOTE_ENTRADA"))
            .toString();
    };
    EXPECT_EQ(marcas(), QStringLiteral("0/0"));
    EXPECT_EQ(impressas(1).size(), 1);
    // A secondary that fails after a good primary: not a copy either.
    copia.idLayoutImpressao = 30;
    executa(copia);
    EXPECT_EQ(marcas(), QStringLiteral("0/0"));
    copia.idLayoutImpressaoSecundaria = 0;
    executa(copia);
    EXPECT_EQ(marcas(), QStringLiteral("1/1"));
    EXPECT_EQ(numeros(), QStringList{numero}) << "a copy neither registers nor cancels its label";
    EXPECT_TRUE(motivos().isEmpty());
}

// A reprocessed label is marked and enters the lot current account; a reprocessing label that is
// then cancelled undoes exactly its own entry.
TEST_P(LabelJob, ReprocessingAndItsUndo) {
    db().execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
        "PESO, REPROCESSAMENTO, CANCELADO) VALUES (9000, 'VELHA', 101, 10, 0, 0)"));
    TEtiqueta e = etiqueta();
    e.operacaoProcessoTela = QStringLiteral("RP");
    e.reprocessamento = 1;
    e.idLoteAnteriorRep = 9000;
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
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0 "
                       "WHERE ID_LOTE_ENTRADA = 9000"));
    printer.setMode(tools::PrinterCapture::Mode::Refuse);
    executa(e);
    EXPECT_EQ(estado(), QStringLiteral("00/1")) << "the earlier entry stays";
    EXPECT_EQ(motivos(), QStringList{QStringLiteral("04-Falha na impressão")});
}

// Statements a plain production label costs on SQLite, counted by the engine itself: the first
// label of a job also reads the job's label-number parameters and printer resolution.
TEST_P(LabelJob, StatementsPerLabel) {
    // Counted by the connection itself: every statement it runs, on either backend.
    const auto statements = [&](int etiquetas) {
        TEtiqueta e = etiqueta();
        e.qtdEtiquetas = etiquetas;
        const quint64 antes = db().statementCounts().run;
        executa(e);
        return int(db().statementCounts().run - antes);
    };
    const int uma = statements(1);
    const int tres = statements(3);
    std::cout << "statements: first label " << uma << ", each further label " << (tres - uma) / 2
              << std::endl;
    // PostgreSQL adds the layout query's read-only guard (set and reset) and two server-time reads.
    EXPECT_LE(uma, isSqlite() ? 14 : 18);
    EXPECT_LE((tres - uma) / 2, isSqlite() ? 11 : 15);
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
             e.validaTesteira = false;
             e.sequencialProduto = 999;  // no such product
         },
         "05-Problemas ao gerar Etiqueta Testeira! \r", 0},
        {"internal label already in another box",
         [this](TEtiqueta& e) {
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
             e.listaLoteAbate = {{QVariant(), 3}};
         },
         "06-Problemas ao gerar Etiqueta Testeira! \r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        for (const char* sql :
             {"DELETE FROM NORIX_PCP.ETIQUETA_INTERNA", "DELETE FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO",
              "DELETE FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE", "DELETE FROM NORIX_PCP.LOTE_ENTRADA"})
            db().execute(QString::fromUtf8(sql));
        printer.setMode(tools::PrinterCapture::Mode::Accept);
        const int antes = int(printer.jobs().size());
        TEtiqueta e = etiqueta();
        e.qtdEtiquetas = 2;
        c.prepara(e);
        executa(e);
        const QStringList m = motivos();
        ASSERT_EQ(m.size(), 1) << m.join(u'\n').toStdString();
        EXPECT_TRUE(m[0].startsWith(QString::fromUtf8(c.motivo))) << m[0].toStdString();
        EXPECT_EQ(numeros().size(), c.linhas);
        EXPECT_EQ(printer.jobs().size(), antes) << "nothing of a cancelled label reached the printer";
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE")).toInt(), 0);
        EXPECT_EQ(situacaoItem(), QStringLiteral("A"));
    }
}

// The station's worker: its own connection, jobs in order, a state the station keeps.
class LabelWorker : public LabelJob {
protected:
    std::unique_ptr<ExecutorEtiquetas> executor(AmbienteTrabalho a) {
        auto e = std::make_unique<ExecutorEtiquetas>(db().workerSession(), std::move(a));
        e->tela().setMostraMensagem([this](const QString& texto, int fonte, bool) {
            tela.mensagens << QString::number(fonte) + u'|' + texto;
        });
        return e;
    }
    static bool espera(const std::shared_ptr<EstadoTrabalho>& estado) {
        return QTest::qWaitFor([&] { return estado->processoTerminado(); }, 30000);
    }
};

TEST_P(LabelWorker, QueuedJobsKeepTheirOwnInternalLabels) {
    for (int i = 1; i <= 3; ++i)
        db().execute(
            QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA) VALUES (:i)"),
            {{QStringLiteral("i"), i}});
    auto worker = executor(ambiente);
    QSignalSpy terminados(&worker->tela(), &PonteTelaEtiquetas::trabalhoTerminado);
    TEtiqueta e = etiqueta();
    e.etiquetasInternasLidas = {1, 2};
    auto primeiro = worker->Envia(e);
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
    worker.reset();
    EXPECT_TRUE(primeiro->processoTerminado()) << "the state outlives the job and the worker";
}

TEST_P(LabelWorker, TwoStationsCompeteForTheLastShelfPositionAndAPreLabel) {
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, "
                       "SEQUENCIAL_PRODUTO) VALUES (1, 1, 1, 101)"));
    db().execute(
        QStringLiteral("INSERT INTO NORIX_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) "
                       "VALUES (1, 1, 1)"));
    auto a = executor(ambiente);
    auto b = executor(ambiente);
    TEtiqueta e = etiqueta();
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    e.geraProducaoAutomatica = true;
    e.PreEtiquetaID = 900;
    e.PreEtiquetasLeitura = QStringLiteral("PRE900");
    e.PreEtiquetaQtdePecas = 4;
    auto ea = a->Envia(e);
    auto eb = b->Envia(e);
    ASSERT_TRUE(espera(ea));
    ASSERT_TRUE(espera(eb));
    // One box holds the pre-label (and the position); the other is cancelled with its reason.
    const QStringList linhas = numeros();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(coluna(QStringLiteral(
                  "SELECT l.NUMERO_CAIXA FROM NORIX_PCP.PRODUCAO_AUTOMATICA p JOIN NORIX_PCP.LOTE_ENTRADA l "
                  "ON l.ID_LOTE_ENTRADA = p.ID_LOTE_ENTRADA")),
              linhas);
    EXPECT_EQ(coluna(QStringLiteral("SELECT STRING_PLC FROM NORIX_PCP.PRODUCAO_AUTOMATICA")),
              QStringList{QStringLiteral("PRE900%04%12500g")});
    EXPECT_EQ(coluna(QStringLiteral(
                  "SELECT l.NUMERO_CAIXA FROM NORIX_PCP.ITEM_PRATELEIRA p JOIN NORIX_PCP.LOTE_ENTRADA l "
                  "ON l.ID_LOTE_ENTRADA = p.ID_LOTE_ENTRADA")),
              linhas);
    const QStringList m = motivos();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("05-")) || m[0].startsWith(QStringLiteral("01-")))
        << m[0].toStdString();
    verificaInvariantes();
}

TEST_P(LabelWorker, CancellationKeptWhileTheDatabaseIsLost) {
    if (isSqlite())
        GTEST_SKIP() << "an embedded database is not lost";
    for (const char* driver :
         {"Unable to free statement", "no connection to the server", "database not open"})
        test::expectMessage(QString::fromUtf8(driver));
    // The layout's data query ends the worker's own session, as a server restart would.
    layout(45, kDados + QStringLiteral(" WHERE pg_terminate_backend(pg_backend_pid())"), kModelo);
    auto worker = executor(ambiente);
    TEtiqueta e = etiqueta();
    e.idLayoutImpressao = 45;
    e.qtdEtiquetas = 1;
    ASSERT_TRUE(espera(worker->Envia(e)));
    const QStringList registrada = numeros();
    ASSERT_EQ(registrada.size(), 1) << "registered before printing";
    DiarioCancelamentos diario(ambiente.diario);
    ASSERT_EQ(diario.Pendentes().size(), 1);
    EXPECT_EQ(diario.Pendentes()[0].numeroCaixa, registrada[0]);
    EXPECT_TRUE(diario.Pendentes()[0].motivo.startsWith(QStringLiteral("03-")));

    // The next job connects again and writes the kept cancellation first.
    ASSERT_TRUE(espera(worker->Envia(etiqueta())));
    EXPECT_TRUE(diario.Vazio());
    const QStringList linhas = numeros();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_NE(linhas[0], registrada[0]);
    EXPECT_EQ(coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO")),
              registrada);
    verificaInvariantes();
}

NORIX_INSTANTIATE_BACKENDS(LabelJob);
NORIX_INSTANTIATE_BACKENDS(LabelWorker);

}  // namespace
}  // namespace norix::labels
