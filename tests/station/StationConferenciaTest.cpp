// Reading the internal labels of a box at the real station form, on both backends: the checking
// dialog opened by the product entry, the labels read by a keyboard reader or by a serial reader
// on a pseudo-terminal, the piece count they make, and the box registered with exactly them.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "OperadorEstacao.h"
#include "PrinterCapture.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetaConferencia.h"
#include "U_ImpressaoEtiquetas.h"
#include "printing/PrinterSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetaConferencia;
using station::TF_ImpressaoEtiquetas;

// Internal labels of order item 600, product 10101 (ids 1 to 4), and one already in a box.
QString interna(int sequencia) {
    return QStringLiteral("000000060000010101%1").arg(sequencia, 4, 10, QLatin1Char('0'));
}
const QString kCaixaAnterior = QStringLiteral("000000900117");

// Today's order 500 of the deboning line, its item 600 of product 10101 whose boxes need their
// internal labels, a layout, a loopback printer, and the terminal's reader (keyboard or serial on
// a pseudo-terminal as COM2).
class StationConferenciaTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        QSettings(QString::fromLocal8Bit(qgetenv("NORIX_TERMINAL_SETTINGS")), QSettings::IniFormat)
            .setValue(printing::kTcpStatusTimeout, 2000);
        ambiente_.mapAllComToNothing();
        ambiente_.mapCom(2, pty_.path());
        for (const char* sql : {
                 "UPDATE NORIX_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = '7'",
                 "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) VALUES "
                 "(1, 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                 "LAYOUT_ETIQUETA) VALUES (30, 'Caixa', 1, 1, "
                 "'SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL', '^XA^FD<<CAIXA>>^FS^XZ')",
                 "UPDATE NORIX_VEN.PRODUTO SET IMPRIMIR_ETIQUETA_PRODUCAO = 1, DIAS_VALIDADE = 30, "
                 "TIPO_UNIDADE_MEDIDA = 'K', EXIGE_ETIQUETA_INTERNA = 1",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) VALUES (1, 1, 42, 'Lote 42')",
                 "INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)",
                 "UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20",
                 "UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7",
                 "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) VALUES (9001, "
                 "'000000900117')",
             })
            execute(QString::fromUtf8(sql));
        ordem(500, kDesossa, 1, QVariant());
        item(600, 500, 1, 1, 100000);
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 30, QUANTIDADE_PRODUZIDA = 0"));
        for (int id = 1; id <= 5; ++id)
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, "
                               "ID_LOTE_ENTRADA) VALUES (:id, :codigo, :lote)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("codigo"), interna(id)},
                 {QStringLiteral("lote"), id == 5 ? QVariant(9001) : QVariant()}});
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        naLinha(kDesossa);
        qputenv("NORIX_STATE_DIRECTORY", temporaryFolder().toLocal8Bit());
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    // The station, its terminal's reader of type `tipoLeitor` ("S": serial on COM2).
    TF_ImpressaoEtiquetas& abre(const QString& tipoLeitor) {
        execute(QStringLiteral(
                    "UPDATE NORIX_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = :tipo, PORTA_LEITOR = 'COM2', "
                    "BITS_SEGUNDOS_LEITOR = 9600, BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1, "
                    "STRING_FIM_LEITOR = :fim"),
                {{QStringLiteral("tipo"), tipoLeitor}, {QStringLiteral("fim"), QStringLiteral("\r")}});
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        contexto_->portaImpressora = printer_.address();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        form_->Edit2->setEnabled(true);  // production started
        return *form_;
    }

    // A keyboard reader reads a label into the dialog's field: its code between "=" and "&", and
    // Enter, faster than the dialog's reader interval.
    static void leTeclado(TF_ImpressaoEtiquetaConferencia& d, const QString& codigo) {
        QTest::keyClicks(d.edtCodBarManual, u'=' + codigo + u'&');
        QTest::keyClick(d.edtCodBarManual, Qt::Key_Return);
    }
    static QStringList lista(const TF_ImpressaoEtiquetaConferencia& d) {
        QStringList codigos;
        for (int i = 0; i < d.DBGrid1->rowCount(); ++i)
            codigos << d.DBGrid1->item(i, 0)->text();
        return codigos;
    }
    // The ids of the internal labels linked to the box of `numero`.
    QList<int> ligadas(const QString& numero) {
        db::Query q(db());
        q.setSql(QStringLiteral(
            "SELECT E.ID_ETIQUETA_INTERNA FROM NORIX_PCP.ETIQUETA_INTERNA E JOIN NORIX_PCP.LOTE_ENTRADA L "
            "ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA WHERE L.NUMERO_CAIXA = :n ORDER BY "
            "E.ID_ETIQUETA_INTERNA"));
        q.setParam(QStringLiteral("n"), numero);
        q.open();
        QList<int> ids;
        for (q.first(); !q.eof(); q.next())
            ids << int(q.asInteger(QStringLiteral("ID_ETIQUETA_INTERNA")));
        return ids;
    }
    // The settled box confirmed as the operator does (F5), and its label job's end.
    QString confirmaCaixa() {
        TF_ImpressaoEtiquetas& f = *form_;
        f.lblPesoLiq->setText(QStringLiteral("12.500"));  // the scale's settled net weight
        f.HabilitaConfirmacao(true);
        f.BitBtn3Click();
        if (!f.v_gera_etiqueta)
            return {};
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.v_gera_etiqueta->processoTerminado(); }, 30000));
        return valor(QStringLiteral("SELECT MAX(NUMERO_CAIXA) FROM NORIX_PCP.LOTE_ENTRADA WHERE "
                                    "ID_LOTE_ENTRADA <> 9001"))
            .toString();
    }

    DeviceEnvironment ambiente_;
    TestPty pty_;
    tools::PrinterCapture printer_;
    ScriptedSeam seam_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// The product entered opens "Etiquetas Lidas"; a keyboard reader reads the labels: a code of 21
