// Printing from the real station form on both backends: a station with a product, an order and
// weights sends one label through its label worker to a loopback TCP printer; the registered
// row, the label's bytes and the screen's summary agree.
#include <gtest/gtest.h>

#include "DadosLogin.h"
#include "DemoPlant.h"
#include "DiarioEtiquetas.h"
#include "EntradaProduto.h"
#include "ImpressaoEtiqueta.h"
#include "OperadorEstacao.h"
#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TF_CaixasPendentes.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetaConferencia.h"
#include "U_ImpressaoEtiquetas.h"
#include "printing/PrinterSettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

class StationPrintTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        folder_ = temporaryFolder();
        qputenv("NORIX_TERMINAL_SETTINGS", (folder_ + QStringLiteral("/terminal.ini")).toLocal8Bit());
        QSettings(folder_ + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
            .setValue(printing::kTcpStatusTimeout, 2000);
        for (const char* sql : {
                 "UPDATE NORIX_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = '7'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES "
                 "(1, 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (30, 'Caixa', 1, 1, "
                 "'SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA, CAST(:PESO_LIQUIDO AS VARCHAR(20)) AS "
                 "PESO "
                 "FROM DUAL', '^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^XZ')",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1, DIAS_VALIDADE = 30, "
                 "TIPO_UNIDADE_MEDIDA = 'K'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) "
                 "VALUES (1, 1, 42, 'Lote 42')",
             })
            execute(QString::fromUtf8(sql));
        execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20"));
        ordem(500, kDesossa, 1, QVariant());
        item(600, 500, 1, 1, 100000);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0"));
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        naLinha(kDesossa);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        // The terminal's label journal, private to the test.
        qputenv("NORIX_STATE_DIRECTORY", folder_.toLocal8Bit());
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // The operator enters product 10101 in the product box (today's order 500, its item 600) and
    // the scale settles at 12.500 kg net; the operator may confirm.
    void caixaConfirmavel() {
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7"));
        TF_ImpressaoEtiquetas& f = *form_;
        f.Edit2->setEnabled(true);  // production started
        entraProduto(f, QStringLiteral("10101"));
        ASSERT_TRUE(f.estado.produtoAberto());
        ASSERT_EQ(f.estado.vIdTabelaPcP(), 500);
        f.lblPesoLiq->setText(QStringLiteral("12.500"));  // the scale's settled net weight
        f.HabilitaConfirmacao(true);
    }

    // The operator entered product 10101 in the product box, and a box of 12.5 kg net with six
    // pieces was confirmed today: what the confirmation leaves for its label.
    void caixaConfirmada() {
        caixaConfirmavel();
        station::StationState& s = form_->estado;
        s.Peso_Gravar = 12.5;
        s.p_quantidade = 6;
        s.p_data = hoje_.date();
        s.DataDiaProducao = hoje_.date();
    }
    qint64 proximoNumero() { return db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")); }

    QString folder_;
    tools::PrinterCapture printer_;
    ScriptedSeam seam_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

TEST_P(StationPrintTest, OneLabelFromTheStationReachesThePrinterAndItsRow) {
    caixaConfirmada();
    const QString numero = form_->ImprimeEtiqueta(1, QString(), false);
    ASSERT_EQ(numero.size(), 12) << numero.toStdString();
    EXPECT_TRUE(numero.endsWith(QStringLiteral("007")));
    // The summary shows the label at once, before the worker registered it.
    const db::Query& resumo = *form_->ordens->Q_Resumo;
    ASSERT_FALSE(resumo.isEmpty());
    EXPECT_EQ(resumo.value(0, resumo.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString(), numero);

    ASSERT_TRUE(form_->v_gera_etiqueta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QString impresso = QString::fromUtf8(printer_.jobs().value(0));
    EXPECT_TRUE(impresso.contains(QStringLiteral("^FD") + numero + QStringLiteral("^FS")))
        << impresso.toStdString();
    EXPECT_TRUE(impresso.contains(QStringLiteral("^FD12.5^FS"))) << impresso.toStdString();

    db::Query linha(db());
    linha.setSql(QStringLiteral(
        "SELECT NUMERO_CAIXA, PESO, TARA_TOTAL, QUANTIDADE, DATA_PRODUCAO, DATA_IMPRESSA, DATA_VALIDADE, "
        "ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, NOME_TERMINAL, ESPECIE_MOVIMENTO "
        "FROM NORIX_PCP.LOTE_ENTRADA"));
    linha.open();
    ASSERT_EQ(linha.recordCount(), 1);
    EXPECT_EQ(linha.asString(QStringLiteral("NUMERO_CAIXA")), numero);
    EXPECT_DOUBLE_EQ(linha.asFloat(QStringLiteral("PESO")), 12.5);
    EXPECT_EQ(linha.asInteger(QStringLiteral("QUANTIDADE")), 6);
    EXPECT_EQ(linha.asDateTime(QStringLiteral("DATA_PRODUCAO")), hoje_);
    EXPECT_EQ(linha.asDateTime(QStringLiteral("DATA_IMPRESSA")), hoje_);
    EXPECT_EQ(linha.asDateTime(QStringLiteral("DATA_VALIDADE")), hoje_.addDays(30));
    EXPECT_EQ(linha.asInteger(QStringLiteral("ID_TABELA_PCP")), 500);
    EXPECT_EQ(linha.asInteger(QStringLiteral("ID_ITEM_TABELA_PCP")), 600);
    EXPECT_EQ(linha.asInteger(QStringLiteral("ID_LINHA_PRODUCAO")), kDesossa);
    EXPECT_EQ(linha.asString(QStringLiteral("NOME_TERMINAL")), kTerminal);
    EXPECT_EQ(linha.asString(QStringLiteral("ESPECIE_MOVIMENTO")), QStringLiteral("PRD"));
    EXPECT_FALSE(form_->estado.validou);
}

// Esc with boxes still queued: the station closes once its label worker finished them, without a
// message; every box has its label and its confirmation row, and the journal is left empty.
TEST_P(StationPrintTest, EscWithQueuedBoxesFinishesThemBeforeClosing) {
    caixaConfirmada();
    const QString primeiro = form_->ImprimeEtiqueta(1, QString(), false);
    const QString segundo = form_->ImprimeEtiqueta(1, QString(), false);
    ASSERT_NE(primeiro, segundo);
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    form_.reset();
    ASSERT_TRUE(printer_.waitForJobs(2));
    const auto numeros = [&](const QString& sql) {
        db::Query q(db());
        q.setSql(sql);
        q.open();
        QStringList lista;
        for (q.first(); !q.eof(); q.next())
            lista << q.value(q.recNo(), 0).toString();
        return lista;
    };
    const QStringList caixas{primeiro, segundo};
    EXPECT_EQ(
        numeros(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA")),
        caixas);
    EXPECT_EQ(numeros(QStringLiteral(
                  "SELECT NUMERO_CAIXA FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO ORDER BY ID_LOTE_ENTRADA")),
              caixas);
    EXPECT_TRUE(labels::DiarioEtiquetas(labels::DiarioEtiquetas::PastaPadrao()).Pendentes().isEmpty());
}

TEST_P(StationPrintTest, EmptyProductFieldStartsNoJob) {
    caixaConfirmada();
    form_->Edit2->clear();
    const qint64 antes = proximoNumero();
    EXPECT_EQ(form_->ImprimeEtiqueta(1, QString(), false), QString());
    EXPECT_FALSE(form_->v_gera_etiqueta);
    EXPECT_EQ(proximoNumero(), antes + 1);
}

TEST_P(StationPrintTest, SeriesKeepsItsLabelNumbers) {
    caixaConfirmada();
    form_->estado.replicar = 1;
    const QString primeiro = form_->ImprimeEtiqueta(1, QStringLiteral("000000111"), false);
    const QString segundo = form_->ImprimeEtiqueta(1, QStringLiteral("O'BRIEN"), false);
    EXPECT_EQ(form_->estado.clausula_in, (QStringList{primeiro, segundo}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->v_gera_etiqueta->processoTerminado(); }, 30000));
}

// The internal labels read for a box are linked to the box the confirmation registers.
TEST_P(StationPrintTest, ConfirmedBoxTakesTheInternalLabelsReadForIt) {
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET EXIGE_ETIQUETA_INTERNA = 1"));
    for (int id : {81, 82, 83})
        execute(QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) "
                               "VALUES (%1, '%2')")
                    .arg(id)
                    .arg(QStringLiteral("I%1").arg(id)));
    TF_ImpressaoEtiquetas& f = *form_;
    // The product entered opens the reading of its labels; the test hands the box its labels.
    seam_.expectDialog<station::TF_ImpressaoEtiquetaConferencia>(QDialog::Rejected);
    caixaConfirmavel();
    f.AdrockSpinEdit1->setValue(2);
    f.estado.etiquetaInterna = {{81, 10101, QStringLiteral("I81")}, {83, 10101, QStringLiteral("I83")}};
    f.BitBtn3Click();

    ASSERT_TRUE(f.v_gera_etiqueta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QVariant caixa = valor(QStringLiteral("SELECT MAX(ID_LOTE_ENTRADA) FROM NORIX_PCP.LOTE_ENTRADA"));
    db::Query ligadas(db());
    ligadas.setSql(QStringLiteral(
        "SELECT ID_ETIQUETA_INTERNA FROM NORIX_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA = :c "
        "ORDER BY ID_ETIQUETA_INTERNA"));
    ligadas.setParam(QStringLiteral("c"), caixa);
    ligadas.open();
    QList<int> ids;
    for (ligadas.first(); !ligadas.eof(); ligadas.next())
        ids.append(ligadas.asInteger(QStringLiteral("ID_ETIQUETA_INTERNA")));
    EXPECT_EQ(ids, (QList<int>{81, 83}));
    EXPECT_TRUE(f.estado.etiquetaInterna.isEmpty());  // the next box reads its own
}

// Every box the station registers carries its production day: the server's day, or the day before
// while the server's time is before the start of the production day.
TEST_P(StationPrintTest, EachBoxIsRegisteredOnItsProductionDay) {
    const QDateTime servidor = db().serverTime();
    if (servidor.time() >= QTime(23, 58))
        GTEST_SKIP() << "too close to midnight for a start of day after now";
    const struct {
        QTime inicioDia;
        QDate dia;
    } casos[] = {
        {QTime(23, 59), servidor.date().addDays(-1)},  // before the start of the production day
        {QTime(0, 0), servidor.date()},
    };
    int caixas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.inicioDia.toString().toStdString());
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET HORA_INICIO_DIA = :h"),
                {{QStringLiteral("h"), QDateTime(QDate(2000, 1, 1), c.inicioDia)}});
        // The station reads its parameters when it opens.
        form_.reset();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        caixaConfirmavel();
        form_->AdrockSpinEdit1->setValue(1);
        form_->BitBtn3Click();
        ASSERT_TRUE(form_->v_gera_etiqueta);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form_->v_gera_etiqueta->processoTerminado(); }, 30000));
        ASSERT_TRUE(printer_.waitForJobs(++caixas));
        const QVariant dia =
            valor(QStringLiteral("SELECT DATA_PRODUCAO FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = "
                                 "(SELECT MAX(ID_LOTE_ENTRADA) FROM NORIX_PCP.LOTE_ENTRADA)"));
        ASSERT_FALSE(dia.isNull()) << "the box has its production day";
        EXPECT_EQ(dia.toDateTime().date(), c.dia);
    }
}

