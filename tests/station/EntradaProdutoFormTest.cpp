#include <gtest/gtest.h>

#include "C_PesquisaGlobal5.h"
#include "Lampada.h"
#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetaConferencia.h"
#include "U_ImpressaoEtiquetaInternaGRF.h"
#include "U_ImpressaoEtiquetas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

// The station shown on the deboning line with production started: product 10101 (with EAN and a
// plastic packaging) is an item of order 500; the carcass-with-bone line 5 has order 600.
class EntradaProdutoFormTest : public StationCoreFixture {
protected:
    static constexpr int kTendal = 5;
    static inline const QString kPorcionado = QStringLiteral("F0001010100125000100000405032026");

    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        execute(QStringLiteral(
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
            "ATIVA, TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO) VALUES (5, 1, "
            "'TENDAL', 1, 'T', 1, 0)"));
        execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET INFORMAR_QTDE_PECAS = 1"));
        execute(
            QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO, UTILIZA_EMBALAGEM_PLASTICA, "
                           "PESO_EMBALAGEM_PLASTICA, QUANTIDADE_EMBALAGEM) VALUES (1, 0.3, 1, 0.05, 6)"));
        execute(
            QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20, ORIGEM = 'P', "
                           "CODIGO_MATERIAL = NULL"));
        execute(QStringLiteral(
            "INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (1, 'PERNIL')"));
        execute(
            QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET CODIGO_MATERIAL = 1 WHERE SEQUENCIAL_PRODUTO = 1"));
        ordem(500, kDesossa, 1, 0);
        item(1, 500, 1, 1);
        ordem(600, kTendal, 1, 0);
        item(2, 600, 1, 1);
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
    }
    void TearDown() override {
        form_.reset();
        StationCoreFixture::TearDown();
    }

    TF_ImpressaoEtiquetas& abre(int linha = kDesossa) {
        naLinha(linha);
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        form_->Edit2->setEnabled(true);  // production started
        form_->AdrockSpinEdit1->setEnabled(true);
        return *form_;
    }
    // The operator types a code into the product box and leaves it.
    // Product 10102 (sequence 2), with its EAN, as a second item of order 500.
    void segundoProdutoDaOrdem() {
        item(3, 500, 2, 2);
        execute(QStringLiteral(
            "INSERT INTO NORIX_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, "
            "PADRAO) VALUES (2, 1, '7891234567901', '13')"));
    }
    void digita(const QString& codigo) {
        form_->Edit2Enter();
        form_->Edit2->setText(codigo);
        form_->Edit2Exit();
    }
    void historicoBloqueio(int id, const QString& tipo) {
        execute(QStringLiteral(
                    "INSERT INTO NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, "
                    "CODIGO_MATERIAL, TIPO) VALUES (:id, 1, :t)"),
                {{QStringLiteral("id"), id}, {QStringLiteral("t"), tipo}});
    }

    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// A product of the order: description, piece preset, weight band and the tare of its plastic
// packaging for the preset pieces; "0" is an empty box.
TEST_P(EntradaProdutoFormTest, EntersAProductAndEmptiesTheBoxOnZero) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
    EXPECT_EQ(form.AdrockSpinEdit1->value(), 6);
    EXPECT_FALSE(form.AdrockSpinEdit1->isReadOnly());
    EXPECT_DOUBLE_EQ(form.estado.peso_minimo(), 14.0);
    EXPECT_DOUBLE_EQ(form.estado.peso_maximo(), 34.0);
    EXPECT_EQ(form.estado.id_tabela_pcp_new, 500);
    // 6 pieces: packaging 0.300 + 6 x 0.050 plastic, less the 0.250 the plastic replaces.
    EXPECT_EQ(form.lblTara->text(), QStringLiteral("0.350"));
    EXPECT_TRUE(form.B_SaldoProducao->isEnabled());
    EXPECT_TRUE(form.estado.pesagemAtiva);

    digita(QStringLiteral("0"));
    EXPECT_TRUE(form.Label5->text().isEmpty());
    EXPECT_EQ(form.AdrockSpinEdit1->value(), 0);
    EXPECT_FALSE(form.B_SaldoProducao->isEnabled());
    EXPECT_FALSE(form.CheckBox5->isEnabled());

    // A reprint takes the product without an order.
    form.estado.Operacao = QStringLiteral("RE");
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
    EXPECT_TRUE(form.entradaProduto->detalhe(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull());
}