// characters, a label read twice and a label already in a box are refused with their messages,
// the others are listed and counted. F5 makes the piece count the labels read, read-only, and
// the box confirmed is registered with exactly those labels.
TEST_P(StationConferenciaTest, KeyboardReaderLabelsBecomeTheBoxesPieces) {
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("U"));
    seam_.expectDialog<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Etiquetas Lidas"));
        EXPECT_EQ(d.lblLidas->text(), QStringLiteral("000"));
        EXPECT_FALSE(f.estado.pesagemAtiva) << "no box is weighed while its labels are read";
        leTeclado(d, interna(1).left(21));
        leTeclado(d, interna(1));
        EXPECT_EQ(d.lblLidas->text(), QStringLiteral("001"));
        leTeclado(d, interna(1));
        leTeclado(d, interna(5));
        leTeclado(d, interna(2));
        // Typed without the reader's marks the code counts the same.
        QTest::keyClicks(d.edtCodBarManual, interna(3));
        QTest::keyClick(d.edtCodBarManual, Qt::Key_Return);
        EXPECT_EQ(d.lblLidas->text(), QStringLiteral("003"));
        EXPECT_EQ(lista(d), (QStringList{interna(1), interna(2), interna(3)}));
        EXPECT_TRUE(d.edtCodBarManual->text().isEmpty());
        QTest::keyClick(d.edtCodBarManual, Qt::Key_F5);
    });
    seam_.expectMessage(QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!"));
    seam_.expectMessage(QStringLiteral("Etiqueta já Lida!"));
    seam_.expectMessage(QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( ") +
                        kCaixaAnterior + QStringLiteral(")!"));
    entraProduto(f, QStringLiteral("10101"));
    seam_.verify();
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 3);
    EXPECT_TRUE(f.AdrockSpinEdit1->isReadOnly());
    ASSERT_EQ(f.estado.etiquetaInterna.size(), 3);
    EXPECT_TRUE(f.estado.pesagemAtiva) << "confirmed, the box is weighed";

    // F3 shows the labels read for the box again.
    seam_.expectDialog<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia& d) {
        EXPECT_EQ(d.lblLidas->text(), QStringLiteral("003"));
        EXPECT_EQ(lista(d), (QStringList{interna(1), interna(2), interna(3)}));
        QTest::keyClick(d.edtCodBarManual, Qt::Key_F5);
    });
    QTest::keyClick(&f, Qt::Key_F3);
    seam_.verify();
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 3);

    const QString caixa = confirmaCaixa();
    ASSERT_FALSE(caixa.isEmpty());
    ASSERT_TRUE(printer_.waitForJobs(1));
    EXPECT_EQ(ligadas(caixa), (QList<int>{1, 2, 3}));
    EXPECT_EQ(valor(QStringLiteral("SELECT QUANTIDADE FROM NORIX_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :n"),
                    {{QStringLiteral("n"), caixa}})
                  .toInt(),
              3);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ETIQUETA_INTERNA WHERE ID_ETIQUETA_INTERNA = 4 "
                             "AND ID_LOTE_ENTRADA IS NULL"))
            .toInt(),
        1);
    EXPECT_TRUE(f.estado.etiquetaInterna.isEmpty()) << "the next box reads its own";
}