// The order the operator chooses holds for the boxes that follow: each one is registered on that
// order and its own item, not on the order the search would pick.
TEST_P(StationPrintTest, BoxesAreRegisteredOnTheOrderTheOperatorChose) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7"));
    ordem(501, kDesossa, 2, QVariant());
    item(601, 501, 1, 1, 100000);
    execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0"));
    TF_ImpressaoEtiquetas& f = *form_;
    f.Edit2->setEnabled(true);  // production started
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_EQ(f.estado.vIdTabelaPcP(), 500);
    ASSERT_EQ(f.cmbPrioridadeOP->count(), 2);
    f.cmbPrioridadeOP->setCurrentIndex(1);
    emit f.cmbPrioridadeOP->activated(1);
    ASSERT_EQ(f.cmbPrioridadeOP->currentText(), QStringLiteral("501 - OP 501"));

    for (int caixa = 1; caixa <= 2; ++caixa) {
        SCOPED_TRACE(caixa);
        f.lblPesoLiq->setText(QStringLiteral("12.500"));  // the scale's settled net weight
        f.HabilitaConfirmacao(true);
        f.BitBtn3Click();
        ASSERT_TRUE(f.v_gera_etiqueta);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
        ASSERT_TRUE(printer_.waitForJobs(caixa));
    }
    db::Query caixas(db());
    caixas.setSql(QStringLiteral(
        "SELECT ID_TABELA_PCP, ID_ITEM_TABELA_PCP FROM NORIX_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"));
    caixas.open();
    ASSERT_EQ(caixas.recordCount(), 2);
    for (caixas.first(); !caixas.eof(); caixas.next()) {
        EXPECT_EQ(caixas.asInteger(QStringLiteral("ID_TABELA_PCP")), 501);
        EXPECT_EQ(caixas.asInteger(QStringLiteral("ID_ITEM_TABELA_PCP")), 601);
    }
}

