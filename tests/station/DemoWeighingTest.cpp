// The whole weighing cycle on the demo plant, on both backends: the real station form on the
// deboning line, its scale on a pseudo-terminal as COM1 sending generic frames, automatic
// weighing, product 10101 entered in the product box; the settled box is registered once and its
// label reaches a loopback printer.
#include <gtest/gtest.h>

#include "DadosLogin.h"
#include "DemoPlant.h"
#include "DemoStationSetup.h"
#include "DeviceTestSupport.h"
#include "DireitosTerminal.h"
#include "OperadorEstacao.h"
#include "PrinterCapture.h"
#include "Rotinas.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetaConferencia.h"
#include "U_ImpressaoEtiquetaInternaGRF.h"
#include "U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "U_ImpressaoEtiquetaQuantidade.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_ImpressaoEtiquetasDetalhe.h"
#include "U_LeituraPreEtiqueta.h"
#include "U_PortaImpressao.h"
#include "U_VerificaSenha.h"
#include "printing/PrinterSettings.h"
#include "settings/TerminalRights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

const QString kTerminal = QStringLiteral("BALANCA01");

// The demo scale's generic frame (the demo plant's scale settings read it): STX, stability
// marker, space, weight in 8 columns, " kg", ETX.
QByteArray quadro(char marcador, double kg) {
    return QByteArray("\x02") + marcador + ' ' + QByteArray::number(kg, 'f', 3).rightJustified(8, ' ') +
           " kg\x03";
}

// A key pressed where the operator's focus is: the window's focused control, or the window.
void tecla(QWidget* janela, Qt::Key k) {
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && foco->window() == janela ? foco : janela, k);
}

class DemoWeighingTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        suite::DemoOptions opcoes;
        opcoes.password = QStringLiteral("demo-senha");
        opcoes.terminal = kTerminal;
        opcoes.userPrefix = QStringLiteral("weigh_");
        ASSERT_TRUE(suite::createDemoPlant(db(), opcoes).created);
        ligaBalancaDoTeste(ambiente_, pty_);
        // The test's session is the demo operator, and the station is opened as the login opens it,
        // on the deboning line.
        suite::grantSessionUserTheRightsOf(db(), opcoes.userPrefix + QStringLiteral("OPERADOR1"));
        dono_ = std::make_unique<QObject>();
        login_ = std::make_unique<login::DadosLogin>(dono_.get());
        ASSERT_TRUE(login_->abre(1, db().currentUser()));
        ASSERT_TRUE(login_->naLinha(1));
        contexto_ = login_->contexto(kTerminal);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
    }
    void TearDown() override {
        form_.reset();
        contexto_.reset();
        login_.reset();
        dono_.reset();
        DatabaseTest::TearDown();
    }

    tools::PrinterCapture printer_;
    ScriptedSeam seam_{ScriptedSeam::Time::Real};
    DeviceEnvironment ambiente_;
    TestPty pty_;
    std::unique_ptr<QObject> dono_;
    std::unique_ptr<login::DadosLogin> login_;
    std::unique_ptr<station::StationContext> contexto_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

