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
        ordem(1, kDesossa, 1, 0);  // product 10101 is produced under an order of the line
        item(1, 1, 1, 1);
        execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)"));
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1"));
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
        semEntrada();
        return *form_;
    }
    // The product box's exit handling records the box's text as the product entered first thing:
    // a marker there tells whether it ran since, and with what.
    void semEntrada() { form_->estado.codigo_produto_new = kNenhuma; }
    QString entrada() const { return form_->estado.codigo_produto_new; }
    bool aguardaEntrada() {
        return QTest::qWaitFor([&] { return entrada() != kNenhuma; }, 5000);
    }
    static inline const QString kNenhuma = QStringLiteral("(no entry)");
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
};

// A scanned EAN arrives as one packet, NULs and all; its product goes into the box and is entered.
// A packet of spaces only clears the box; an EAN that is not registered says so and leaves the box
// empty. The reader's port takes NULs as they come again once a packet is handled.
TEST_P(StationReaderTest, SerialReaderEntersTheScannedProduct) {
    TF_ImpressaoEtiquetas& form = abre(QStringLiteral("S"));
    ASSERT_TRUE(form.ComPortLeitor->connected());
    form.Label5->setText(QStringLiteral("PRODUTO ANTERIOR"));

    pty_.write(QByteArray("   \r#7891234#567895#\r").replace('#', QByteArray(1, '\0')));
    ASSERT_TRUE(aguardaEntrada());
    EXPECT_EQ(entrada(), QStringLiteral("10101"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    EXPECT_NE(form.Label5->text(), QStringLiteral("PRODUTO ANTERIOR"));
    EXPECT_EQ(form.estado.codigoEAN13LidoOld, QStringLiteral("7891234567895"));
    EXPECT_EQ(form.estado.codigoEAN13Lido, QString());
    EXPECT_FALSE(form.ComPortLeitor->discardNull());
    seam_.advance(1000);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101")) << "a scan is not wiped as slow typing";

    EXPECT_FALSE(form.Label22->text().isEmpty()) << "the product's lot";
    EXPECT_FALSE(form.Label16->text().isEmpty());

    semEntrada();
    seam_.expectMessage(kEanNaoLocalizado);
    pty_.write("7890000000000\r");
    ASSERT_TRUE(aguardaEntrada());
    EXPECT_EQ(entrada(), QString());
    EXPECT_EQ(form.estado.codigoEAN13LidoOld, QString());
    EXPECT_TRUE(form.Label22->text().isEmpty()) << "no lot without a product";
    EXPECT_TRUE(form.Label16->text().isEmpty());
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
    EXPECT_EQ(entrada(), QStringLiteral("10101"));
    seam_.advance(1000);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));

    form.Edit2->clear();
    seam_.advance(1000);
    semEntrada();
    digita(QStringLiteral("7891234567895"), 250);
    EXPECT_EQ(form.Edit2->text(), QString());
    enter();
    EXPECT_EQ(entrada(), kNenhuma);

    seam_.expectMessage(kEanNaoLocalizado);
    digita(QStringLiteral("7890000000000"), 5);
    enter();
    EXPECT_EQ(entrada(), QString());
}

NORIX_INSTANTIATE_BACKENDS(StationReaderTest);

}  // namespace
}  // namespace norix::test
