// Finding an existing label and printing it again, on both backends: the detail dialog with its
// serial reader on a pseudo-terminal, and the station's second copy (F10) and last-label reprint
// (F8) through the supervisor's confirmation, the label worker and a loopback printer.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_ImpressaoEtiquetasDetalhe.h"
#include "U_VerificaSenha.h"
#include "printing/PrinterSettings.h"
#include "users/Users.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QUuid>

namespace norix::test {
namespace {

using station::DetalheEtiqueta;
using station::SegundaViaEstacao;
using station::TF_ConfiguraPorta;
using station::TF_ImpressaoEtiquetas;
using station::TF_ImpressaoEtiquetasDetalhe;

const QString kNumero = QStringLiteral("000000700");  // the label of the fixture

// A plant with one label (700, 12.345 kg, order 500 of the deboning line, this terminal), its
// motives, the barcode layouts of 20 and 13 characters (label number of 9 digits from position 3,
// plant code of 3 after it) and a supervisor with a password of their own.
class SegundaViaFixture : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        folder_ = temporaryFolder();
        qputenv("NORIX_STATE_DIRECTORY", folder_.toLocal8Bit());
        // The terminal's settings are the device environment's.
        QSettings(ambiente_.folder() + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
            .setValue(printing::kTcpStatusTimeout, 2000);
        for (const char* sql : {
                 "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES "
                 "(1, 0)",
                 // The layout reads the label's row: a reprint shows what the box was registered with.
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (30, 'Caixa', 1, 1, "
                 "'SELECT L.NUMERO_CAIXA CAIXA, CAST(L.PESO AS VARCHAR(20)) PESO, CASE WHEN L.SEGUNDA_VIA = "
                 "1 "
                 "THEN ''2a VIA'' ELSE ''ORIGINAL'' END MARCA FROM NORIX_PCP.LOTE_ENTRADA L "
                 "WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA', "
                 "'^XA^FD<<CAIXA>>^FS^FD<<PESO>>^FS^FD<<MARCA>>^FS^XZ')",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1, DIAS_VALIDADE = 30",
                 "INSERT INTO NORIX_PCP.MOTIVO_SEGUNDA_VIA (ID_MOTIVO_SEGUNDA_VIA, DESCRICAO) VALUES (1, "
                 "'ETIQUETA DANIFICADA')",
                 "INSERT INTO NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (1, "
                 "'PESO ERRADO')",
                 "INSERT INTO NORIX_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, DESCRICAO, "
                 "CAMPO_CHAVE) VALUES (1, 'CAIXA 20', 20)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, DESCRICAO, "
                 "CAMPO_CHAVE) VALUES (2, 'CAIXA 13', 13)",
                 "INSERT INTO NORIX_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, "
                 "ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, QTD_DIGITOS, POSICAO) VALUES "
                 "(1, 1, 'NUMERO_CAIXA', 9, 3), (2, 1, 'CODIGO_FABRICA', 3, 12), "
                 "(3, 2, 'NUMERO_CAIXA', 9, 3), (4, 2, 'CODIGO_FABRICA', 3, 12)",
             })
            execute(QString::fromUtf8(sql));
        execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20"));
        ordem(500, kDesossa, 1, QVariant());
        execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET ORIGEM = 'P'"));
        item(600, 500, 1, 1, 100000);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0"));
        etiqueta(700, 500, 600, 1, 12.345);
        execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET USUARIO_CRIACAO = 'OPERADOR1', "
                               "DATA_PRODUCAO = :hoje, ID_PARAMETRO_LOTE = 1, ID_LINHA_PRODUCAO = 1"),
                {{QStringLiteral("hoje"), hoje_}});

        supervisor_ = QStringLiteral("sup_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        suite::createUser(db(), supervisor_, QStringLiteral("segredo"));
        funcionario(supervisor_.toUpper(), 1);
        contexto_->confirmacaoUsuario = &confirmacao_;
    }