TEST_P(DemoWeighingTest, AWeighedBoxIsRegisteredAndItsLabelPrinted) {
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(true);  // automatic weighing
    f.B_ProducaoClick();
    ASSERT_TRUE(f.estado.pesagemAtiva);
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(f.estado.produtoAberto());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));

    pty_.write(quadro('O', 0) + quadro('O', 5.2) + quadro('O', 12.3));
    for (int i = 0; i < 5; ++i)
        pty_.write(quadro('E', 12.345));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta != nullptr; }, 15000));
    // The net weight: the settled gross less the product's tare from product entry.
    EXPECT_GT(f.estado.p_tara, 0.0);
    const double liquido = 12.345 - f.estado.p_tara;
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QString impresso = QString::fromUtf8(printer_.jobs().value(0));

    db::Query linha(db());
    linha.setSql(QStringLiteral(
        "SELECT E.NUMERO_CAIXA, E.PESO, E.NOME_TERMINAL, E.ORIGEM_PESO FROM NORIX_PCP.LOTE_ENTRADA E "
        "JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO "
        "WHERE P.CODIGO_PRODUTO = 10101"));
    linha.open();
    ASSERT_EQ(linha.recordCount(), 1);
    const QString numero = linha.asString(QStringLiteral("NUMERO_CAIXA"));
    const double peso = linha.asFloat(QStringLiteral("PESO"));
    EXPECT_NEAR(peso, liquido, 1e-9);
    EXPECT_EQ(linha.asString(QStringLiteral("NOME_TERMINAL")), kTerminal);
    EXPECT_EQ(linha.asString(QStringLiteral("ORIGEM_PESO")), QStringLiteral("BALANCA"));
    EXPECT_TRUE(impresso.contains(QStringLiteral("^FD") + numero + QStringLiteral("^FS")))
        << impresso.toStdString();
    EXPECT_TRUE(impresso.contains(QStringLiteral("^FDPeso liquido: %1 kg^FS").arg(peso, 0, 'f', 3)))
        << impresso.toStdString();
    seam_.verify();
}

// The box's cycle is recorded when its label job reports back: the times of the stable frame, the
// confirmation, the commit and the last label byte, in that order, and shown on the station.
TEST_P(DemoWeighingTest, TheCycleOfAPrintedBoxIsRecordedInOrder) {
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(true);
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(f.estado.produtoAberto());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));

    for (int i = 0; i < 5; ++i)
        pty_.write(quadro('E', 12.345));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta != nullptr; }, 15000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    // The station's private folder is under this test's own cache folder (see DeviceEnvironment).
    const QString arquivo = QDir(PastaTemporaria()).filePath(QStringLiteral("ciclos-pesagem.csv"));
    QStringList linhas;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile csv(arquivo);
            if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
                return false;
            linhas = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
            return linhas.size() == 2;
        },
        30000));
    EXPECT_EQ(linhas[0],
              QStringLiteral("momento;origem;estavel_ms;confirmacao_ms;registro_ms;ultimo_byte_ms;ciclo_ms"));
    const QStringList campos = linhas[1].split(u';');
    ASSERT_EQ(campos.size(), 7) << linhas[1].toStdString();
    EXPECT_EQ(campos[1], QStringLiteral("balanca"));
    const qint64 estavel = campos[2].toLongLong(), confirmacao = campos[3].toLongLong(),
                 registro = campos[4].toLongLong(), ultimoByte = campos[5].toLongLong();
    EXPECT_GT(estavel, 0) << linhas[1].toStdString();
    EXPECT_LE(estavel, confirmacao) << linhas[1].toStdString();
    EXPECT_LE(confirmacao, registro) << linhas[1].toStdString();
    EXPECT_LE(registro, ultimoByte) << linhas[1].toStdString();
    EXPECT_EQ(campos[6].toLongLong(), ultimoByte - estavel);
    EXPECT_EQ(f.lblCicloPesagem->text(), QStringLiteral("Ciclo da última caixa: %1 ms").arg(campos[6]));
    seam_.verify();
}

// A box's cycle starts at the frame that settled it: a box settled, not confirmed and taken off
// leaves no start behind for the next one.
TEST_P(DemoWeighingTest, AMovingPlatformForgetsTheEarlierSettledFrame) {
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(false);  // the operator confirms
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    f.CheckBox2->setChecked(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));

    for (int i = 0; i < 5; ++i)
        pty_.write(quadro('E', 12.345));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ciclo.estavel != 0; }, 15000));
    pty_.write(quadro('O', 6.1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.ciclo.estavel == 0; }, 15000));
    EXPECT_FALSE(f.v_gera_etiqueta) << "no box handed to printing";
    seam_.verify();
}

