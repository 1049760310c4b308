#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "GradeBlocos.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ControleParadaProducao.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_LeituraPreEtiqueta.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;
using stops::TF_ControleParadaProducao;

constexpr qint64 kOrdem = 500;
constexpr qint64 kCategoria = 1;
constexpr qint64 kMotivo = 11;

// The real station on a deboning line of a plant that controls its stops: one scale, the order
// 500 of the line with an item of product 10101, and one stop category with one motive.
class StationKeysTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        // The stop control knows the terminal by the terminal's own settings.
        const QString ini = temporaryFolder() + QStringLiteral("/terminal.ini");
        settingsBefore_ = qgetenv("NORIX_TERMINAL_SETTINGS");
        QSettings configuracao(ini, QSettings::IniFormat);
        configuracao.setValue(QStringLiteral("terminal/name"), kTerminal);
        // F1 opens the scale: a pseudo-terminal stands for it.
        configuracao.setValue(QStringLiteral("serialPorts/COM3"), balanca_.path());
        configuracao.sync();
        qputenv("NORIX_TERMINAL_SETTINGS", ini.toUtf8());

        balanca(11, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"), QString(), 0, 1);
        ordem(kOrdem, kDesossa, 1, 0);
        item(1, kOrdem, 1, 1);
        execute(
            QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_CONTROLE_PARADAS = 1, "
                           "TEMPO_OCIOSO_CTRL_PARADAS = 10"));
        execute(QStringLiteral(
            "INSERT INTO NORIX_PCP.CATEGORIA_PARADA (ID_CATEGORIA_PARADA, DESCRICAO) VALUES (1, 'LIMPEZA')"));
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.CATEGORIA_PARADA_MOTIVO (ID_CATEGORIA_PARADA_MOTIVO, "
                           "ID_CATEGORIA_PARADA, DESCRICAO) VALUES (11, 1, 'LIMPEZA DA LINHA')"));
        naLinha(kDesossa);
    }
    void TearDown() override {
        form_.reset();
        qputenv("NORIX_TERMINAL_SETTINGS", settingsBefore_);
        StationCoreFixture::TearDown();
    }

    // The login's hand-over, then the station shown.
    TF_ImpressaoEtiquetas& abre() {
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        return *form_;
    }
    // The operator presses a key: it goes to the control with the focus, or to the form. True
    // when something took it.
    bool tecla(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != form_.get())
            alvo = form_.get();
        QKeyEvent evento(QEvent::KeyPress, key, mods);
        return QApplication::sendEvent(alvo, &evento);
    }
    int paradas() {
        return valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).toInt();
    }
    // The order of the product becomes the station's current order.
    void escolheProduto() {
        form_->estado.codigo_produto_new = QStringLiteral("10101");
        form_->Edit2->setText(QStringLiteral("10101"));
        form_->LocalizaOrdemProducao(QStringLiteral("10101"));
    }

    ScriptedSeam seam_;
    TestPty balanca_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;

private:
    QByteArray settingsBefore_;
};