    void funcionario(const QString& usuario, int permite) {
        execute(QStringLiteral("INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, PERMITE_IMPRESSAO_2_VIA, "
                               "PERMITE_REIMPRESSAO_ETIQUETAS) VALUES (:u, :p, :p)"),
                {{QStringLiteral("u"), usuario}, {QStringLiteral("p"), permite}});
    }

    // The terminal's reader: serial ("S") on COM2 (the pseudo-terminal), or none.
    void leitor(const QString& tipo) {
        ambiente_.mapAllComToNothing();
        ambiente_.mapCom(2, pty_.path());
        balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"), QString(), 0, 1);
        execute(QStringLiteral(
                    "UPDATE NORIX_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = :tipo, PORTA_LEITOR = 'COM2', "
                    "BITS_SEGUNDOS_LEITOR = 9600, BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1"),
                {{QStringLiteral("tipo"), tipo}});
    }

    // The supervisor (or `usuario`) confirms with the password.
    void confirma(const QString& usuario) {
        seam_.expectDialog<login::TF_VerificaSenha>([usuario](login::TF_VerificaSenha& d) {
            d.Usuario->setText(usuario);
            d.Senha->setText(QStringLiteral("segredo"));
            d.SpeedButton2->click();
        });
    }

    int copias(bool comMotivo) {
        return valor(comMotivo ? QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.SEGUNDA_VIA WHERE "
                                                "ID_MOTIVO_SEGUNDA_VIA IS NOT NULL")
                               : QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.SEGUNDA_VIA"))
            .toInt();
    }
    int marca() {
        return valor(QStringLiteral(
                         "SELECT SEGUNDA_VIA FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 700"))
            .toInt();
    }

    QString folder_;
    QString supervisor_;
    login::ConfirmacaoVerificaSenha confirmacao_{nullptr};
    ScriptedSeam seam_;
    DeviceEnvironment ambiente_;
    TestPty pty_;
};

// ---- the detail dialog ---------------------------------------------------------------------------

class DetalheEtiquetaDialogTest : public SegundaViaFixture {
protected:
    std::unique_ptr<TF_ImpressaoEtiquetasDetalhe> abre(const QString& modo) {
        auto d = std::make_unique<TF_ImpressaoEtiquetasDetalhe>(nullptr, &estado_, contexto_.get());
        d->origemChamada = modo;
        d->empresaLinha = 1;
        d->show();
        return d;
    }
};

// A scanned label: its number is cut out of the barcode by the layout of the barcode's length,
// longer by the plant code when the company prints it. A length no layout has, or a barcode too
// short for the longer number, changes nothing but the cleared fields; an unknown number says so.
TEST_P(DetalheEtiquetaDialogTest, ReaderCutsTheLabelNumberOutOfTheBarcode) {
    etiqueta(701, 500, 600, 1, 8.5);
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.LOTE_ENTRADA SET NUMERO_CAIXA = '000000700007' WHERE ID_LOTE_ENTRADA = 701"));
    leitor(QStringLiteral("S"));
    auto d = abre(DetalheEtiqueta::kNormal);
    ASSERT_TRUE(d->ComPortLeitor->connected());
    EXPECT_TRUE(d->ComLed3->aceso());
    EXPECT_TRUE(d->AdrockRadioButton1->isChecked()) << "a serial reader: the entry is the reader's";
    EXPECT_FALSE(d->SpeedButton2->isEnabled());

    const struct {
        const char* caso;
        int imprimeEmpresa;
        QByteArray pacote;
        QString numero;    // what the label field shows after the packet
        QString mensagem;  // shown, or empty
    } casos[] = {
        {"a label", 0, "XX000000700YYYYYYYYY", kNumero, {}},
        {"no layout of its length", 0, "1234567", {}, {}},
        {"with the plant code", 1, "XX000000700007YYYYYY", QStringLiteral("000000700007"), {}},
        {"too short for the plant code", 1, "XX000000700YY", {}, {}},
        {"an unknown label", 0, "XX999999999YYYYYYYYY", {}, DetalheEtiqueta::kEtiquetaInexistenteLeitor},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA SET IMPRIME_EMPRESA = :i"),
                {{QStringLiteral("i"), caso.imprimeEmpresa}});
        d->Edit1->setText(QStringLiteral("(antes)"));
        if (!caso.mensagem.isEmpty())
            seam_.expectMessage(caso.mensagem);
        const int bipes = seam_.beeps();
        pty_.write(caso.pacote + "\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->Edit1->text() != QStringLiteral("(antes)"); }, 5000));
        if (!caso.mensagem.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 5000));
        }
        EXPECT_EQ(d->Edit1->text(), caso.numero);
        EXPECT_EQ(d->Label10->text(), caso.numero);
        EXPECT_EQ(d->SpeedButton2->isEnabled(), !caso.numero.isEmpty());
        if (!caso.numero.isEmpty()) {
            EXPECT_EQ(seam_.beeps(), bipes + 1) << "the confirmation sound";
        } else {
            EXPECT_EQ(d->Label16->text(), QStringLiteral("0.0"));
        }
        seam_.verify();
    }
    EXPECT_FALSE(d->ComPortLeitor->discardNull());
    d->SpeedButton1->click();
    EXPECT_FALSE(d->ComPortLeitor->connected()) << "closing the dialog closes its reader";
}