// A portioned product's label: the product without leading zeros, its pieces fixed; one character
// short and it is refused.
TEST_P(EntradaProdutoFormTest, PortionedProductLabel) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(kPorcionado);
    EXPECT_TRUE(form.estado.leituraEtiquetaPorcionado);
    EXPECT_EQ(form.estado.codigo_produto_new, QStringLiteral("10101"));
    EXPECT_DOUBLE_EQ(form.estado.etiquetaPorcionado.pesoLiquido, 1.0);
    EXPECT_EQ(form.AdrockSpinEdit1->value(), 4);
    EXPECT_TRUE(form.AdrockSpinEdit1->isReadOnly());
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));

    seam.expectMessage(QStringLiteral("Código de Barras de Porcionados inválido!"));
    digita(kPorcionado.left(31));
    EXPECT_TRUE(form.estado.codigo_produto_old.isEmpty()) << "the next exit reloads";
    EXPECT_FALSE(form.estado.leituraEtiquetaPorcionado);
}

// The product checks, each with its message: no EAN, a blocked material (its newest record), a
// misread EAN; a material blocked once and released since is accepted.
TEST_P(EntradaProdutoFormTest, RefusedProducts) {
    item(3, 500, 2, 2);  // product 10102 has no EAN
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"));
    digita(QStringLiteral("10102"));
    EXPECT_TRUE(form.Label5->text().isEmpty());

    historicoBloqueio(1, QStringLiteral("L"));
    historicoBloqueio(2, QStringLiteral("B"));
    seam.expectMessage(QStringLiteral("O Produto informado está bloqueado. Verifique!"));
    digita(QStringLiteral("10101"));
    EXPECT_TRUE(form.Label5->text().isEmpty());
    EXPECT_TRUE(form.estado.codigo_produto_old.isEmpty());

    historicoBloqueio(3, QStringLiteral("L"));
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));

    // One digit of the product's EAN misread: refused before any search, the box emptied.
    digita(QStringLiteral("0"));
    seam.expectMessage(QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."));
    digita(QStringLiteral("7891234567894"));
    EXPECT_TRUE(form.Edit2->text().isEmpty());
    EXPECT_EQ(form.estado.codigo_produto_new, QStringLiteral("7891234567894"));
    EXPECT_TRUE(form.estado.codigo_produto_old.isEmpty());
    // Read right, the EAN enters its product.
    digita(kEan);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
}

// On the carcass-with-bone line a product of another origin is refused and sets no weight band;
// one of the line's origin gets the line's band.
TEST_P(EntradaProdutoFormTest, CarcassLineWantsItsOwnProducts) {
    TF_ImpressaoEtiquetas& form = abre(kTendal);
    ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!"));
    digita(QStringLiteral("10101"));
    EXPECT_DOUBLE_EQ(form.estado.peso_minimo(), 0);
    EXPECT_DOUBLE_EQ(form.estado.peso_maximo(), 0);

    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ORIGEM = 'T'"));
    digita(QStringLiteral("0"));
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
    EXPECT_DOUBLE_EQ(form.estado.peso_minimo(), 18.0);
    EXPECT_DOUBLE_EQ(form.estado.peso_maximo(), 38.0);
}

// Internal labels read for the box: changing the product asks first; No puts the product back,
// Yes drops the labels.
TEST_P(EntradaProdutoFormTest, ChangingProductAfterInternalLabels) {
    segundoProdutoDaOrdem();
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1"));
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    form.estado.etiquetaInterna = {{1, 10101, QStringLiteral("0000000001000101010001")}};

    seam.expectMessage(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"),
                       seam::No);
    digita(QStringLiteral("10102"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    EXPECT_EQ(form.estado.etiquetaInterna.size(), 1);
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));

    seam.expectMessage(QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"),
                       seam::Yes);
    digita(QStringLiteral("10102"));
    EXPECT_TRUE(form.estado.etiquetaInterna.isEmpty());
    EXPECT_EQ(form.Label5->text(), QStringLiteral("LINGUIÇA"));
}