// The server drops the screen's connection and refuses new ones for a while: the station shows it
// is without its database and tries again by itself; once the server takes connections again the
// banner goes, and a box that another process of this terminal left in the journal meanwhile is
// shown to the operator without a restart.
TEST_P(StationPrintTest, AConnectionLostUnderTheScreenIsShownAndRecoveredByItself) {
    if (isSqlite())
        GTEST_SKIP() << "an embedded database has no server to lose";
    for (const char* driver :
         {"Unable to free statement", "no connection to the server", "server closed",
          "terminating connection", "database not open", "not currently accepting", "query not read again"})
        expectMessage(QString::fromUtf8(driver));
    ASSERT_NE(form_->lblConexao, nullptr);
    EXPECT_TRUE(form_->lblConexao->isHidden());
    auto admin = db::Database::connect(TestDatabaseFactory::postgresAdmin(QStringLiteral("postgres")));
    const QString banco = db().settings().database;
    const auto aceitaConexoes = [&](bool aceita) {
        admin->executeScript(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                                 .arg(banco, aceita ? QStringLiteral("true") : QStringLiteral("false")));
    };
    aceitaConexoes(false);
    admin->scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                 "WHERE datname = :banco AND pid <> pg_backend_pid()"),
                  {{QStringLiteral("banco"), banco}});

    // The server ends the backends in its own time: the screen's is gone once none is listed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return admin
                       ->scalar(
                           QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = :banco"),
                           {{QStringLiteral("banco"), banco}})
                       .toInt() == 0;
        },
        10000));
    seam_.advance(station::VigiaConexao::kIntervaloVerificacaoMs);
    EXPECT_FALSE(form_->lblConexao->isHidden()) << "the loss is shown";
    EXPECT_EQ(form_->lblConexao->text(),
              QStringLiteral("Sem conexão com o banco de dados. Tentando reconectar..."));
    seam_.advance(30000);  // tried again meanwhile, still refused
    EXPECT_FALSE(form_->lblConexao->isHidden());

    // A box queued by a process of this terminal that ended before registering it.
    labels::DiarioEtiquetas diario(labels::DiarioEtiquetas::PastaPadrao());
    ASSERT_TRUE(diario.Prepara());
    labels::EntradaDiario deixada;
    deixada.chave = labels::DiarioEtiquetas::NovaChave();
    deixada.banco = labels::IdentidadeBanco(db().settings());
    deixada.criada = QDateTime::currentDateTime();
    deixada.etiqueta.geraLoteEntrada = true;  // a box of its own, not a copy
    deixada.etiqueta.codigoProduto = QStringLiteral("10101");
    deixada.etiqueta.pesoLiquido = 12.5;
    ASSERT_TRUE(diario.Grava(deixada));

    aceitaConexoes(true);
    seam_.expectDialog<labels::TF_CaixasPendentes>([](labels::TF_CaixasPendentes& d) {
        ASSERT_EQ(d.Grade->rowCount(), 1);
        EXPECT_EQ(d.Grade->item(0, 4)->text(),
                  labels::TF_CaixasPendentes::Situacao(labels::SituacaoPendencia::NaoRegistrada));
        d.btnPesarNovamente->click();
    });
    seam_.advance(station::VigiaConexao::kEsperaMaximaMs);
    EXPECT_TRUE(form_->lblConexao->isHidden()) << "the banner goes once connected again";
    EXPECT_TRUE(diario.Pendentes(deixada.banco).isEmpty()) << "the operator saw the box";
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