// Each key clicks its button; a disabled button does nothing, and the rows that ask for an
// enabled button leave the key alone.
TEST_P(StationKeysTest, KeysClickTheirButtons) {
    TF_ImpressaoEtiquetas& form = abre();
    // The pallet panel as an item that builds pallets shows it, with a previous pallet to reopen.
    QPushButton* reabrir = form.b_reabrirpallet;
    form.PnlPallet->show();
    reabrir->show();
    form.pnlParar->setVisible(false);  // F12 has its own test

    const struct {
        const char* caso;
        int key;
        Qt::KeyboardModifiers mods;
        QPushButton* botao;
        bool habilitado;
        bool clicado;
    } casos[] = {
        {"F1", Qt::Key_F1, Qt::NoModifier, form.B_Producao, true, true},
        {"F5", Qt::Key_F5, Qt::NoModifier, form.BitBtn3, true, true},
        {"F8", Qt::Key_F8, Qt::NoModifier, form.B_UltimaEtiqueta, true, true},
        {"F9", Qt::Key_F9, Qt::NoModifier, form.btnLerPreEtiqueta, true, true},
        {"Alt+F9", Qt::Key_F9, Qt::AltModifier, form.B_Lote, true, true},
        {"F10", Qt::Key_F10, Qt::NoModifier, form.B_SegundaVia, true, true},
        {"F10, disabled", Qt::Key_F10, Qt::NoModifier, form.B_SegundaVia, false, false},
        {"F11", Qt::Key_F11, Qt::NoModifier, form.B_Estorno, true, true},
        {"F11, disabled", Qt::Key_F11, Qt::NoModifier, form.B_Estorno, false, false},
        {"Alt+F11", Qt::Key_F11, Qt::AltModifier, form.b_EstornaUltimaEtiqueta, true, true},
        {"Alt+F11, disabled", Qt::Key_F11, Qt::AltModifier, form.b_EstornaUltimaEtiqueta, false, false},
        {"Alt+F6", Qt::Key_F6, Qt::AltModifier, form.B_Tara, true, true},
        {"Alt+F6, disabled", Qt::Key_F6, Qt::AltModifier, form.B_Tara, false, false},
        {"Shift+Alt+F6", Qt::Key_F6, Qt::ShiftModifier | Qt::AltModifier, form.B_Tara, true, false},
        {"F6 with the pallet's reopen button", Qt::Key_F6, Qt::NoModifier, reabrir, true, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        for (QPushButton* b : {form.B_Estorno, form.b_EstornaUltimaEtiqueta})
            b->setEnabled(false);
        caso.botao->setEnabled(caso.habilitado);
        int cliques = 0;
        const auto ligacao = QObject::connect(caso.botao, &QPushButton::clicked, [&] { ++cliques; });
        // The reversals' own handlers run too: without reversal rights configured F11 says so,
        // Alt+F11 asks first (answered "No").
        if (caso.clicado && caso.botao == form.B_Estorno)
            seam_.expectMessage(station::EstornoEtiqueta::kSemDireito);
        if (caso.clicado && caso.botao == form.b_EstornaUltimaEtiqueta)
            seam_.expectQuestion(station::EstornoEtiqueta::kPerguntaUltima, false);
        // F9 reads a pre-label: its dialog while weighing is armed (cancelled), else the warning.
        if (caso.clicado && caso.botao == form.btnLerPreEtiqueta) {
            if (form.estado.pesagemAtiva)
                seam_.expectDialog<station::TF_LeituraPreEtiqueta>(QDialog::Rejected);
            else
                seam_.expectMessage(station::LeituraPreEtiqueta::kPesagemInativa);
        }
        if (caso.botao == form.B_Lote)  // the session's user may not change the lot here
            seam_.expectMessage(QStringLiteral("O usuário \"%1\" não possui permissão para alterar o lote!")
                                    .arg(db().currentUser()));
        EXPECT_TRUE(tecla(caso.key, caso.mods)) << "a function key never reaches the control";
        seam_.verify();
        QObject::disconnect(ligacao);
        EXPECT_EQ(cliques, caso.clicado ? 1 : 0);
        EXPECT_EQ(form.estado.teclaPressionada, caso.key);
    }

    // F6 without the pallet's button, and plain letters, go on to the control.
    reabrir->hide();
    int cliques = 0;
    QObject::connect(reabrir, &QPushButton::clicked, [&] { ++cliques; });
    tecla(Qt::Key_F6);
    EXPECT_EQ(cliques, 0);
}

TEST_P(StationKeysTest, F2FocusesTheProductBoxWhenItCanTakeIt) {
    TF_ImpressaoEtiquetas& form = abre();
    QApplication::setActiveWindow(&form);
    form.Habilita_Desabilita_Botoes(1);
    form.Edit2->setText(QStringLiteral("10101"));  // the piece field is entered with a product
    form.AdrockSpinEdit1->setFocus();
    EXPECT_TRUE(tecla(Qt::Key_F2));
    EXPECT_TRUE(form.Edit2->hasFocus());

    form.Habilita_Desabilita_Botoes(0);
    form.Edit2->setText(QStringLiteral("10101"));
    form.AdrockSpinEdit1->setEnabled(true);
    form.AdrockSpinEdit1->setFocus();
    EXPECT_TRUE(tecla(Qt::Key_F2)) << "swallowed even when it cannot focus";
    EXPECT_FALSE(form.Edit2->hasFocus());
}

// F1 makes the station ready to produce; a product no order makes takes it back to idle, with the
// order search's message: the product box closed and emptied, production and label scanning
// offered again. F1 makes it ready again.
TEST_P(StationKeysTest, ButtonStatesReadyAndIdle) {
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET INFORMAR_QTDE_PECAS = 1"));
    execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_USUARIO_ESTORNO (CODIGO_EMPRESA, USUARIO, "
                           "TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA) VALUES (1, :u, 'U', 'A')"),
            {{QStringLiteral("u"), db().currentUser()}});
    naLinha(kDesossa);
    TF_ImpressaoEtiquetas& form = abre();

    auto pronta = [&] {
        for (QWidget* w :
             std::initializer_list<QWidget*>{form.Edit2, form.SpeedButton1, form.AdrockSpinEdit1,
                                             form.b_EstornaUltimaEtiqueta, form.B_UltimaEtiqueta})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(form.B_Estorno->isEnabled()) << "right U reverses only the last label";
        EXPECT_FALSE(form.B_Producao->isEnabled());
    };
    tecla(Qt::Key_F1);
    pronta();
    EXPECT_FALSE(form.estado.AbortaProcesso);

    seam_.expectDialog<forms::TF_ImpressaoEtiquetasMensagem>([&](forms::TF_ImpressaoEtiquetasMensagem& d) {
        EXPECT_EQ(d.Panel1->text(), station::OrdensProducao::mensagemSemOrdem(QStringLiteral("10102")));
        return d.answer(seam::Ok);
    });
    form.Edit2Enter();
    form.Edit2->setText(QStringLiteral("10102"));
    form.Edit2Exit();
    seam_.verify();
    EXPECT_TRUE(form.Edit2->text().isEmpty());
    EXPECT_TRUE(form.Label5->text().isEmpty());
    for (QWidget* w :
         std::initializer_list<QWidget*>{form.Edit2, form.SpeedButton1, form.AdrockSpinEdit1, form.B_Lote,
                                         form.B_Estorno, form.b_EstornaUltimaEtiqueta, form.B_UltimaEtiqueta})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.B_Producao->isEnabled());
    EXPECT_TRUE(form.edtEtiqueta->isEnabled());
    EXPECT_TRUE(form.estado.AbortaProcesso);

    tecla(Qt::Key_F1);
    pronta();
}