// The scale simulation file feeds boxes only where plant IT allows it for this machine, whatever
// the terminal's own settings file says; a box weighed from it records the file as its weight's
// origin.
TEST_P(DemoWeighingTest, ASimulationFileFeedsBoxesOnlyWithTheTerminalsRight) {
    // The file is written as a Toledo indicator writes it (characters 4-9, in hundredths).
    db().execute(QStringLiteral("UPDATE NORIX_PCP.BALANCA SET NOME_MODELO_BALANCA = 'TOLEDO'"));
    QSettings(ambiente_.folder() + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("scale/allowSimulationFile"), true);
    db().execute(QStringLiteral("DELETE FROM NORIX_PCP.DIREITOS_TERMINAL_ITEM"));
    db().execute(QStringLiteral("DELETE FROM NORIX_PCP.DIREITOS_TERMINAL"));
    module::CarregaDireitosTerminal();
    const QString arquivo = ambiente_.folder() + QStringLiteral("/peso.txt");
    contexto_->arquivo_balanca = arquivo;

    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(true);
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(f.estado.produtoAberto());
    f.b_Liga->setChecked(true);
    const auto escreve = [&](const QByteArray& linha) {
        QFile file(arquivo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(linha + "\n");
        file.close();
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    };

    escreve("   000000");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return f.lblArquivoBalanca->text().contains(
                QStringLiteral("não tem permissão para usar o arquivo de simulação da balança"));
        },
        10000))
        << f.lblArquivoBalanca->text().toStdString();
    EXPECT_TRUE(QFile::exists(arquivo)) << "not read without the right";

    db().execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.DIREITOS_TERMINAL (MAQUINA, NOME_TERMINAL, PERMITE_ARQUIVO_BALANCA) "
            "VALUES (:m, :t, 1)"),
        {{QStringLiteral("m"), settings::terminalMachineName()}, {QStringLiteral("t"), kTerminal}});
    module::CarregaDireitosTerminal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(arquivo); }, 10000)) << "read once allowed";
    EXPECT_FALSE(f.v_gera_etiqueta) << "no box before the file's weight settled";
    for (int i = 0; i < 3; ++i) {
        escreve("   001250");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(arquivo); }, 10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta != nullptr; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT ORIGEM_PESO FROM NORIX_PCP.LOTE_ENTRADA E "
                                   "JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO "
                                   "WHERE P.CODIGO_PRODUTO = 10101"))
            .toString(),
        QStringLiteral("ARQUIVO"));
    seam_.verify();
}

// A box of a product the plant packs at its standard weight: the operator enters the product and
// confirms with F5, the scale plays no part, and the row says where its weight came from.
TEST_P(DemoWeighingTest, AStandardWeightBoxRecordsItsOrigin) {
    db().execute(QStringLiteral("UPDATE NORIX_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1"));
    db().execute(
        QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', "
                       "PESO_LIQUIDO = 12.5 WHERE CODIGO_PRODUTO = 10101"));
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(f.estado.produtoAberto());
    ASSERT_TRUE(f.CheckBox5->isChecked());
    // The proposed standard weight (net and tare) is accepted with Enter, then F5 confirms.
    f.ndtPesoPadrao->setFocus();
    QTest::keyClick(f.ndtPesoPadrao, Qt::Key_Return);
    tecla(&f, Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta != nullptr; }, 15000))
        << seam_.messages().join(u'\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    db::Query linha(db());
    linha.setSql(
        QStringLiteral("SELECT E.PESO, E.ORIGEM_PESO FROM NORIX_PCP.LOTE_ENTRADA E "
                       "JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO "
                       "WHERE P.CODIGO_PRODUTO = 10101"));
    linha.open();
    ASSERT_EQ(linha.recordCount(), 1);
    EXPECT_NEAR(linha.asFloat(QStringLiteral("PESO")), 12.5, 1e-9);
    EXPECT_EQ(linha.asString(QStringLiteral("ORIGEM_PESO")), QStringLiteral("PADRAO"));
    seam_.verify();
}