// The search lists the line's products with an EAN; the one chosen is entered.
TEST_P(EntradaProdutoFormTest, SearchEntersTheChosenProduct) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    int linhas = -1;
    seam.expectDialog<forms::TF_PesquisaGlobal5>([&](forms::TF_PesquisaGlobal5& d) {
        linhas = d.DBGrid1->model()->rowCount();
        d.B_OKClick();
    });
    form.SpeedButton1Click();
    EXPECT_EQ(linhas, 1);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
}

// Standard weight: typed gross less the tare is the weight to record; 0 turns confirmation off.
TEST_P(EntradaProdutoFormTest, StandardWeightBox) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    form.CheckBox5->setChecked(true);
    form.ndtPesoPadrao->setValue(10.35);
    form.ndtPesoPadraoExit();
    EXPECT_TRUE(form.BitBtn3->isEnabled());
    EXPECT_TRUE(lampadaVerde(*form.LedConfirma)) << "the lamp shows the confirmation can be pressed";
    EXPECT_DOUBLE_EQ(form.estado.Peso_Gravar, 10.0);
    EXPECT_EQ(form.lblPesoLiq->text(), QStringLiteral("10.000"));
    EXPECT_EQ(form.lblPesoBruto->text(), QStringLiteral("10.600"));  // the plastic shows as its packaging

    form.ndtPesoPadrao->setValue(0);
    form.ndtPesoPadraoExit();
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    EXPECT_FALSE(lampadaVerde(*form.LedConfirma));
}

// A user who registers standard weights and a product that allows them: fixed ("A") checks
// "Peso Padrão" and proposes net + tare; variable ("V") turns to the variable standard weight.
TEST_P(EntradaProdutoFormTest, WeighingModeOfTheProduct) {
    execute(QStringLiteral("UPDATE NORIX_RH.FUNCIONARIO SET UTILIZA_PESO_PADRAO = 1 WHERE USERNAME = :u"),
            {{QStringLiteral("u"), db().currentUser()}});
    execute(
        QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', "
                       "PESO_LIQUIDO = 12.5"));
    segundoProdutoDaOrdem();
    execute(
        QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, TIPO_PESO_PADRAO = 'V' "
                       "WHERE SEQUENCIAL_PRODUTO = 2"));
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    EXPECT_TRUE(form.CheckBox5->isChecked());
    EXPECT_TRUE(form.CheckBox5->isEnabled());
    EXPECT_FALSE(form.cbPesoPadraoVariavel->isChecked());
    EXPECT_DOUBLE_EQ(form.ndtPesoPadrao->value(), 12.85);  // 12.500 + tare 0.350
    EXPECT_EQ(form.lblPesoLiq->text(), QStringLiteral("12.500"));

    digita(QStringLiteral("10102"));
    EXPECT_FALSE(form.CheckBox5->isChecked());
    EXPECT_TRUE(form.cbPesoPadraoVariavel->isChecked());
    EXPECT_FALSE(form.cbPesoPadraoVariavel->isEnabled());
    EXPECT_FALSE(form.CheckBox1->isEnabled());

    // Under a leftover lot a fixed standard weight is the product's own: the operator does not
    // choose "Peso Padrão".
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_LOTE SET SOBRA_PRODUCAO = 1"));
    digita(QStringLiteral("10101"));
    EXPECT_TRUE(form.estado.loteSobra);
    EXPECT_FALSE(form.CheckBox5->isChecked());
    EXPECT_FALSE(form.CheckBox5->isEnabled());
}

// A product entered takes its line's automatic-weighing default; the lot read again after each
// box keeps what the operator chose.
TEST_P(EntradaProdutoFormTest, AutomaticWeighingDefaultComesWithANewProduct) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET IMPRESSAO_AUTOMATICA_PRODUCAO = 1"));
    segundoProdutoDaOrdem();
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    ASSERT_TRUE(form.CheckBox2->isChecked());
    form.CheckBox2->setChecked(false);
    form.BuscaLote();
    EXPECT_FALSE(form.CheckBox2->isChecked());
    digita(QStringLiteral("10102"));
    EXPECT_TRUE(form.CheckBox2->isChecked());
}

// The order item's label date becomes the printing date of the product's boxes.
TEST_P(EntradaProdutoFormTest, TheItemsLabelDateIsThePrintingDate) {
    execute(QStringLiteral(
                "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET DATA_ETIQUETA = :d WHERE ID_ITEM_TABELA_PCP = 1"),
            {{QStringLiteral("d"), hoje_.addDays(-2)}});
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.AdrockDateTimeEdit1->date(), hoje_.date().addDays(-2));
    EXPECT_EQ(form.estado.p_data, hoje_.date().addDays(-2));
}