// F8 is the reader's setup, never OK: with no label found OK stays out of reach, and the
// settings chosen go to PORT.INI with the port open again.
TEST_P(DetalheEtiquetaDialogTest, F8OpensTheReaderSetupAndNeverConfirms) {
    leitor(QStringLiteral("S"));
    auto d = abre(DetalheEtiqueta::kNormal);
    ASSERT_TRUE(d->B_ConfigScanner->isVisible());
    seam_.expectDialog<TF_ConfiguraPorta>([](TF_ConfiguraPorta& c) {
        c.cmbVelocidade->setCurrentText(QStringLiteral("19200"));
        c.SpeedButton2->click();
    });
    QTest::keyClick(d.get(), Qt::Key_F8);
    seam_.verify();
    EXPECT_EQ(d->result(), 0) << "the dialog did not return";
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->ComPortLeitor->connected());
    EXPECT_EQ(d->ComPortLeitor->settings().baudRate, 19200);
    QFile ini(PastaTemporaria() + QStringLiteral("PORT.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("19200"));
    QTest::keyClick(d.get(), Qt::Key_F5);
    EXPECT_TRUE(d->isVisible()) << "F5 with OK disabled does nothing";
}

// Typed by hand: a label of a closed order is found for a second copy but refused for a reversal;
// an unknown number is refused; OK wants a known motive; Cancel with the field being edited looks
// nothing up.
TEST_P(DetalheEtiquetaDialogTest, ManualLookupAndItsChecks) {
    leitor(QString());
    execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET SITUACAO = 'F'"));
    {
        auto d = abre(DetalheEtiqueta::kNormal);
        EXPECT_TRUE(d->AdrockRadioButton2->isChecked());
        EXPECT_FALSE(d->AdrockRadioButton1->isEnabled());
        EXPECT_TRUE(d->pnlMotivoSegundaVia->isVisible());
        EXPECT_FALSE(d->pnlMotivoEstorno->isVisible());
        QTest::keyClicks(d->Edit1, kNumero);
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        EXPECT_TRUE(d->SpeedButton2->isEnabled());
        EXPECT_EQ(d->Label4->text(), QStringLiteral("10101 - PERNIL"));
        EXPECT_EQ(d->Label16->text(), QStringLiteral("12.345"));
        EXPECT_EQ(d->Label20->text(), QStringLiteral("OPERADOR1"));

        seam_.expectMessage(DetalheEtiqueta::kMotivoObrigatorio);
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        seam_.expectMessage(DetalheEtiqueta::motivoNaoEncontrado(QStringLiteral("9")));
        QTest::keyClicks(d->Edit3, QStringLiteral("9"));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        seam_.verify();
        EXPECT_TRUE(d->isVisible());
        d->Edit3->setText(QStringLiteral("1"));
        d->Edit3Exit();
        EXPECT_EQ(d->Label21->text(), QStringLiteral("ETIQUETA DANIFICADA"));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->NumeroEtiqueta(), kNumero);
        EXPECT_EQ(d->IdLoteEntrada().toInt(), 700);
    }
    {
        auto d = abre(DetalheEtiqueta::kEstornoProducao);
        EXPECT_TRUE(d->pnlMotivoEstorno->isVisible());
        seam_.expectMessage(DetalheEtiqueta::ordemEncerrada(500));
        QTest::keyClicks(d->Edit1, kNumero);
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        seam_.verify();
        EXPECT_FALSE(d->SpeedButton2->isEnabled());

        seam_.expectMessage(DetalheEtiqueta::kEtiquetaInexistente);
        d->Edit1->setText(QStringLiteral("123"));
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        seam_.verify();
        EXPECT_FALSE(d->SpeedButton2->isEnabled());
        EXPECT_EQ(d->Label10->text(), QString());

        // Cancel while the field holds an unknown number: nothing is looked up, nothing shown.
        d->Edit1->setText(QStringLiteral("999"));
        d->Edit1->setFocus();
        ASSERT_EQ(d->focusWidget(), d->Edit1);
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_TRUE(seam_.messages().filter(QStringLiteral("999")).isEmpty());
    }
    // A reversal's OK: not a cancelled label, and a known reversal motive.
    execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET SITUACAO = 'A'"));
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET CANCELADO = 1"));
    {
        auto d = abre(DetalheEtiqueta::kEstornoProducao);
        QTest::keyClicks(d->Edit1, kNumero);
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        ASSERT_TRUE(d->SpeedButton2->isEnabled());
        seam_.expectMessage(DetalheEtiqueta::kCancelada);
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        seam_.verify();
        execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET CANCELADO = 0"));
        QTest::mouseClick(d->SpeedButton4, Qt::LeftButton);
        seam_.expectMessage(DetalheEtiqueta::kMotivoEstornoObrigatorio);
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        seam_.expectMessage(DetalheEtiqueta::motivoNaoEncontrado(QStringLiteral("7")));
        d->edtMotivoEstorno->setText(QStringLiteral("7"));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        seam_.verify();
        EXPECT_TRUE(d->isVisible());
        d->edtMotivoEstorno->setText(QStringLiteral("1"));
        d->edtMotivoEstornoExit();
        EXPECT_EQ(d->lblMotivoEstorno->text(), QStringLiteral("PESO ERRADO"));
        QTest::mouseClick(d->SpeedButton2, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

// A pre-label: without production it says why, with the error its production row recorded on a
// second line; with production it shows its id and gives the label's number.
TEST_P(DetalheEtiquetaDialogTest, PreLabelShowsItsLastError) {
    leitor(QString());
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET UTILIZA_ESTEIRA_AUTOMATIZADA = 1"));
    naLinha(kDesossa);
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PRODUCAO_AUTOMATICA (ID_PRODUCAO_AUTOMATICA, ID_PRE_ETIQUETA, "
                       "ID_LOTE_ENTRADA, MENSAGEM_ERRO) VALUES (1, 55, NULL, 'Balança parada'), (2, 56, 700, "
                       "NULL)"));
    auto d = abre(DetalheEtiqueta::kNormal);
    ASSERT_TRUE(d->pnlPreEtiqueta->isVisible());
    QTest::mouseClick(d->CheckBox3, Qt::LeftButton);
    ASSERT_TRUE(d->CheckBox3->isChecked());
    seam_.expectMessage(DetalheEtiqueta::kPreEtiquetaSemProducao +
                        QStringLiteral("\rÚltima ocorrência: Balança parada"));
    QTest::keyClicks(d->Edit4, QStringLiteral("55"));
    QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
    seam_.verify();
    EXPECT_FALSE(d->SpeedButton2->isEnabled());

    d->Edit4->setText(QStringLiteral("56"));
    QTest::mouseClick(d->SpeedButton3, Qt::LeftButton);
    EXPECT_TRUE(d->SpeedButton2->isEnabled());
    EXPECT_TRUE(d->pnlIDPreEtiqueta->isVisible());
    EXPECT_EQ(d->Label33->text(), QStringLiteral("56"));
    EXPECT_EQ(d->NumeroEtiqueta(), kNumero) << "the pre-label's label";
}

// The last-label reversal looks its label up without showing the dialog: a label exactly at the
// limit by the server's clock passes, one second older is refused; the dialog then shows the
// time-limit box and the reversal is unwound.
TEST_P(DetalheEtiquetaDialogTest, LastLabelAgeAgainstTheLimitInWholeSeconds) {
    DetalheEtiqueta detalhe;
    detalhe.origemChamada = DetalheEtiqueta::kEstornoProducao;
    detalhe.v_OrigemEstorno = DetalheEtiqueta::kUltimaEtiqueta;
    detalhe.limiteTempoEstornoEtiqueta = 5;
    detalhe.empresaLinha = 1;
    for (const int idade : {5, 6}) {
        SCOPED_TRACE(idade);
        station::ResultadoBusca r;
        bool mesmoSegundo = false;
        // The server's clock must not turn a second between the label's age and the look-up.
        for (int tentativa = 0; tentativa < 50 && !mesmoSegundo; ++tentativa) {
            const QDateTime antes = db().serverTime();
            execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET DATA_ETIQUETA = :d"),
                    {{QStringLiteral("d"), antes.addSecs(-idade)}});
            r = detalhe.BuscaEtiqueta(kNumero, false);
            mesmoSegundo = db().serverTime().toSecsSinceEpoch() == antes.toSecsSinceEpoch();
        }
        ASSERT_TRUE(mesmoSegundo);
        EXPECT_EQ(r.situacao, idade <= 5 ? station::ResultadoBusca::Situacao::Encontrada
                                         : station::ResultadoBusca::Situacao::Abortada);
    }

    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET DATA_ETIQUETA = :d"),
            {{QStringLiteral("d"), db().serverTime().addSecs(-60)}});
    TF_ImpressaoEtiquetasDetalhe d(nullptr, &estado_, contexto_.get());
    d.origemChamada = DetalheEtiqueta::kEstornoProducao;
    d.v_OrigemEstorno = DetalheEtiqueta::kUltimaEtiqueta;
    d.detalhe.limiteTempoEstornoEtiqueta = 5;
    d.empresaLinha = 1;
    d.Edit1->setText(kNumero);
    seam_.expectMessageContaining(QStringLiteral(
        "ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma ultrapassou o "
        "limite de 5 segundos parametrizados. Data Produção Etiqueta: "));
    EXPECT_FALSE(d.Edit1Exit()) << "the reversal is unwound";
    seam_.verify();
    EXPECT_EQ(seam_.shownMessages().value(0).caption, QStringLiteral("Atenção"));
}