// The demo's loin boxes are built into pallets of five: the fifth box weighed closes its pallet, whose
// label follows the boxes' labels at the printer, and a new empty pallet takes its place on screen.
TEST_P(DemoWeighingTest, TheFifthLoinBoxClosesItsPalletWithItsLabel) {
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(true);
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10102"));
    f.Edit2Exit();
    ASSERT_TRUE(f.estado.produtoAberto());
    ASSERT_TRUE(f.PnlPallet->isVisible());
    const qint64 pallet = f.lb_Pallet->text().toLongLong();
    ASSERT_GT(pallet, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));

    for (int caixa = 1; caixa <= 5; ++caixa) {
        // The platform is emptied, then the next box settles on it (the capture is waited for
        // with the station's events running: the scale is read on its thread).
        pty_.write(quadro('O', 0) + quadro('O', 9.1));
        for (int i = 0; i < 5; ++i)
            pty_.write(quadro('E', 18.3 + caixa / 100.0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return printer_.jobs().size() >= caixa; }, 30000))
            << "box " << caixa << ' ' << seam_.messages().join(u'\n').toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer_.jobs().size() >= 6; }, 30000)) << "the pallet label";
    const QString etiquetaPallet = QString::fromUtf8(printer_.jobs().value(5));
    EXPECT_TRUE(etiquetaPallet.contains(QStringLiteral("^FDPALLET %1^FS").arg(pallet)))
        << etiquetaPallet.toStdString();
    const auto valor = [&](const char* sql) {
        return db().scalar(QString::fromUtf8(sql), {{QStringLiteral("p"), pallet}});
    };
    EXPECT_EQ(valor("SELECT SITUACAO FROM NORIX_PCP.PALLET WHERE ID_PALLET = :p").toString(),
              QStringLiteral("C"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_PALLET = :p").toInt(), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.lb_Pallet->text().toLongLong() > pallet; }, 10000));
    EXPECT_EQ(f.lb_Produzido->text(), QStringLiteral("0"));
    EXPECT_EQ(f.lb_Saldo->text(), QStringLiteral("5"));
    seam_.verify();
}

// The demo supervisor reprints a weighed box: F8 its newest label, F10 a second copy with a motive.
// Both reach the printer with the box's number and weight and the mark "2ª VIA"; no box is added.
TEST_P(DemoWeighingTest, TheDemoSupervisorReprintsAWeighedBox) {
    login::ConfirmacaoVerificaSenha confirmacao(nullptr);
    contexto_->confirmacaoUsuario = &confirmacao;
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(true);
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));
    pty_.write(quadro('O', 0) + quadro('O', 12.3));
    for (int i = 0; i < 5; ++i)
        pty_.write(quadro('E', 12.345));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta != nullptr; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QString numero =
        db().scalar(
                QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = :t"),
                {{QStringLiteral("t"), kTerminal}})
            .toString();
    const double peso =
        db().scalar(QStringLiteral("SELECT PESO FROM NORIX_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :n"),
                    {{QStringLiteral("n"), numero}})
            .toDouble();
    const auto confirma = [&] {
        seam_.expectDialog<login::TF_VerificaSenha>([](login::TF_VerificaSenha& d) {
            d.Usuario->setText(QStringLiteral("WEIGH_SUPERVISOR"));
            d.Senha->setText(QStringLiteral("demo-senha"));
            d.SpeedButton2->click();
        });
    };
    const auto reimpressa = [&](int job) {
        const QString texto = QString::fromUtf8(printer_.jobs().value(job));
        EXPECT_TRUE(texto.contains(QStringLiteral("^FD") + numero + QStringLiteral("^FS")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("^FDPeso liquido: %1 kg^FS").arg(peso, 0, 'f', 3)))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("^FD2ª VIA^FS"))) << texto.toStdString();
    };

    confirma();
    tecla(form_.get(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(2));
    reimpressa(1);

    confirma();
    seam_.expectDialog<station::TF_ImpressaoEtiquetasDetalhe>([&](station::TF_ImpressaoEtiquetasDetalhe& d) {
        QTest::keyClicks(d.Edit1, numero);
        tecla(&d, Qt::Key_F9);
        QTest::keyClicks(d.Edit3, QStringLiteral("1"));
        tecla(&d, Qt::Key_F5);
    });
    tecla(form_.get(), Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(3));
    reimpressa(2);
    seam_.verify();
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = :t"),
                    {{QStringLiteral("t"), kTerminal}})
            .toInt(),
        1);
}