// The date controls: hidden where the line does not allow a change (always shown on "T" lines);
// the product's dates fill the box unless "Fixar" keeps the typed one; a date after today is
// refused and the server's date put back.
TEST_P(StationKeysTest, ProductionDateOnTheForm) {
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, "
        "TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO, PERMITE_ALT_DT_IMPRES_SD_PRD) "
        "VALUES (9, 1, 'TENDAL', 1, 'T', 1, 0, 0)"));
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET PERMITE_ALT_DT_IMPRES_SD_PRD = 1 "
                           "WHERE ID_LINHA_PRODUCAO = :l"),
            {{QStringLiteral("l"), kMiudos}});
    ScriptedSeam& seam = seam_;
    TF_ImpressaoEtiquetas& form = abre();
    form.pnlParar->setVisible(false);
    const QDate hoje = db().serverTime().date();
    const QDate producao = hoje.addDays(-3);
    // The product entered carries its order item's label date.
    execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET DATA_ETIQUETA = :d"),
            {{QStringLiteral("d"), QDateTime(producao, QTime(0, 0))}});
    db::Query& produto = *form.entradaProduto->Q_DetalhesProduto;
    produto.close();
    produto.setSql(
        QStringLiteral("SELECT I.DATA_ETIQUETA, I.DATA_ABATE FROM NORIX_PCP.ITEM_TABELA_PCP I "
                       "WHERE I.ID_ITEM_TABELA_PCP = 1"));
    produto.open();

    const struct {
        int linha;
        bool visiveis;
        QDate data;
    } casos[] = {{kDesossa, false, producao}, {kMiudos, true, producao}, {9, true, hoje}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha);
        naLinha(caso.linha);
        form.estado.pesagemAtiva = true;
        form.AtualizaDataProducao();
        EXPECT_TRUE(form.estado.pesagemAtiva) << "the station set the date, nobody typed it";
        EXPECT_EQ(form.Checkbox_Data->isVisible(), caso.visiveis);
        EXPECT_EQ(form.cbDataFixa->isVisible(), caso.visiveis);
        EXPECT_EQ(form.lblFixar->isVisible(), caso.visiveis);
        EXPECT_EQ(form.AdrockDateTimeEdit1->date(), caso.data);
        EXPECT_EQ(form.estado.p_data, caso.data);
    }

    naLinha(kMiudos);
    form.AtualizaDataProducao();
    form.Checkbox_Data->setEnabled(true);  // the product entry allows the change
    form.Checkbox_Data->click();
    EXPECT_TRUE(form.AdrockDateTimeEdit1->isEnabled());
    EXPECT_TRUE(form.cbDataFixa->isEnabled());
    form.AdrockDateTimeEdit1->setDate(hoje.addDays(-10));
    form.cbDataFixa->setChecked(true);
    form.AtualizaDataProducao();
    EXPECT_EQ(form.estado.p_data, hoje.addDays(-10)) << "Fixar keeps the typed date";

    form.estado.pesagemAtiva = true;
    form.AdrockDateTimeEdit1->setDate(hoje.addDays(1));
    EXPECT_FALSE(form.estado.pesagemAtiva) << "no weighing while a date is typed";
    seam.expectMessage(QStringLiteral(" Data Não Pode Ser Maior Que A Atual !"));
    EXPECT_FALSE(form.AdrockDateTimeEdit1Exit(form.AdrockDateTimeEdit1));
    EXPECT_TRUE(seam.done());
    EXPECT_EQ(form.AdrockDateTimeEdit1->date(), hoje);
    EXPECT_TRUE(form.estado.pesagemAtiva);
    EXPECT_TRUE(form.AdrockDateTimeEdit1Exit(form.AdrockDateTimeEdit1));
}