// ---- the station's F10 and F8 --------------------------------------------------------------------

class SegundaViaStationTest : public SegundaViaFixture {
protected:
    void SetUp() override {
        SegundaViaFixture::SetUp();
        if (IsSkipped())
            return;
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7, QUANTIDADE_SEGUNDA_VIA = 2"));
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        naLinha(kDesossa);
        contexto_->confirmacaoUsuario = &confirmacao_;
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
    }
    void TearDown() override {
        form_.reset();
        SegundaViaFixture::TearDown();
    }

    // The operator enters product 10101 (order 500): the station's current order.
    void entraProduto() {
        TF_ImpressaoEtiquetas& f = *form_;
        f.Edit2->setEnabled(true);
        f.Edit2Enter();
        f.Edit2->setText(QStringLiteral("10101"));
        f.Edit2Exit();
        ASSERT_EQ(f.estado.vIdTabelaPcP(), 500);
    }
    // In the detail dialog: the number typed and looked up, the motive, OK.
    void escolhe(const QString& numero, const QString& motivo) {
        seam_.expectDialog<TF_ImpressaoEtiquetasDetalhe>([numero, motivo](TF_ImpressaoEtiquetasDetalhe& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Segunda Via"));
            QTest::keyClicks(d.Edit1, numero);
            QTest::mouseClick(d.SpeedButton4, Qt::LeftButton);
            QTest::keyClicks(d.Edit3, motivo);
            QTest::mouseClick(d.SpeedButton2, Qt::LeftButton);
        });
    }
    bool terminou() {
        return form_->v_gera_etiqueta &&
               QTest::qWaitFor([&] { return form_->v_gera_etiqueta->processoTerminado(); }, 30000);
    }
    qint64 proximoNumero() { return db().nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")); }

    tools::PrinterCapture printer_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// F8 reprints this terminal's newest label of the order, F10 the label the dialog found: both reach
// the printer with the label's own number and weight and the second-copy mark, register no box
// and draw no number. Only the second copy has a motive and counts against the limit; both records
// name the label and the terminal.
TEST_P(SegundaViaStationTest, ReprintsCarryTheLabelAndTheMark) {
    entraProduto();
    const qint64 antes = proximoNumero();

    confirma(supervisor_);
    QTest::keyClick(form_.get(), Qt::Key_F8);
    seam_.verify();
    ASSERT_TRUE(terminou());
    ASSERT_TRUE(printer_.waitForJobs(1));
    const QString reimpressa = QString::fromUtf8(printer_.jobs().value(0));
    EXPECT_TRUE(reimpressa.contains(QStringLiteral("^FD") + kNumero + QStringLiteral("^FS")))
        << reimpressa.toStdString();
    EXPECT_TRUE(reimpressa.contains(QStringLiteral("^FD12.345^FS"))) << reimpressa.toStdString();
    EXPECT_TRUE(reimpressa.contains(QStringLiteral("^FD2a VIA^FS"))) << reimpressa.toStdString();
    EXPECT_TRUE(form_->estado.ultima_etiqueta);
    EXPECT_TRUE(form_->estado.pesagemAtiva);
    EXPECT_EQ(copias(false), 1);
    EXPECT_EQ(copias(true), 0) << "a last-label reprint is no second copy";
    EXPECT_EQ(valor(QStringLiteral("SELECT CAST(ID_LOTE_ENTRADA AS VARCHAR(10)) || '/' || ESTACAO FROM "
                                   "NORIX_PCP.SEGUNDA_VIA"))
                  .toString(),
              QStringLiteral("700/") + kTerminal);

    confirma(supervisor_);
    escolhe(kNumero, QStringLiteral("1"));
    QTest::keyClick(form_.get(), Qt::Key_F10);
    seam_.verify();
    ASSERT_TRUE(terminou());
    ASSERT_TRUE(printer_.waitForJobs(2));
    const QString copia = QString::fromUtf8(printer_.jobs().value(1));
    EXPECT_TRUE(copia.contains(QStringLiteral("^FD") + kNumero + QStringLiteral("^FS")))
        << copia.toStdString();
    EXPECT_TRUE(copia.contains(QStringLiteral("^FD12.345^FS"))) << copia.toStdString();
    EXPECT_TRUE(copia.contains(QStringLiteral("^FD2a VIA^FS"))) << copia.toStdString();
    EXPECT_EQ(copias(true), 1);
    EXPECT_EQ(marca(), 1);
    EXPECT_TRUE(form_->estado.producao);
    EXPECT_TRUE(form_->estado.pesagemAtiva);
    EXPECT_FALSE(form_->Edit2->isEnabled());
    EXPECT_FALSE(form_->BitBtn3->isEnabled());

    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA")).toInt(), 1)
        << "no box registered";
    EXPECT_EQ(proximoNumero(), antes + 1) << "no number drawn";
}

// The second-copy limit: with two copies recorded and the label marked, the limit is shown and
// nothing printed; without a limit every copy shows limit 0, and a label never copied still prints.
TEST_P(SegundaViaStationTest, SecondCopyLimit) {
    const struct {
        const char* caso;
        QVariant limite;
        int copiasGravadas;
        int marcada;
        int limiteMostrado;
        bool imprime;
    } casos[] = {
        {"limit reached", 2, 2, 1, 2, false},
        {"no limit, never copied", QVariant(), 0, 0, 0, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        execute(QStringLiteral("DELETE FROM NORIX_PCP.SEGUNDA_VIA"));
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET QUANTIDADE_SEGUNDA_VIA = :l"),
                {{QStringLiteral("l"), caso.limite}});
        execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET SEGUNDA_VIA = :m"),
                {{QStringLiteral("m"), caso.marcada}});
        for (int i = 0; i < caso.copiasGravadas; ++i)
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.SEGUNDA_VIA (ID_LOTE_ENTRADA, ID_MOTIVO_SEGUNDA_VIA, "
                               "ESTACAO) VALUES (700, 1, 'OUTRA')"));
        form_->parametros->abre(1, form_->estado);
        form_->v_gera_etiqueta.reset();
        const int jobs = printer_.jobs().size();
        confirma(supervisor_);
        escolhe(kNumero, QStringLiteral("1"));
        seam_.expectMessage(SegundaViaEstacao::mensagemLimite(kNumero, caso.limiteMostrado));
        QTest::keyClick(form_.get(), Qt::Key_F10);
        seam_.verify();
        if (caso.imprime) {
            ASSERT_TRUE(terminou());
            ASSERT_TRUE(printer_.waitForJobs(jobs + 1));
            EXPECT_EQ(copias(true), caso.copiasGravadas + 1);
        } else {
            EXPECT_FALSE(form_->v_gera_etiqueta) << "nothing sent";
            EXPECT_EQ(copias(true), caso.copiasGravadas);
        }
    }
}