// The demo supervisor's reversal rights at the station: Alt+F11 reverses the newest weighed box
// with the motive of the station parameters, F11 the other one, named in the detail dialog with a
// typed motive. Both are marked reversed and recorded with their motives; the station is left in
// production mode with weighing paused.
TEST_P(DemoWeighingTest, TheDemoSupervisorReversesWeighedBoxes) {
    db().execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_USUARIO_ESTORNO SET TIPO_PERMISSAO_ESTORNO = "
                                "(SELECT S.TIPO_PERMISSAO_ESTORNO FROM NORIX_PCP.PARAMETRO_USUARIO_ESTORNO S "
                                "WHERE S.USUARIO = 'WEIGH_SUPERVISOR' AND S.CODIGO_EMPRESA = 1) "
                                "WHERE USUARIO = :u"),
                 {{QStringLiteral("u"), db().currentUser()}});
    ASSERT_TRUE(login_->abre(1, db().currentUser()));
    ASSERT_TRUE(login_->naLinha(1));
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    ASSERT_TRUE(f.B_Estorno->isEnabled());
    f.CheckBox2->setChecked(true);
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));
    const auto caixas = [&] {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = :t"),
                    {{QStringLiteral("t"), kTerminal}})
            .toInt();
    };
    for (const double kg : {12.345, 11.5}) {
        SCOPED_TRACE(kg);
        const int antes = caixas();
        pty_.write(quadro('O', 0) + quadro('O', kg - 1));
        for (int i = 0; i < 5; ++i)
            pty_.write(quadro('E', kg));
        ASSERT_TRUE(QTest::qWaitFor([&] { return caixas() == antes + 1; }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    }
    ASSERT_TRUE(printer_.waitForJobs(2));
    db::Query q(db());
    q.setSql(
        QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = :t "
                       "ORDER BY ID_LOTE_ENTRADA"));
    q.setParam(QStringLiteral("t"), kTerminal);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    const QString primeira = q.value(0, 0).toString();
    const QString ultima = q.value(1, 0).toString();

    seam_.expectQuestion(station::EstornoEtiqueta::kPerguntaUltima, true);
    QWidget* foco = QApplication::focusWidget();
    QTest::keyClick(foco && foco->window() == &f ? foco : &f, Qt::Key_F11, Qt::AltModifier);
    seam_.verify();

    seam_.expectDialog<station::TF_ImpressaoEtiquetasDetalhe>([&](station::TF_ImpressaoEtiquetasDetalhe& d) {
        QTest::keyClicks(d.Edit1, primeira);
        tecla(&d, Qt::Key_F9);
        QTest::keyClicks(d.edtMotivoEstorno, QStringLiteral("2"));
        tecla(&d, Qt::Key_F5);
    });
    seam_.expectMessage(station::EstornoEtiqueta::kSucesso);
    tecla(&f, Qt::Key_F11);
    seam_.verify();

    db::Query estornos(db());
    estornos.setSql(
        QStringLiteral("SELECT E.NUMERO_CAIXA, E.ID_MOTIVO_ESTORNO, L.ESTORNO FROM "
                       "NORIX_PCP.ESTORNO_LOTE_ENTRADA E JOIN NORIX_PCP.LOTE_ENTRADA L "
                       "ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA ORDER BY E.ID_ESTORNO_LOTE_ENTRADA"));
    estornos.open();
    ASSERT_EQ(estornos.recordCount(), 2);
    EXPECT_EQ(estornos.value(0, 0).toString(), ultima);
    EXPECT_EQ(estornos.value(0, 1).toInt(), 1) << "the station parameters' motive";
    EXPECT_EQ(estornos.value(0, 2).toInt(), 1);
    EXPECT_EQ(estornos.value(1, 0).toString(), primeira);
    EXPECT_EQ(estornos.value(1, 1).toInt(), 2) << "the typed motive";
    EXPECT_EQ(estornos.value(1, 2).toInt(), 1);
    EXPECT_TRUE(f.estado.producao);
    EXPECT_FALSE(f.estado.pesagemAtiva);
    EXPECT_FALSE(f.Edit2->isEnabled());
}