NORIX_INSTANTIATE_BACKENDS(StationPrintTest);

// The demo plant's deboning station: a box of product 10101 under today's order, weighed at
// 20.35 kg, printed by the station's worker with the demo's box layout.
class DemoStationPrintTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        suite::DemoOptions opcoes;
        opcoes.password = QStringLiteral("demo-senha");
        opcoes.terminal = QStringLiteral("BALANCA01");
        opcoes.userPrefix = QStringLiteral("print_");
        ASSERT_TRUE(suite::createDemoPlant(db(), opcoes).created);
        const QString pasta = temporaryFolder();
        qputenv("NORIX_TERMINAL_SETTINGS", (pasta + QStringLiteral("/terminal.ini")).toLocal8Bit());
        QSettings(pasta + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
            .setValue(printing::kTcpStatusTimeout, 2000);
        ambiente_.pastaTemporaria = pasta;
        ambiente_.pastaDiario = pasta + QStringLiteral("/diario");
    }

    labels::AmbienteTrabalho ambiente_;
    tools::PrinterCapture printer_;
    ScriptedSeam seam_;
};

TEST_P(DemoStationPrintTest, ABoxOfTheDemoPlantPrintsItsLabel) {
    // The station's context as the login builds it for the demo operator, on the deboning line
    // (plant code 001).
    suite::grantSessionUserTheRightsOf(db(), QStringLiteral("print_OPERADOR1"));
    QObject dono;
    login::DadosLogin login(&dono);
    ASSERT_TRUE(login.abre(1, db().currentUser()));
    ASSERT_TRUE(login.naLinha(1));
    const std::unique_ptr<station::StationContext> linha = login.contexto(QStringLiteral("BALANCA01"));
    station::StationContext& contexto = *linha;
    contexto.portaImpressora = printer_.address();
    station::StationState estado;
    estado.Operacao = QStringLiteral("PR");
    estado.Origem = station::OrigemDoTipo(contexto.tipoProcesso()).origem;
    estado.nomeTerminal = QStringLiteral("BALANCA01");
    estado.vEmpresaEtiqueta = contexto.linha(QStringLiteral("CODIGO_FABRICA")).toString();
    estado.Peso_Gravar = 20.35;
    estado.p_tara = 0.8;
    estado.p_quantidade = 1;
    estado.p_data = db().serverTime().date();
    estado.DataDiaProducao = estado.p_data;
    station::ParametrosEstacao parametros(&dono);
    ASSERT_TRUE(parametros.abre(contexto.empresa(), estado));
    estado.tipo_movimento = parametros.valor(QStringLiteral("PRODUCAO")).toDouble();

    // The demo company's production lot, the one its order items carry.
    estado.parametro_lote = QStringLiteral("1");
    // The product's details as product entry reads them, under today's order 1001 and its item.
    const qint64 item =
        db().scalar(QStringLiteral("SELECT I.ID_ITEM_TABELA_PCP FROM NORIX_PCP.ITEM_TABELA_PCP I "
                                   "JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = "
                                   "I.SEQUENCIAL_PRODUTO WHERE I.ID_TABELA_PCP = 1001 AND "
                                   "P.CODIGO_PRODUTO = 10101"))
            .toLongLong();
    station::EntradaProduto entrada(contexto, estado, parametros, &dono);
    entrada.AbreDetalhes(1001, item, QStringLiteral("10101"), estado.Origem);
    ASSERT_EQ(entrada.Q_DetalhesProduto->recordCount(), 1);
    station::TelaEtiqueta tela;
    tela.produto = QStringLiteral("10101");
    tela.detalhesProduto = entrada.Q_DetalhesProduto;
    tela.lote = QStringLiteral("1");

    station::ImpressaoEtiqueta impressao(contexto, estado, parametros, &dono);
    const std::optional<labels::TEtiqueta> etiqueta = impressao.PreparaEtiqueta(1, QString(), false, tela);
    ASSERT_TRUE(etiqueta);
    labels::ExecutorEtiquetas worker(db().workerSession(), ambiente_);
    const auto job = worker.Envia(*etiqueta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return job->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QString numero = etiqueta->numeroCaixa;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{9}001$")).match(numero).hasMatch())
        << numero.toStdString();
    const QString impresso = QString::fromUtf8(printer_.jobs().value(0));
    EXPECT_EQ(impresso.toStdString(),
              QStringLiteral("^XA^CI28\n"
                             "^FO40,30^A0N,36,36^FDPERNIL SUÍNO SEM OSSO RESFRIADO CX 20KG^FS\n"
                             "^FO40,80^A0N,30,30^FDProduto: 10101^FS\n"
                             "^FO40,120^A0N,30,30^FDPeso liquido: 20.35 kg^FS\n"
                             "^FO40,170^BY2^BCN,90,Y,N,N^FD%1^FS\n"
                             "^FO40,300^A0N,36,36^FD^FS\n"  // no second-copy mark
                             "^XZ\n\r\n")
                  .arg(numero)
                  .toStdString());
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA WHERE PESO = 20.35"))
            .toString(),
        numero);
}

NORIX_INSTANTIATE_BACKENDS(DemoStationPrintTest);

}  // namespace
}  // namespace norix::test