// The product's lot: the order item's lot in blue with its parameters; without a lot of the
// user the number is cleared and the operator told; a lot the operator chose stays, in red.
TEST_P(EntradaProdutoFormTest, ProductionLotOfTheProduct) {
    const int lote = loteFixture(u'P', QStringLiteral("PR"));
    execute(
        QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_LOTE SET VALIDA_PESO = 1 WHERE ID_PARAMETRO_LOTE = :id"),
        {{QStringLiteral("id"), lote}});
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.Label22->text(), QString::number(lote));
    EXPECT_EQ(form.Label16->text(), QStringLiteral("LOTE P PR"));
    EXPECT_EQ(form.Label22->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(form.estado.parametro_lote, QString::number(lote));
    EXPECT_TRUE(form.estado.validaPesoMinimoMaximo);

    // "0" or nothing in the lot number loads no parameters; a number of no lot is refused.
    for (const QString& numero : {QString(), QStringLiteral("0")}) {
        form.Label22->setText(numero);
        form.CarregaParametrosLote();
    }
    EXPECT_EQ(form.estado.parametro_lote, QString::number(lote));
    seam.expectMessage(QStringLiteral("Lote inválido!"));
    form.Label22->setText(QStringLiteral("12345"));
    form.CarregaParametrosLote();

    // The lot the operator chose for the next boxes is kept, shown in red.
    form.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = true;
    form.Label22->setText(QStringLiteral("77"));
    form.BuscaLote();
    EXPECT_EQ(form.Label22->text(), QStringLiteral("77"));
    EXPECT_EQ(form.Label16->palette().color(QPalette::WindowText), QColor(Qt::red));
    form.estado.gerandoCaixaEmLoteEspecificadoPeloUsuario = false;

    execute(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_LOTE_USUARIO"));
    digita(QStringLiteral("0"));
    seam.expectMessage(
        QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou "
                       "usuário sem permissão para o mesmo!"));
    digita(QStringLiteral("10101"));
    EXPECT_TRUE(form.Label22->text().isEmpty());
}

// What the product makes of the piece field and the panels at the end of its entry: pre-weighing
// fixes the count, a product of slaughter lots opens the lot panel with its count fixed at 0, a
// product in industrial containers grows the tares to show them.
TEST_P(EntradaProdutoFormTest, PieceFieldAndPanelsOfTheProduct) {
    struct Caso {
        const char* nome;
        const char* colunas;  // of product 10101
        int pecas;
        bool pecasFixas;
        bool painelLote;
        int alturaTaras;
    } casos[] = {
        {"a plain product", "UTILIZA_PRE_PESAGEM = 0", 6, false, false, 144},
        {"pre-weighing", "UTILIZA_PRE_PESAGEM = 1", 6, true, false, 144},
        {"slaughter lots", "LOTE_ABATE_ETIQUETA = 1", 0, true, true, 144},
        {"industrial containers", "UTILIZA_RECIPIENTE_INDUSTRIAL = 1, TARA_VARA = 0.5", 6, false, false, 174},
    };
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        execute(
            QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET UTILIZA_PRE_PESAGEM = 0, LOTE_ABATE_ETIQUETA = 0, "
                           "UTILIZA_RECIPIENTE_INDUSTRIAL = 0"));
        execute(
            QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET %1 WHERE SEQUENCIAL_PRODUTO = 1").arg(c.colunas));
        digita(QStringLiteral("0"));
        digita(QStringLiteral("10101"));
        EXPECT_EQ(form.AdrockSpinEdit1->value(), c.pecas);
        EXPECT_EQ(form.AdrockSpinEdit1->isReadOnly(), c.pecasFixas);
        EXPECT_EQ(form.pnlLoteAbate->isVisible(), c.painelLote);
        EXPECT_EQ(form.gbTaras->maximumHeight(), c.alturaTaras);
        EXPECT_EQ(form.B_Tara->isEnabled(), c.alturaTaras == 174);
    }
}