// Five labels for one weighing of the demo's standard-weight product: the operator enters 10103,
// checks "Múltiplas Etiquetas", confirms with F5, types 5 in the quantity dialog and presses Enter;
// once the labels are out, "&Sair". Five boxes of the standard weight, five labels at the printer.
TEST_P(DemoWeighingTest, FiveLabelsForOneWeighing) {
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10103"));
    f.Edit2Exit();
    ASSERT_TRUE(f.estado.produtoAberto());
    ASSERT_TRUE(f.CheckBox5->isChecked()) << "packed at its standard weight";
    ASSERT_TRUE(f.CheckBox1->isEnabled());
    f.CheckBox1->click();
    f.ndtPesoPadrao->setFocus();
    QTest::keyClick(f.ndtPesoPadrao, Qt::Key_Return);
    seam_.expectDialog<station::TF_ImpressaoEtiquetaQuantidade>(
        [&](station::TF_ImpressaoEtiquetaQuantidade& d) {
            EXPECT_EQ(d.nedQtdEtq->value(), 50) << "the demo's maximum";
            d.nedQtdEtq->selectAll();
            QTest::keyClicks(d.nedQtdEtq, QStringLiteral("5"));
            QTest::keyClick(d.nedQtdEtq, Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.quantidade.emAndamento(); }, 60000));
            d.B_Sair->click();
            return d.result();
        });
    tecla(&f, Qt::Key_F5);
    seam_.verify();
    ASSERT_TRUE(printer_.waitForJobs(5));
    db::Query caixas(db());
    caixas.setSql(
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT E.NUMERO_CAIXA), MIN(E.PESO), MAX(E.PESO) FROM "
                       "NORIX_PCP.LOTE_ENTRADA E "
                       "JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO WHERE "
                       "P.CODIGO_PRODUTO = 10103"));
    caixas.open();
    EXPECT_EQ(caixas.value(0, 0).toInt(), 5);
    EXPECT_EQ(caixas.value(0, 1).toInt(), 5);
    EXPECT_DOUBLE_EQ(caixas.value(0, 2).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(caixas.value(0, 3).toDouble(), 20.0);
    EXPECT_EQ(printer_.jobs().size(), 5);
    EXPECT_FALSE(f.CheckBox1->isChecked());
}

