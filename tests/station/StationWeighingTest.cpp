#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "DireitosTerminal.h"
#include "OperadorEstacao.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_RotinasBanco.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <vector>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

// The real station form on a deboning line, its Toledo scale on a pseudo-terminal mapped as COM3,
// an order in production for the product, and the operator's product already entered.
class StationWeighingTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        ambiente_.mapAllComToNothing();
        ambiente_.mapCom(3, pty_.path());
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) VALUES "
                           "(1, 'TOLEDO', 'M')"));
        balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"), QString(), 0, 1);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.PARAMETRO_BALANCA_ITEM SET ID_BALANCA = 1, BITS_DADOS = 8, BITS_PARADA = 1, "
            "BITS_SEGUNDOS = 9600, PARIDADE = 'NENHUM', CONTROLE_FLUXO = 'NENHUM', INICIO_STRING = 2, "
            "FIM_STRING = 3, CARACTER_ESTAB = 'E', CARACTER_ZERADA = 'O', NUMERO_DECIMAIS = 3"));
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7"));
        ordem(1, kDesossa, 1, 0);
        item(1, 1, 1, 1);
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // Opens the station, starts production and enters the product through the product box.
    // "Pesagem Automática" follows the plant's setting for the line's kind, as product entry sets it.
    TF_ImpressaoEtiquetas& emProducao(bool automatica) {
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET IMPRESSAO_AUTOMATICA_PRODUCAO = %1")
                    .arg(automatica ? 1 : 0));
        execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0)"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20"));
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        TF_ImpressaoEtiquetas& f = *form_;
        f.CheckBox2->setChecked(automatica);
        f.B_ProducaoClick();
        EXPECT_TRUE(f.estado.pesagemAtiva);
        EXPECT_FALSE(f.BitBtn3->isEnabled());
        entraProduto(f, QStringLiteral("10101"));
        EXPECT_TRUE(f.estado.produtoAberto()) << seam_.messages().join(u'\n').toStdString();
        EXPECT_EQ(f.estado.vIdTabelaPcP(), 1);
        EXPECT_EQ(f.CheckBox2->isChecked(), automatica);
        // The boxes go to a lot the operator chose for the moment, so the lot read again after each
        // box stays that one (the lot search has tests of its own).
        f.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
        f.Label22->setText(QString::number(loteFixture(u'P', QStringLiteral("PR"))));
        return f;
    }
    // Sends frames, then a moving marker weight, and waits until the marker is shown: every frame
    // before it has been read.
    void envia(const QList<QByteArray>& frames, int marcador) {
        for (const QByteArray& f : frames)
            pty_.write(f);
        pty_.write(toledo('O', marcador));
        const QString esperado = QString::number(marcador / 1000.0, 'f', 3);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form_->lblPesoBruto->text() == esperado; }, 10000))
            << form_->lblPesoBruto->text().toStdString();
    }

    // The boxes handed to the label worker so far: each is one job of the station's.
    int entregues() {
        const auto& atual = form_->v_gera_etiqueta;
        if (atual && (jobs_.empty() || jobs_.back() != atual))
            jobs_.push_back(atual);
        return int(jobs_.size());
    }
    // Waits for the station's label jobs, whose messages come inside the test.
    void aguardaJobs() {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !form_->v_gera_etiqueta || form_->v_gera_etiqueta->processoTerminado(); }, 30000));
        seam_.verify();
    }

    ScriptedSeam seam_{ScriptedSeam::Time::Real};
    DeviceEnvironment ambiente_;
    TestPty pty_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
    std::vector<std::shared_ptr<labels::EstadoTrabalho>> jobs_;
};

// The quantity dialog as its part will show it, recording what it is given.
class DialogoGravado : public station::DialogoQuantidadeEtiquetas {
public:
    explicit DialogoGravado(TF_ImpressaoEtiquetas& f) : f_(f) {}
    void Mostra(const station::PesosReplicados& pesos) override {
        ++aberturas;
        liquido = pesos.liquido;
        liquidoEstado = f_.estado.pesagem.peso_liq_repl();
        pesagemAtiva = f_.estado.pesagemAtiva;
    }
    TF_ImpressaoEtiquetas& f_;
    int aberturas = 0;
    double liquido = -1;
    double liquidoEstado = -1;
    bool pesagemAtiva = true;
};

