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

// The function keys are what the operator reads from across the line: their captions are fixed.
TEST_F(StationForm, FunctionKeysAndToolBarCarryTheirCaptions) {
    TF_ImpressaoEtiquetas form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Saída da Produção"));
    const struct {
        QPushButton* botao;
        const char16_t* texto;
        bool visivel;
        bool habilitado;
    } casos[] = {
        {form.B_Sair, u"&Sair", true, true},
        {form.B_SaldoProducao, u"Saldo &Produção", true, false},
        {form.btnEtqPallet, u"Etq. Pallet", false, true},
        {form.btnCarregarGRF, u"&Carregar GRF", false, true},
        {form.btnLerPreEtiqueta, u"<F9> &Ler Pré-Etiqueta", true, false},
        {form.B_Producao, u"<F1> Pr&odução", true, true},
        {form.btnProduto, u"<F2> Produto", true, true},
        {form.B_UltimaEtiqueta, u"<F8> Última Etq", true, true},
        {form.B_SegundaVia, u"<F10>2ª &Via", true, true},
        {form.B_Estorno, u"<F11>&Estorno", true, true},
        {form.b_EstornaUltimaEtiqueta, u"<Alt+F11>&Est. Última", true, true},
        {form.B_Tara, u"<Alt+F6>Tara", true, true},
        {form.B_Lote, u"<Alt+F9>&Lote", true, true},
        {form.B_Reprocessamento, u"<F7>Repro&cessar", false, false},
        {form.b_parar, u"<F12> Parar", true, true},
    };
    form.show();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.botao->objectName().toStdString());
        EXPECT_EQ(caso.botao->text(), QString::fromUtf16(caso.texto));
        EXPECT_EQ(caso.botao->isVisible(), caso.visivel);
        EXPECT_EQ(caso.botao->isEnabled(), caso.habilitado);
        if (caso.visivel) {  // a gloved finger needs room, and no caption may be cut
            EXPECT_GE(caso.botao->height(), 44);
            EXPECT_GE(caso.botao->width(),
                      caso.botao->fontMetrics().horizontalAdvance(QString(caso.botao->text()).remove(u'&')));
        }
    }
    EXPECT_EQ(form.CheckBox2->toolTip(),
              QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
    EXPECT_EQ(form.BitBtn3->toolTip(), QStringLiteral("Confirma Impressão da Etiqueta"));
    EXPECT_EQ(form.SpeedButton1->toolTip(), QStringLiteral("Pesquisa Produto"));
    EXPECT_EQ(form.cmbClassificar->count(), 3);
    EXPECT_EQ(form.cmbItens->itemText(1), QStringLiteral("Minha Estação"));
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