// The demo's printer graphics: once the product's order is known, "&Carregar GRF" lists the
// package the box layout needs, ticked; the operator chooses the printer as the graphics port and
// sends both files, which reach the printer as stored.
TEST_P(DemoWeighingTest, CarregarGRFSendsTheDemoGraphicsToThePrinter) {
    qputenv("XDG_CACHE_HOME", (ambiente_.folder() + QStringLiteral("/cache")).toLocal8Bit());
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    EXPECT_FALSE(f.btnCarregarGRF->isVisible());
    f.B_ProducaoClick();
    f.Edit2Enter();
    f.Edit2->setText(QStringLiteral("10101"));
    f.Edit2Exit();
    ASSERT_TRUE(f.btnCarregarGRF->isVisible());

    seam_.expectDialog<labels::TF_ImpressaoEtiquetaInternaGRF>(
        [&](labels::TF_ImpressaoEtiquetaInternaGRF& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Selecionar Pacotes GRF"));
            EXPECT_EQ(d.grf.Q_Grf->recordCount(), 1);
            EXPECT_EQ(d.grf.Q_Grf->fieldByName(QStringLiteral("SELECIONADO")).toInt(), 1);
            EXPECT_EQ(d.grf.Q_Layout->asString(QStringLiteral("DESCRICAO")),
                      QStringLiteral("ETIQUETA CAIXA PRODUÇÃO"));
            QTest::mouseClick(d.btnPorta, Qt::LeftButton);
            QTest::mouseClick(d.btnConfirmar, Qt::LeftButton);
            QTest::mouseClick(d.B_Sair, Qt::LeftButton);
        });
    seam_.expectDialog<labels::TF_PortaImpressao>([&](labels::TF_PortaImpressao& d) {
        d.ComboBox1->setEditText(printer_.address());
        QTest::mouseClick(d.b_OK, Qt::LeftButton);
    });
    seam_.expectDialog<labels::TF_ImpressaoEtiquetaInternaGRF_Enviar>(
        [&](labels::TF_ImpressaoEtiquetaInternaGRF_Enviar& d) {
            EXPECT_EQ(d.sPorta, printer_.address());
            QTest::mouseClick(d.btnConfirmar, Qt::LeftButton);
            EXPECT_EQ(d.Memo1->toPlainText(),
                      QStringLiteral("SUCESSO: Arquivo LOGO.GRF OK!\nSUCESSO: Arquivo SIF.GRF OK!"));
            QTest::mouseClick(d.B_Sair, Qt::LeftButton);
        });
    seam_.expectMessage(QStringLiteral("Procedimento de Envio concluído!"));
    QTest::mouseClick(f.btnCarregarGRF, Qt::LeftButton);
    seam_.verify();
    ASSERT_TRUE(printer_.waitForJobs(2));
    EXPECT_EQ(printer_.jobs(), (QList<QByteArray>{"~DGR:LOGO.GRF,8,1,FF818181818181FF\r\n",
                                                  "~DGR:SIF.GRF,8,1,183C7EFFFF7E3C18\r\n"}));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ARQUIVOS_GRF_IMPRESSAO")).toInt(),
              2);
}

// Product 10106 needs the internal labels of its pieces: the operator types one of the demo's
// labels in the product box, which enters the product and opens "Etiquetas Lidas" with that label
// read; two more read as the keyboard reader sends them and F5 make the box's three pieces, and
// the box the scale settles is registered with exactly those labels.
TEST_P(DemoWeighingTest, AProductWithInternalLabelsIsProducedByReadingThem) {
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    f.CheckBox2->setChecked(true);  // automatic weighing
    f.B_ProducaoClick();
    const QStringList etiquetas = suite::demoInternalLabels();
    ASSERT_GE(etiquetas.size(), 3);
    seam_.expectDialog<station::TF_ImpressaoEtiquetaConferencia>(
        [&](station::TF_ImpressaoEtiquetaConferencia& d) {
            EXPECT_EQ(d.lblLidas->text(), QStringLiteral("001"));
            for (int i : {1, 2}) {
                QTest::keyClicks(d.edtCodBarManual, u'=' + etiquetas[i] + u'&');
                QTest::keyClick(d.edtCodBarManual, Qt::Key_Return);
            }
            EXPECT_EQ(d.lblLidas->text(), QStringLiteral("003"));
            QTest::keyClick(d.edtCodBarManual, Qt::Key_F5);
        });
    entraProduto(f, etiquetas[0]);
    seam_.verify();
    ASSERT_EQ(f.Edit2->text(), QStringLiteral("10106"));
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 3);
    ASSERT_TRUE(f.estado.pesagemAtiva);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));

    for (int i = 0; i < 5; ++i)
        pty_.write(quadro('E', 12.345));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta != nullptr; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    db::Query ligadas(db());
    ligadas.setSql(QStringLiteral(
        "SELECT E.CODIGO_BARRA, L.QUANTIDADE FROM NORIX_PCP.ETIQUETA_INTERNA E JOIN NORIX_PCP.LOTE_ENTRADA L "
        "ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA JOIN NORIX_VEN.PRODUTO P "
        "ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO WHERE P.CODIGO_PRODUTO = 10106 "
        "ORDER BY E.CODIGO_BARRA"));
    ligadas.open();
    QStringList codigos;
    for (ligadas.first(); !ligadas.eof(); ligadas.next()) {
        codigos << ligadas.asString(QStringLiteral("CODIGO_BARRA"));
        EXPECT_EQ(ligadas.asInteger(QStringLiteral("QUANTIDADE")), 3);
    }
    EXPECT_EQ(codigos, etiquetas.mid(0, 3));
}