// The lot panel shows for products whose boxes list their slaughter lots; the piece count then
// comes from the lots, else the line decides whether it is typed.
TEST_P(StationKeysTest, SlaughterLotPanelFollowsTheProduct) {
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET INFORMAR_QTDE_PECAS = 1"));
    naLinha(kDesossa);
    TF_ImpressaoEtiquetas& form = abre();
    EXPECT_FALSE(form.pnlLoteAbate->isVisible()) << "no product";
    EXPECT_FALSE(form.AdrockSpinEdit1->isReadOnly());

    // The product entered, as its details read whether its boxes list their slaughter lots.
    auto entra = [&](int loteAbateEtiqueta) {
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET LOTE_ABATE_ETIQUETA = :l"),
                {{QStringLiteral("l"), loteAbateEtiqueta}});
        db::Query& produto = *form.entradaProduto->Q_DetalhesProduto;
        produto.close();
        produto.setSql(
            QStringLiteral("SELECT P.LOTE_ABATE_ETIQUETA, CAST(NULL AS INTEGER) AS ID_ORDEM_VENDA "
                           "FROM NORIX_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = 1"));
        produto.open();
    };
    entra(1);
    form.ConfiguraPainelLoteAbate();
    EXPECT_TRUE(form.pnlLoteAbate->isVisible());
    EXPECT_TRUE(form.pnlResumoLote->isVisible());
    EXPECT_TRUE(form.AdrockSpinEdit1->isReadOnly());

    entra(0);
    form.ConfiguraPainelLoteAbate();
    EXPECT_FALSE(form.pnlLoteAbate->isVisible());
    EXPECT_FALSE(form.AdrockSpinEdit1->isReadOnly());
}