// Automatic weighing: each settled box is registered once; a box left on the scale is not
// registered again, and garbage between frames registers nothing.
TEST_P(StationWeighingTest, AutomaticWeighingRegistersEachBoxOnce) {
    TF_ImpressaoEtiquetas& f = emProducao(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 5000));
    f.Timer1Timer();
    EXPECT_TRUE(f.StatusBalanca->property("aceso").toBool());

    const QByteArray caixa = toledo('E', 12345);
    envia({toledo('O', 5000), caixa, caixa, caixa}, 12001);
    EXPECT_EQ(entregues(), 1);
    envia({caixa, caixa, caixa, caixa}, 12002);
    EXPECT_EQ(entregues(), 1) << "the same box left on the scale";
    envia({toledo('E', 0), "\x02garbage\x03", toledo('O', 8000), "\x02\x03", "E 123"}, 12003);
    EXPECT_EQ(entregues(), 1);
    envia({toledo('E', 0), toledo('E', 9870), toledo('E', 9870), toledo('E', 9870)}, 9001);
    EXPECT_EQ(entregues(), 2);
    aguardaJobs();
    EXPECT_EQ(caixasRegistradas(), 2);
    // The job that ends a box closes its cycle, with the times it reached.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.lblCicloPesagem->text().isEmpty(); }, 5000));
}

// The operator's confirmation refuses what must not be registered, with the station's message.
TEST_P(StationWeighingTest, ConfirmationRefusals) {
    TF_ImpressaoEtiquetas& f = emProducao(false);
    const QDate hoje = QDate::currentDate();
    // A date out of the window only warns: the box is not printed, but the confirmation goes on to
    // its end; the other refusals stop it there.
    const struct {
        const char* caso;
        double idOrdem;
        int diasLimite;
        int diasAtras;
        const char* liquido;
        QString mensagem;
    } casos[] = {
        {"no order", -1, 7, 0, "5.000",
         QStringLiteral(
             "Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada pelo controle de "
             "Produção")},
        {"negative net", 1, 7, 0, "-0.500",
         QStringLiteral("Peso Líquido inválido!\rVerifique o peso para não ser negativo")},
        {"days limit not set", 1, 0, 0, "5.000",
         QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de "
                        "produção, aba Pesagem Desossa")},
        {"date out of the window", 1, 7, 10, "5.000",
         QStringLiteral(
             "Data de Impressão não permitida! \r\nSão válidas apenas datas entre %1 e %2 conforme "
             "limite de 7 dias configurado nos parametros de produção, aba Pesagem Desossa!")
             .arg(hoje.addDays(-7).toString(QStringLiteral("dd/MM/yyyy")),
                  hoje.addDays(7).toString(QStringLiteral("dd/MM/yyyy")))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = :d"),
                {{QStringLiteral("d"), c.diasLimite}});
        f.estado.defineOrdem(c.idOrdem, QStringLiteral("1"));
        f.AdrockDateTimeEdit1->setDate(hoje.addDays(-c.diasAtras));
        f.lblPesoLiq->setText(QLatin1String(c.liquido));
        f.HabilitaConfirmacao(true);
        seam_.expectMessage(c.mensagem);
        f.BitBtn3Click();
        EXPECT_EQ(entregues(), 0);
        EXPECT_TRUE(f.estado.pesagemAtiva) << "the station stays in production";
        EXPECT_TRUE(f.estado.confirmacao.vContinuar()) << "the closing steps ran";
    }
}

// The piece field entered without a product sends the operator to the product box first.
TEST_P(StationWeighingTest, PieceFieldAsksForTheProductFirst) {
    TF_ImpressaoEtiquetas& f = emProducao(false);
    f.AdrockSpinEdit1->setEnabled(true);
    {
        const QSignalBlocker semAlteracao(f.Edit2);
        f.Edit2->clear();
    }
    QApplication::setActiveWindow(&f);
    seam_.expectMessage(QStringLiteral("Operação não permitida!\rInforme o produto que será produzido."));
    f.AdrockSpinEdit1->setFocus();
    seam_.verify();
}