// The demo's conveyor line: the operator presses F9, reads the first demo pre-label (as a keyboard
// reader types it) and the settled box is registered with the pre-label's product and pieces,
// linked to it, and labelled; the reading opens again for the next box.
TEST_P(DemoWeighingTest, AConveyorBoxIsWeighedByItsDemoPreLabel) {
    ASSERT_TRUE(login_->naLinha(7));
    contexto_ = login_->contexto(kTerminal);
    contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
    contexto_->donoConexoes = dono_.get();
    contexto_->portaImpressora = printer_.address();
    form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
    form_->show();
    TF_ImpressaoEtiquetas& f = *form_;
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.DBLookupComboBox2->currentText(), QStringLiteral("ESTEIRA DESOSSA"));
    f.CheckBox2->setChecked(true);
    f.B_ProducaoClick();
    const QString preEtiqueta = suite::demoPreLabels().value(0);
    const auto le = [](const QString& codigo) {
        return [codigo](station::TF_LeituraPreEtiqueta& d) {
            QApplication::setActiveWindow(&d);
            d.edtEtiqueta->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(d.edtEtiqueta, codigo);
            QTest::keyClick(d.edtEtiqueta, Qt::Key_Return);
        };
    };
    seam_.expectDialog<station::TF_LeituraPreEtiqueta>(le(preEtiqueta));
    tecla(&f, Qt::Key_F9);
    seam_.verify();
    EXPECT_EQ(f.Edit2->text(), QStringLiteral("10105"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }, 10000));

    seam_.expectDialog<station::TF_LeituraPreEtiqueta>(
        [](station::TF_LeituraPreEtiqueta& d) { d.btnCancelar->click(); });
    for (int i = 0; i < 5; ++i)
        pty_.write(quadro('E', 15.4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 30000));
    ASSERT_TRUE(printer_.waitForJobs(1));
    db::Query linha(db());
    linha.setSql(QStringLiteral(
        "SELECT E.NUMERO_CAIXA, E.QUANTIDADE, PA.ID_PRE_ETIQUETA FROM NORIX_PCP.LOTE_ENTRADA E "
        "JOIN NORIX_PCP.PRODUCAO_AUTOMATICA PA ON PA.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA"));
    linha.open();
    ASSERT_EQ(linha.recordCount(), 1);
    EXPECT_EQ(linha.asInteger(QStringLiteral("ID_PRE_ETIQUETA")), 1001);
    EXPECT_EQ(linha.asInteger(QStringLiteral("QUANTIDADE")), 12);
    EXPECT_TRUE(QString::fromUtf8(printer_.jobs().value(0))
                    .contains(QStringLiteral("^FD") + linha.asString(QStringLiteral("NUMERO_CAIXA")) +
                              QStringLiteral("^FS")));
    seam_.verify();
}

NORIX_INSTANTIATE_BACKENDS(DemoWeighingTest);

}  // namespace
}  // namespace norix::test