// A line whose scale must come back to zero before another product: typing a product takes the
// confirmation away until the scale is unloaded.
TEST_P(EntradaProdutoFormTest, ANewProductWaitsForTheScaleToEmpty) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    form.parametroPeriferico.trocarProdBalancaZerada = 1;
    form.BitBtn3->setEnabled(true);
    form.estado.pesagem.arma();
    form.estado.pesagemAtiva = true;
    form.Edit2->setText(QStringLiteral("1"));
    EXPECT_FALSE(form.BitBtn3->isEnabled());
    EXPECT_FALSE(form.estado.pesagem.Nova_Pesagem());
    EXPECT_FALSE(form.estado.pesagemAtiva);
}

// Today's order comes before an older one of higher priority: the product is entered under it
// and under its own item, without asking to replace the order.
TEST_P(EntradaProdutoFormTest, TodaysOrderIsEnteredWithItsOwnItem) {
    ordem(502, kDesossa, 0, 3);  // three days ago, first priority
    item(4, 502, 1, 1);
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;  // no question to replace the order
    digita(QStringLiteral("10101"));
    EXPECT_EQ(form.estado.vIdTabelaPcP(), 500);
    EXPECT_EQ(form.estado.id_item_tabela_pcp_new(), QStringLiteral("1"));
    EXPECT_EQ(form.entradaProduto->detalhe(QStringLiteral("ID_TABELA_PCP")).toInt(), 500);
    EXPECT_EQ(form.entradaProduto->detalhe(QStringLiteral("ID_ITEM_TABELA_PCP")).toInt(), 1);
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
    EXPECT_EQ(form.cmbPrioridadeOP->count(), 2) << "both orders are candidates";
    EXPECT_EQ(form.cmbPrioridadeOP->currentText(), QStringLiteral("500 - OP 500"));
}

// The product entry finds no order in force for a product it entered before (its order was
// stopped since): the operator is told, and nothing is loaded under a missing order.
TEST_P(EntradaProdutoFormTest, AProductWhoseOrderStoppedIsRefused) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    ASSERT_EQ(form.estado.vIdTabelaPcP(), 500);
    execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET SITUACAO = 'S' WHERE ID_TABELA_PCP = 500"));
    seam.expectMessage(
        QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de "
                       "produção ! Por Favor verifique!"));
    digita(QStringLiteral("10101"));
    seam.verify();
    EXPECT_LE(form.estado.id_tabela_pcp_new, 0);
}

// A click on a product of the progress grid enters it as a typed one: the details, pieces and
// tare become the clicked product's.
TEST_P(EntradaProdutoFormTest, AClickInTheProductGridEntersTheProduct) {
    segundoProdutoDaOrdem();
    for (const char* sql : {
             "INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO, QUANTIDADE_EMBALAGEM) VALUES (2, 0.5, 4)",
             "UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 2 WHERE SEQUENCIAL_PRODUTO = 2",
             "INSERT INTO NORIX_PCP.PROCESSO (ID_PROCESSO, DESCRICAO_PROCESSO) VALUES (3, 'EMBALAGEM')",
             "INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROCESSO (ID_LINHA_PRODUCAO_PROCESSO, ID_LINHA_PRODUCAO, "
             "ID_PROCESSO, SEQUENCIA, PESAGEM_SAIDA) VALUES (1, 1, 3, 1, 'M')",
             "UPDATE NORIX_PCP.LINHA_PRODUCAO SET POSSUI_ETAPAS_PRODUCAO = 1 WHERE ID_LINHA_PRODUCAO = 1",
             "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_PROCESSO = 3 WHERE ID_TABELA_PCP = 500",
         })
        execute(QString::fromUtf8(sql));
    naLinha(kDesossa);  // the login lists the line again, now with its process
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    digita(QStringLiteral("10101"));
    ASSERT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
    ASSERT_EQ(form.lblTara->text(), QStringLiteral("0.350"));

    const db::Query& grade = *form.produtosProcessos->Q_SaldoProducao;
    ASSERT_TRUE(grade.active());
    int linha = -1;
    for (int i = 0; i < grade.recordCount(); ++i)
        if (grade.value(i, grade.fieldIndex(QStringLiteral("CODIGO_PRODUTO"))).toString() == u"10102")
            linha = i;
    ASSERT_GE(linha, 0);
    const QModelIndex celula =
        form.ctrlProdutos->model()->index(linha, grade.fieldIndex(QStringLiteral("DESCRICAO")));
    QTest::mouseClick(form.ctrlProdutos->viewport(), Qt::LeftButton, {},
                      form.ctrlProdutos->visualRect(celula).center());
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10102"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("LINGUIÇA"));
    EXPECT_EQ(form.entradaProduto->detalhe(QStringLiteral("CODIGO_PRODUTO")).toString(),
              QStringLiteral("10102"));
    EXPECT_EQ(form.estado.id_item_tabela_pcp_new(), QStringLiteral("3"));
    EXPECT_EQ(form.AdrockSpinEdit1->value(), 4);
    EXPECT_EQ(form.lblTara->text(), QStringLiteral("0.500"));
}

