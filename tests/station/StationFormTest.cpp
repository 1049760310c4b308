#include <gtest/gtest.h>

#include "U_ImpressaoEtiquetas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>

#include "TestSupport.h"

namespace norix::station {
namespace {

// Showing a window on the offscreen platform says so once.
class StationForm : public ::testing::Test {
protected:
    void SetUp() override {
        test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    }
};

// The function keys are what the operator reads and presses with gloves: the ones the station
// starts with are shown (or hidden) and enabled as it opens, large enough to touch, and no caption
// is cut.
TEST_F(StationForm, FunctionKeysAreTouchSizedAndUncut) {
    TF_ImpressaoEtiquetas form;
    const struct {
        QPushButton* botao;
        bool visivel;
        bool habilitado;
    } casos[] = {
        {form.B_Sair, true, true},
        {form.B_SaldoProducao, true, false},
        {form.btnEtqPallet, false, true},
        {form.btnCarregarGRF, false, true},
        {form.btnLerPreEtiqueta, true, false},
        {form.B_Producao, true, true},
        {form.btnProduto, true, true},
        {form.B_UltimaEtiqueta, true, true},
        {form.B_SegundaVia, true, true},
        {form.B_Estorno, true, true},
        {form.b_EstornaUltimaEtiqueta, true, true},
        {form.B_Tara, true, true},
        {form.B_Lote, true, true},
        {form.B_Reprocessamento, false, false},
        {form.b_parar, true, true},
    };
    form.show();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.botao->objectName().toStdString());
        EXPECT_EQ(caso.botao->isVisible(), caso.visivel);
        EXPECT_EQ(caso.botao->isEnabled(), caso.habilitado);
        if (caso.visivel) {
            EXPECT_GE(caso.botao->height(), 44);
            EXPECT_GE(caso.botao->width(),
                      caso.botao->fontMetrics().horizontalAdvance(QString(caso.botao->text()).remove(u'&')));
        }
    }
}

// The login narrows the form to 1035 - 211 on lines without process steps and shortens the
// header by the rows it hides: the layout must allow both.
TEST_F(StationForm, NarrowFormAndShortHeaderFit) {
    TF_ImpressaoEtiquetas form;
    EXPECT_EQ(form.pnlProdutosProcessos->width(), TF_ImpressaoEtiquetas::larguraProdutosProcessos);
    EXPECT_EQ(form.PnlResumo->width(), TF_ImpressaoEtiquetas::larguraResumo);
    form.show();
    EXPECT_EQ(form.width(), TF_ImpressaoEtiquetas::larguraComEtapas);

    form.pnlProdutosProcessos->setVisible(false);
    form.pnlProcesso->setVisible(false);
    form.pnlEtiqueta->setVisible(false);
    form.Panel3->setFixedHeight(TF_ImpressaoEtiquetas::alturaCabecalho - form.pnlProcesso->height() -
                                form.pnlEtiqueta->height());
    const int estreita =
        TF_ImpressaoEtiquetas::larguraBaseSemEtapas - TF_ImpressaoEtiquetas::larguraProdutosProcessos;
    form.layout()->activate();
    form.resize(estreita, form.height());
    EXPECT_EQ(form.width(), estreita);
    EXPECT_LE(form.minimumSizeHint().width(), estreita);
    EXPECT_GE(form.DBLookupComboBox2->height(), 30);
    EXPECT_TRUE(form.DBLookupComboBox2->isVisible());
}

// A picture of the form for whoever looks at the screens (set NORIX_SCREENS to a folder).
TEST_F(StationForm, Screenshot) {
    const QString pasta = qEnvironmentVariable("NORIX_SCREENS");
    if (pasta.isEmpty())
        GTEST_SKIP() << "NORIX_SCREENS not set";
    TF_ImpressaoEtiquetas form;
    form.show();
    ASSERT_TRUE(form.grab().save(QDir(pasta).filePath(QStringLiteral("station.png"))));
}

}  // namespace
}  // namespace norix::station