// "Peso Padrão" takes the weighing off the scale (no confirmation, no automatic weighing) and
// recomputes the tare; unchecked, the scale is back with the origin's automatic weighing.
TEST_P(StationKeysTest, WeighingModeCheckBoxes) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET IMPRESSAO_AUTOMATICA_PRODUCAO = 1"));
    TF_ImpressaoEtiquetas& form = abre();
    // The tare recomputed shows in its label.
    auto taraRecalculada = [&] { return form.lblTara->text() == u"0.000"; };

    form.CheckBox1->click();
    EXPECT_EQ(form.estado.replicar, 1);
    form.CheckBox2->click();  // "Pesagem Automática" shares the handler: it does not change replicar
    EXPECT_EQ(form.estado.replicar, 1);
    form.CheckBox1->click();
    EXPECT_EQ(form.estado.replicar, 0);

    form.CheckBox5->setEnabled(true);
    form.lblTara->setText(QStringLiteral("?"));
    form.CheckBox5->click();
    EXPECT_TRUE(taraRecalculada());
    EXPECT_TRUE(form.ndtPesoPadrao->isVisible());
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    EXPECT_FALSE(form.b_Liga->isEnabled());
    EXPECT_FALSE(form.CheckBox2->isChecked());
    EXPECT_FALSE(form.CheckBox2->isEnabled());
    EXPECT_FALSE(form.estado.pesagemAtiva);

    form.lblTara->setText(QStringLiteral("?"));
    form.CheckBox5->click();
    EXPECT_TRUE(taraRecalculada());
    EXPECT_FALSE(form.ndtPesoPadrao->isVisible());
    EXPECT_TRUE(form.b_Liga->isEnabled());
    EXPECT_TRUE(form.CheckBox2->isEnabled());
    EXPECT_TRUE(form.CheckBox2->isChecked()) << "deboning lines weigh automatically here";
    EXPECT_TRUE(form.estado.pesagemAtiva);
}

// ---- stop control ------------------------------------------------------------------------------

TEST_P(StationKeysTest, StopPanelFollowsTheParameter) {
    for (int usa : {0, 1}) {
        SCOPED_TRACE(usa);
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_CONTROLE_PARADAS = :u"),
                {{QStringLiteral("u"), usa}});
        TF_ImpressaoEtiquetas& form = abre();
        EXPECT_EQ(form.pnlParar->isVisible(), usa == 1);
        EXPECT_EQ(form.b_parar->isVisible(), usa == 1);
        EXPECT_EQ(form.F_ControleParadaProducao->controle().TimerOcioso().ativo(), usa == 1);
        EXPECT_EQ(form.F_ControleParadaProducao->controle().vIdLinhaProducaoAtiva, usa ? kDesossa : 0);
        form_.reset();
    }
}