// On a line that identifies its product by barcode, a product chosen in the search is no slow
// typing: the reader's timer does not wipe it.
TEST_P(EntradaProdutoFormTest, AProductChosenInTheSearchStaysOnABarcodeLine) {
    execute(
        QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET IDENTIFICA_PRODUTO_PRODUZIR = 'B', "
                       "LOCALIZA_OP_SAID_PROD_CODBARRA = 0"));
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    form.SpeedButton1->setEnabled(true);  // production started
    seam.expectDialog<forms::TF_PesquisaGlobal5>([&](forms::TF_PesquisaGlobal5& d) { d.B_OKClick(); });
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    seam.advance(1000);
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("10101"));
    EXPECT_EQ(form.Label5->text(), QStringLiteral("PERNIL"));
}

// F3 on a product whose boxes need their internal labels runs the reading of those labels
// (weighing waits for it) instead of moving on to the piece count.
TEST_P(EntradaProdutoFormTest, F3ReadsTheInternalLabelsOfAProductThatNeedsThem) {
    for (const bool exige : {false, true}) {
        SCOPED_TRACE(exige);
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET EXIGE_ETIQUETA_INTERNA = :e"),
                {{QStringLiteral("e"), exige ? 1 : 0}});
        TF_ImpressaoEtiquetas& form = abre();
        ScriptedSeam seam;
        // The product entered opens the reading at once; the operator confirms no label yet.
        if (exige)
            seam.expectDialog<station::TF_ImpressaoEtiquetaConferencia>(
                [](station::TF_ImpressaoEtiquetaConferencia& d) { d.reject(); });
        digita(QStringLiteral("10101"));
        ASSERT_TRUE(form.estado.pesagemAtiva);
        bool pesagemDuranteLeitura = true;
        if (exige)
            seam.expectDialog<station::TF_ImpressaoEtiquetaConferencia>(
                [&](station::TF_ImpressaoEtiquetaConferencia& d) {
                    pesagemDuranteLeitura = form.estado.pesagemAtiva;
                    d.reject();
                });
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(&form, &f3);
        seam.verify();
        EXPECT_EQ(form.estado.vProdutoExigeLeituraEtiqueta, exige);
        EXPECT_EQ(form.estado.pesagemAtiva, !exige) << "the reading of the labels holds the weighing";
        if (exige) {
            EXPECT_FALSE(pesagemDuranteLeitura);
        }
    }
}

// "&Carregar GRF" shows once the entered product's order has an item, though none of its layouts
// needs a graphics package: the package form then offers none ticked and no files to send.
TEST_P(EntradaProdutoFormTest, GraphicsButtonShowsOnceTheOrderHasAnItem) {
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    EXPECT_FALSE(form.btnCarregarGRF->isVisible());
    digita(QStringLiteral("10101"));
    ASSERT_TRUE(form.btnCarregarGRF->isVisible());
    seam.expectDialog<labels::TF_ImpressaoEtiquetaInternaGRF>([](labels::TF_ImpressaoEtiquetaInternaGRF& d) {
        EXPECT_TRUE(d.grf.Q_Grf->isEmpty());
        EXPECT_FALSE(d.btnConfirmar->isEnabled());
        QTest::mouseClick(d.B_Sair, Qt::LeftButton);
    });
    QTest::mouseClick(form.btnCarregarGRF, Qt::LeftButton);
    EXPECT_TRUE(seam.done());
}

NORIX_INSTANTIATE_BACKENDS(EntradaProdutoFormTest);

}  // namespace
}  // namespace norix::test