// The terminal's serial reader (a pseudo-terminal): the station lends its port to the dialog,
// which reads each packet's code after "="; the first label fixes the product. Esc closes without
// the labels, and the station reads its own port again.
TEST_P(StationConferenciaTest, SerialReaderOnItsPortAndEscDropsTheLabels) {
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA) "
                       "VALUES (6, '0000000600000101020001')"));
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("S"));
    ASSERT_TRUE(f.ComPortLeitor->connected());
    const auto recebe = [&](TF_ImpressaoEtiquetaConferencia& d, const QByteArray& pacote,
                            const QString& lidas) {
        pty_.write(pacote);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.lblLidas->text() == lidas; }, 5000))
            << pacote.constData() << " " << d.lblLidas->text().toStdString();
    };
    seam_.expectDialog<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia& d) {
        EXPECT_FALSE(f.ComPortLeitor->connected()) << "the dialog reads the reader's port";
        EXPECT_TRUE(d.ComPortLeitor->connected());
        EXPECT_TRUE(d.edtCodBarManual->isReadOnly());
        recebe(d, "QR=0000000600000101020001&\r", QStringLiteral("001"));
        // A label of the product of the order, after one of another product.
        seam_.expectMessage(
            QStringLiteral("Etiqueta pertence ao produto (10101), diferente do produto da produção!"));
        pty_.write(("=" + interna(1) + "\r").toLatin1());
        EXPECT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 5000));
        EXPECT_EQ(d.lblLidas->text(), QStringLiteral("001"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    entraProduto(f, QStringLiteral("10101"));
    seam_.verify();
    EXPECT_TRUE(f.estado.etiquetaInterna.isEmpty());
    EXPECT_TRUE(f.ComPortLeitor->connected()) << "the station's reader is back";

    // Without its labels the box is not confirmed.
    seam_.expectMessageContaining(QStringLiteral("É necessário informar as etiquetas Internas <F3>"));
    EXPECT_TRUE(confirmaCaixa().isEmpty());
    seam_.verify();
    EXPECT_EQ(caixasRegistradas(), 0);
}

// "&ESC - Cancela" with labels read asks first: No keeps reading, Yes drops the labels and the
// piece count.
TEST_P(StationConferenciaTest, CancelAsksBeforeDroppingTheLabelsRead) {
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("U"));
    const QString pergunta =
        QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");
    seam_.expectDialog<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia& d) {
        leTeclado(d, interna(1));
        seam_.expectQuestion(pergunta, false);
        d.SpeedButton1->click();
        EXPECT_TRUE(d.isVisible()) << "No: the dialog stays";
        EXPECT_EQ(d.lblLidas->text(), QStringLiteral("001"));
        seam_.expectQuestion(pergunta, true);
        d.SpeedButton1->click();
        EXPECT_FALSE(d.vConfirmado);
    });
    entraProduto(f, QStringLiteral("10101"));
    seam_.verify();
    EXPECT_EQ(f.AdrockSpinEdit1->value(), 0);
    EXPECT_TRUE(f.estado.etiquetaInterna.isEmpty());
}

// Another terminal takes a label into its box after this terminal read it: the registration finds
// it taken, the box is cancelled with its coded reason, no label reaches the printer, and the
// labels read with it stay free.
TEST_P(StationConferenciaTest, LabelTakenByAnotherTerminalCancelsTheBox) {
    TF_ImpressaoEtiquetas& f = abre(QStringLiteral("U"));
    seam_.expectDialog<TF_ImpressaoEtiquetaConferencia>([&](TF_ImpressaoEtiquetaConferencia& d) {
        for (int i : {1, 2, 3})
            leTeclado(d, interna(i));
        QTest::keyClick(d.edtCodBarManual, Qt::Key_F5);
    });
    entraProduto(f, QStringLiteral("10101"));
    seam_.verify();
    ASSERT_EQ(f.AdrockSpinEdit1->value(), 3);

    std::unique_ptr<db::Database> outro = connectAgain();
    outro->execute(
        QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) "
                       "VALUES (9002, '000000900217')"));
    outro->execute(QStringLiteral(
        "UPDATE NORIX_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = 9002 WHERE ID_ETIQUETA_INTERNA = 2"));

    seam_.expectMessageContaining(QStringLiteral("Etiqueta interna 2 já está em outra caixa!"));
    confirmaCaixa();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seam_.done(); }, 10000));
    seam_.verify();
    const QString motivo =
        valor(QStringLiteral("SELECT MOTIVO FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO")).toString();
    EXPECT_TRUE(motivo.startsWith(QStringLiteral("05-"))) << motivo.toStdString();
    EXPECT_TRUE(printer_.jobs().isEmpty());
    EXPECT_EQ(ligadas(QStringLiteral("000000900217")), (QList<int>{2}));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.ETIQUETA_INTERNA WHERE ID_LOTE_ENTRADA IS NULL"))
            .toInt(),
        3)
        << "labels 1, 3 and 4 stay free";
}

NORIX_INSTANTIATE_BACKENDS(StationConferenciaTest);

}  // namespace
}  // namespace norix::test
