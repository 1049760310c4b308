#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

const QString kEanNaoLocalizado =
    QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado.");

// The real station on a line that identifies its product by barcode, with the terminal's reader
// either serial (a pseudo-terminal as COM2, packets ending in CR) or a keyboard reader. What the
// product box's exit handling is asked to enter is recorded, with the box's text at that moment.
class StationReaderTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        execute(
            QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET IDENTIFICA_PRODUTO_PRODUZIR = 'B', "
                           "LOCALIZA_OP_SAID_PROD_CODBARRA = 0"));
        naLinha(kDesossa);
        ambiente_.mapAllComToNothing();
        ambiente_.mapCom(2, pty_.path());
        balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"), QString(), 0, 1);
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    TF_ImpressaoEtiquetas& abre(const QString& tipoLeitor) {
        execute(QStringLiteral(
                    "UPDATE NORIX_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = :tipo, PORTA_LEITOR = 'COM2', "
                    "BITS_SEGUNDOS_LEITOR = 9600, BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1, "
                    "STRING_FIM_LEITOR = :fim"),
                {{QStringLiteral("tipo"), tipoLeitor}, {QStringLiteral("fim"), QStringLiteral("\r")}});
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        form_->Edit2->setEnabled(true);  // production started
        QObject::connect(form_->Edit2, &QLineEdit::editingFinished, form_.get(),
                         [this] { entradas_.append(form_->Edit2->text()); });
        return *form_;
    }
    // Keys into the product box, `intervalo` ms of the station's clock apart.
    void digita(const QString& texto, int intervalo) {
        for (QChar k : texto) {
            QTest::keyClick(form_->Edit2, k.toLatin1());
            seam_.advance(intervalo);
        }
    }
    void enter() { QTest::keyClick(form_->Edit2, Qt::Key_Return); }

    ScriptedSeam seam_;
    DeviceEnvironment ambiente_;
    TestPty pty_;
    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
    QStringList entradas_;
};

// A scanned EAN arrives as one packet, NULs and all; its product goes into the box and is entered.
// A packet of spaces only clears the box; an EAN that is not registered says so and leaves the box
// empty. The reader's port takes NULs as they come again once a packet is handled.
TEST_P(StationReaderTest, SerialReaderEntersTheScannedProduct) {
    TF_ImpressaoEtiquetas& form = abre(QStringLiteral("S"));
    ASSERT_TRUE(form.ComPortLeitor->connected());
    form.Label5->setText(QStringLiteral("PRODUTO ANTERIOR"));
    QSignalSpy saidas(form.Edit2, &QLineEdit::editingFinished);

    pty_.write(QByteArray("   \r#7891234#567895#\r").replace('#', QByteArray(1, '\0')));
    ASSERT_TRUE(saidas.wait(5000));
    EXPECT_EQ(entradas_, QStringList{QStringLiteral("10101")});
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QString());
    EXPECT_EQ(form.estado.codigoEAN13LidoOld, QStringLiteral("7891234567895"));
    EXPECT_EQ(form.estado.codigoEAN13Lido, QString());
    EXPECT_FALSE(form.ComPortLeitor->discardNull());
    seam_.advance(1000);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101")) << "a scan is not wiped as slow typing";

    entradas_.clear();
    seam_.expectMessage(kEanNaoLocalizado);
    pty_.write("7890000000000\r");
    ASSERT_TRUE(saidas.wait(5000));
    EXPECT_EQ(entradas_, QStringList{QString()});
    EXPECT_EQ(form.estado.codigoEAN13LidoOld, QString());
    seam_.verify();

    form.FormClose();
    EXPECT_FALSE(form.ComPortLeitor->connected());
}

// A keyboard reader types its EAN fast and ends with Enter: one code, letters dropped. Typing
// slower than the reader's interval wipes the box, and its Enter enters nothing.
TEST_P(StationReaderTest, KeyboardReaderTellsAScanFromTyping) {
    TF_ImpressaoEtiquetas& form = abre(QStringLiteral("U"));
    EXPECT_FALSE(form.ComPortLeitor->connected());

    digita(QStringLiteral("78912a34567895"), 10);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("7891234567895"));
    enter();
    EXPECT_EQ(entradas_, QStringList{QStringLiteral("10101")});
    seam_.advance(1000);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));

    entradas_.clear();
    form.Edit2->clear();
    seam_.advance(1000);
    digita(QStringLiteral("7891234567895"), 250);
    EXPECT_EQ(form.Edit2->text(), QString());
    enter();
    EXPECT_TRUE(entradas_.isEmpty()) << entradas_.join(u',').toStdString();

    seam_.expectMessage(kEanNaoLocalizado);
    digita(QStringLiteral("7890000000000"), 5);
    enter();
    EXPECT_EQ(entradas_, QStringList{QString()});
}

NORIX_INSTANTIATE_BACKENDS(StationReaderTest);

}  // namespace
}  // namespace norix::test