// A product that needs internal labels or slaughter lots is refused without them, and nothing is
// handed to printing.
TEST_P(StationWeighingTest, BoxWithoutItsInternalLabelsOrLotsIsRefused) {
    TF_ImpressaoEtiquetas& f = emProducao(false);
    const struct {
        const char* caso;
        const char* coluna;
        bool painelLote;
        QString mensagem;
    } casos[] = {
        {"internal labels", "EXIGE_ETIQUETA_INTERNA", false,
         QStringLiteral("É necessário informar as etiquetas Internas <F3>")},
        {"slaughter lots, none typed", "LOTE_ABATE_ETIQUETA", true,
         QStringLiteral("É necessário confirmar os Lotes <F3>")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        execute(QStringLiteral(
            "UPDATE NORIX_VEN.PRODUTO SET EXIGE_ETIQUETA_INTERNA = 0, LOTE_ABATE_ETIQUETA = 0"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET %1 = 1").arg(QLatin1String(c.coluna)));
        f.pnlLoteAbate->setVisible(c.painelLote);
        f.lblPesoLiq->setText(QStringLiteral("5.000"));
        f.HabilitaConfirmacao(true);
        seam_.expectMessage(c.mensagem);
        f.BitBtn3Click();
        seam_.verify();
        EXPECT_EQ(entregues(), 0);
        EXPECT_FALSE(f.estado.validou);
        EXPECT_TRUE(f.estado.pesagemAtiva) << "the station stays in production";
    }
}

// A standard-weight box runs the order-closing check the weighed boxes run: an item whose quantity
// is produced is concluded.
TEST_P(StationWeighingTest, StandardWeightBoxConcludesTheProducedItem) {
    execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = 1"));
    TF_ImpressaoEtiquetas& f = emProducao(false);
    f.estado.generica = 0;           // a scheduled order, as the order search leaves it
    module::InsereClausulaIn(9, 1);  // the order list holds the order, as the order search leaves it
    etiqueta(900, 1, 1, 1, 5.0, QStringLiteral("OUTRA"));  // another terminal produced the item's quantity
    // The screen concludes the item right after handing the box over, while the label job checks
    // it: without a piece count the job refuses the box the same way whichever comes first.
    f.AdrockSpinEdit1->setValue(0);
    f.CheckBox5->setEnabled(true);
    f.CheckBox5->click();
    ASSERT_TRUE(f.CheckBox5->isChecked());
    f.ndtPesoPadrao->setValue(5.0);
    f.ndtPesoPadraoExit();
    ASSERT_TRUE(f.BitBtn3->isEnabled());
    f.BitBtn3Click();
    EXPECT_EQ(entregues(), 1);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT SITUACAO FROM NORIX_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 1"))
            .toString(),
        QStringLiteral("C"));
    seam_.expectMessage(QStringLiteral("Informe a Quantidade de Peças!"));
    aguardaJobs();
    EXPECT_EQ(caixasRegistradas(), 0);
}

// Weight on demand: the button asks the scale for a weight and registers nothing; the answer
// registers the box; an answer nobody asked for registers nothing.
TEST_P(StationWeighingTest, WeightOnDemandRegistersTheAnswer) {
    execute(QStringLiteral("UPDATE NORIX_PCP.BALANCA SET ROTINA = 'G'"));
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.PARAMETRO_BALANCA_ITEM SET PROTOCOLO_CAPTURA_PESO = 1, COMANDO_LEITURA_BALANCA = "
        "5, "
        "POSICOES_ESTAB = 2, POSICOES_PESO = 4, TAMANHO_STRING = 8, UTILIZA_ESTABILIZACAO_BALANCA = 1"));
    TF_ImpressaoEtiquetas& f = emProducao(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 5000));
    const QByteArray resposta(
        "\x02"
        "E   12.345 kg\x03");

    pty_.write(resposta);  // unasked
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.lblPesoBruto->text() == u"12.345"; }, 10000));
    EXPECT_EQ(entregues(), 0);

    f.HabilitaConfirmacao(true);
    f.BitBtn3Click();
    EXPECT_EQ(entregues(), 0);
    EXPECT_TRUE(f.estado.confirmacao.pedidoPesoPendente());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pty_.readAvailable().contains('\x05'); }, 10000));
    pty_.write(resposta);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entregues() == 1; }, 10000));
    EXPECT_FALSE(f.estado.confirmacao.pedidoPesoPendente());
    EXPECT_TRUE(f.TimerEtiquetaLida->isActive()) << "the pause after the answer runs on a timer";
    aguardaJobs();
    EXPECT_EQ(caixasRegistradas(), 1);
}

// "Múltiplas Etiquetas": the quantity dialog prints instead of a single label, with the weights
// shown, and the mode is switched off afterwards.
TEST_P(StationWeighingTest, MultipleLabelsGoThroughTheQuantityDialog) {
    TF_ImpressaoEtiquetas& f = emProducao(false);
    f.LigaConfirmacao();
    auto parte = std::make_unique<DialogoGravado>(f);
    DialogoGravado& dialogo = *parte;
    f.confirmacao->usaDialogoQuantidade(std::move(parte));
    f.CheckBox1->setChecked(true);
    f.lblPesoLiq->setText(QStringLiteral("7.250"));
    f.HabilitaConfirmacao(true);
    f.BitBtn3Click();
    EXPECT_EQ(dialogo.aberturas, 1);
    EXPECT_DOUBLE_EQ(dialogo.liquido, 7.25);
    EXPECT_DOUBLE_EQ(dialogo.liquidoEstado, 7.25);
    EXPECT_FALSE(dialogo.pesagemAtiva) << "no weighing while the dialog is open";
    EXPECT_EQ(entregues(), 0);
    EXPECT_FALSE(f.CheckBox1->isChecked());
    EXPECT_EQ(f.estado.pesagem.peso_liq_repl(), 0);
    EXPECT_TRUE(f.estado.pesagemAtiva);
}