// A stop left open by the last session comes back when the station opens, with this operator.
TEST_P(StationKeysTest, AnOpenStopIsTakenUpWhenTheStationOpens) {
    const QDateTime inicio = QDateTime(db().serverTime().date(), QTime(6, 0));
    execute(QStringLiteral("INSERT INTO NORIX_PCP.CONTROLE_PARADA_PRODUCAO (ID_CONTROLE_PARADA_PRODUCAO, "
                           "ID_LINHA_PRODUCAO, ID_TABELA_PCP, ESTACAO_TRABALHO, DATA_HORA_INICIO, OPERADOR, "
                           "ORIGEM_PARADA) VALUES (7, 1, 500, :t, :inicio, 'ONTEM', 1)"),
            {{QStringLiteral("t"), kTerminal}, {QStringLiteral("inicio"), inicio}});
    ScriptedSeam& seam = seam_;
    seam.expectDialog<TF_ControleParadaProducao>([](TF_ControleParadaProducao& tela) {
        tela.DBCtrlGrid1->bloco(kCategoria)->click();
        tela.DBCtrlGrid2->bloco(kMotivo)->click();
        tela.btnVoltar->click();
    });
    abre();
    EXPECT_TRUE(seam.done());
    EXPECT_EQ(valor(QStringLiteral("SELECT OPERADOR FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).toString(),
              db().currentUser());
    EXPECT_EQ(
        valor(QStringLiteral("SELECT ID_CATEGORIA_PARADA_MOTIVO FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO"))
            .toLongLong(),
        kMotivo);
}

// F12 charges the stop to the station's current order; without one (and no production today)
// the operator is told and nothing is written; in the lot grid F12 is not a stop.
TEST_P(StationKeysTest, F12StopsOnTheCurrentOrder) {
    ScriptedSeam& seam = seam_;
    TF_ImpressaoEtiquetas& form = abre();
    ASSERT_TRUE(form.pnlParar->isVisible());

    seam.expectMessage(QStringLiteral("ATENÇÃO! Não existe Ordem de Produção Ativa."));
    EXPECT_TRUE(tecla(Qt::Key_F12));
    EXPECT_TRUE(seam.done());
    EXPECT_EQ(paradas(), 0);

    etiqueta(1, kOrdem, 1, 1, 10.0);
    escolheProduto();
    QLineEdit* numeroLote = form.cxNumeroLote;
    form.pnlLoteAbate->show();
    QApplication::setActiveWindow(&form);
    numeroLote->setFocus();
    ASSERT_TRUE(numeroLote->hasFocus());
    tecla(Qt::Key_F12);  // no stop screen: the seam would fail on it
    EXPECT_EQ(paradas(), 0) << "the lot grid keeps F12";
    form.pnlLoteAbate->hide();

    seam.expectDialog<TF_ControleParadaProducao>([](TF_ControleParadaProducao& tela) {
        tela.DBCtrlGrid1->bloco(kCategoria)->click();
        tela.DBCtrlGrid2->bloco(kMotivo)->click();
        tela.btnVoltar->click();
    });
    EXPECT_TRUE(tecla(Qt::Key_F12));
    EXPECT_TRUE(seam.done());
    ASSERT_EQ(paradas(), 1);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT ID_TABELA_PCP FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).toLongLong(),
        kOrdem);
    EXPECT_FALSE(
        valor(QStringLiteral("SELECT DATA_HORA_FINAL FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).isNull());
}

// "&Logoff" during a label job waits for it, then closes the station (the login and the host
// follow); the stop stays open for the next start.
TEST_P(StationKeysTest, LogoffWaitsForTheStationsLabelJobThenClosesTheStation) {
    ScriptedSeam& seam = seam_;
    TF_ImpressaoEtiquetas& form = abre();
    etiqueta(1, kOrdem, 1, 1, 10.0);
    escolheProduto();
    auto trabalho = std::make_shared<labels::EstadoTrabalho>();
    form.trabalhosEtiqueta.acompanha(trabalho);

    seam.expectDialog<TF_ControleParadaProducao>([&](TF_ControleParadaProducao& tela) {
        seam.expectMessage(QStringLiteral("Confirma o Logoff da Aplicação?"), seam::Yes);
        tela.btnLogoff->click();
        EXPECT_TRUE(tela.isVisible()) << "waiting for the job";
        EXPECT_TRUE(form.isVisible());
        trabalho->setProcessoTerminado(true);
        form.trabalhosEtiqueta.trabalhoTerminado();
        return tela.result();
    });
    form.b_parar->click();
    EXPECT_TRUE(seam.done());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(paradas(), 1);
    EXPECT_TRUE(
        valor(QStringLiteral("SELECT DATA_HORA_FINAL FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).isNull());
}

NORIX_INSTANTIATE_BACKENDS(StationKeysTest);

}  // namespace
}  // namespace norix::test