// Refusals: a confirmed user without the right is told so and the station weighs again; F8 with
// no label of this terminal, order and origin says so.
TEST_P(SegundaViaStationTest, RefusalsLeaveTheStationWeighing) {
    const QString semDireito = QStringLiteral("sem_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    suite::createUser(db(), semDireito, QStringLiteral("segredo"));
    funcionario(semDireito.toUpper(), 0);
    confirma(semDireito);
    seam_.expectMessage(SegundaViaEstacao::kSemPermissaoSegundaVia);
    QTest::keyClick(form_.get(), Qt::Key_F10);
    seam_.verify();
    EXPECT_TRUE(form_->estado.pesagemAtiva);
    EXPECT_TRUE(form_->estado.producao);
    EXPECT_FALSE(form_->v_gera_etiqueta);

    confirma(semDireito);
    seam_.expectMessage(SegundaViaEstacao::kSemPermissaoReimpressao);
    QTest::keyClick(form_.get(), Qt::Key_F8);
    seam_.verify();

    entraProduto();
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET NOME_TERMINAL = 'OUTRA'"));
    confirma(supervisor_);
    seam_.expectMessage(SegundaViaEstacao::kEtiquetaInexistente);
    QTest::keyClick(form_.get(), Qt::Key_F8);
    seam_.verify();
    EXPECT_FALSE(form_->v_gera_etiqueta);
    EXPECT_TRUE(form_->B_Producao->isEnabled());
    EXPECT_EQ(copias(false), 0);
}

// A second copy the printer never took leaves no trace: its record is gone and the label's mark is
// what it was, so the copy does not count against the limit.
TEST_P(SegundaViaStationTest, AFailedSecondCopyLeavesNoTrace) {
    printer_.setMode(tools::PrinterCapture::Mode::Refuse);
    confirma(supervisor_);
    escolhe(kNumero, QStringLiteral("1"));
    seam_.expectMessageContaining(QString());  // the printer's failure
    QTest::keyClick(form_.get(), Qt::Key_F10);
    ASSERT_TRUE(terminou());
    ASSERT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 10000));
    seam_.verify();
    EXPECT_EQ(copias(false), 0);
    EXPECT_EQ(marca(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA")).toInt(), 1);
}

NORIX_INSTANTIATE_BACKENDS(DetalheEtiquetaDialogTest);
NORIX_INSTANTIATE_BACKENDS(SegundaViaStationTest);

}  // namespace
}  // namespace norix::test