// The simulation file: read every tick while the scale switch is on, deleted once read; three
// settled readings register the box. A file others may write is not read, and the screen says so.
TEST_P(StationWeighingTest, SimulationFileFeedsWeightsOnlyWhenSafe) {
    const QString arquivo = ambiente_.folder() + QStringLiteral("/peso.txt");
    // Plant IT lets this machine use a simulation file; the station reads its rights as the login does.
    db().execute(QStringLiteral("INSERT INTO NORIX_PCP.DIREITOS_TERMINAL (MAQUINA, PERMITE_ARQUIVO_BALANCA) "
                                "VALUES (:m, 1)"),
                 {{QStringLiteral("m"), settings::terminalMachineName()}});
    module::CarregaDireitosTerminal();
    contexto_->arquivo_balanca = arquivo;
    TF_ImpressaoEtiquetas& f = emProducao(true);
    f.b_Liga->setChecked(true);
    auto le = [&](const QByteArray& linha) {
        QFile file(arquivo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(linha + "\n");
        file.close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(arquivo); }, 10000)) << "the file was read";
    };
    le("   000000");
    for (int i = 0; i < 3; ++i)
        le("   001250");
    EXPECT_TRUE(QTest::qWaitFor([&] { return entregues() == 1; }, 10000));
    EXPECT_DOUBLE_EQ(f.estado.Peso_Gravar, 12.5);
    EXPECT_TRUE(f.lblArquivoBalanca->text().contains(arquivo));

    QFile file(arquivo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("   003000\n");
    file.close();
    QFile::setPermissions(arquivo,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return f.lblArquivoBalanca->text().contains(u"outros usuários"); }, 10000));
    EXPECT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(entregues(), 1);
    aguardaJobs();
    EXPECT_EQ(caixasRegistradas(), 1);
}

// A network scale: what arrives at once is read as its newest frame only, so settling frames that
// queued up behind it are never taken for the load on the scale now.
TEST_P(StationWeighingTest, NetworkScaleReadsTheNewestFrame) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    execute(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_BALANCA_ITEM"));
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA) "
                       "VALUES (2, 'GENÉRICA', 'G')"));
    balanca(13, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), servidor.serverPort(), 1);
    // Positions count from the character after STX; a frame is the 13 characters that follow it.
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.PARAMETRO_BALANCA_ITEM SET ID_BALANCA = 2, INICIO_STRING = 2, FIM_STRING = 3, "
        "TAMANHO_BUFFER = 13, POSICOES_ESTAB = 1, CARACTER_ESTAB = 'E', POSICOES_PESO = 3, "
        "TAMANHO_STRING = 8, NUMERO_DECIMAIS = 3, UTILIZA_ESTABILIZACAO_BALANCA = 1"));
    TF_ImpressaoEtiquetas& f = emProducao(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 10000));
    QTcpSocket* balanca = servidor.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ssClientBalanca && f.ssClientBalanca->active(); }, 10000));

    auto quadro = [](char marcador, double kg) {
        return QByteArray("\x02") + marcador + ' ' + QByteArray::number(kg, 'f', 3).rightJustified(8, ' ') +
               " kg\x03";
    };
    auto envia = [&](const QByteArray& dados, const QString& mostrado) {
        balanca->write(dados);
        balanca->flush();
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.lblPesoBruto->text() == mostrado; }, 10000))
            << f.lblPesoBruto->text().toStdString();
    };
    envia(quadro('E', 3) + quadro('O', 7) + quadro('O', 11) + quadro('O', 12.345), QStringLiteral("12.345"));
    EXPECT_EQ(entregues(), 0) << "only moving frames after the stable one";
    envia(quadro('O', 12.3) + quadro('E', 12.345), QStringLiteral("12.345"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return entregues() == 1; }, 10000));
    EXPECT_DOUBLE_EQ(f.estado.Peso_Gravar, 12.345);
    aguardaJobs();
    EXPECT_EQ(caixasRegistradas(), 1);
}

NORIX_INSTANTIATE_BACKENDS(StationWeighingTest);

}  // namespace
}  // namespace norix::test
