#include <gtest/gtest.h>

#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

// The real station form, offscreen, on the hand-over a login would give: a plant with a branch
// (company 2) whose sausage line has a scale of its own (the login of company 1 never lists it), a
// sausage line of company 1, and two scales (serial and network) on this terminal for company 1.
class StationSetupTest : public StationCoreFixture {
protected:
    // Ids of the lines SetUp inserts: 4 belongs to company 2 and 6 to company 1.
    static constexpr int kEmbutidosFilial = 4;
    static constexpr int kEmbutidos = 6;

    void SetUp() override {
        StationCoreFixture::SetUp();
        // When the base fixture has skipped, no database work is done.
        if (IsSkipped())
            return;
        // Showing a window on the offscreen platform logs this warning, so it is declared as
        // expected.
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        execute(QStringLiteral(
            "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
        // Company 2 gets its own parameter row with production movement type 101, as company 1
        // has.
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.PARAMETROS (ID_PARAMETROS, CODIGO_EMPRESA, PRODUCAO) "
                           "VALUES (2, 2, 101)"));
        execute(QStringLiteral(
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
            "ATIVA, TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO, "
            "INFORMAR_QTDE_PECAS) VALUES (4, 2, 'EMBUTIDOS FILIAL', 1, 'E', 1, 0, 0)"));
        execute(QStringLiteral(
            "UPDATE NORIX_PCP.LINHA_PRODUCAO SET INFORMAR_QTDE_PECAS = 1 WHERE CODIGO_EMPRESA = 1"));
        execute(QStringLiteral(
            "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
            "ATIVA, TIPO_PROCESSO, PERMITE_SELECIONAR_OP, POSSUI_ETAPAS_PRODUCAO, "
            "INFORMAR_QTDE_PECAS) VALUES (6, 1, 'EMBUTIDOS', 1, 'E', 1, 0, 0)"));
        naLinha(kDesossa);  // the login's list, with the lines above
    }
    void TearDown() override {
        // The form holds a raw pointer to contexto_, so it is destroyed before the base fixture
        // tears the context down.
        form_.reset();
        StationCoreFixture::TearDown();
    }

    void escalasPadrao() {
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
        balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"));
        balanca(21, 2, QStringLiteral("FILIAL"), QStringLiteral("COM1"), QString(), 0, 1);
    }
    // The login's hand-over, then the station shown.
    TF_ImpressaoEtiquetas& abre() {
        // Set before the form is built, because the set-up runs while abre builds and shows the
        // form; the tests read its results, and the messages it expects, straight after abre
        // returns.
        contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
        contexto_->donoConexoes = dono_.get();
        form_ = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, contexto_.get());
        form_->show();
        return *form_;
    }
    // Searches the login's list for the row of that line id; an absent id gives -1, which leaves
    // the combo with no selection.
    void escolheLinha(int idLinha) {
        const int linha = [&] {
            for (int i = 0; i < linhas_->recordCount(); ++i)
                if (linhas_->value(i, linhas_->fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"))).toInt() ==
                    idLinha)
                    return i;
            return -1;
        }();
        form_->DBLookupComboBox2->setCurrentIndex(linha);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // form's line-change handling as a user choice would.
        emit form_->DBLookupComboBox2->activated(linha);
    }

    std::unique_ptr<TF_ImpressaoEtiquetas> form_;
};

// With no reversal right seeded, both reversal buttons stay off. The product box stays disabled
// until production starts, even though the production button is enabled.
TEST_P(StationSetupTest, SetsItselfUpForTheLine) {
    escalasPadrao();
    TF_ImpressaoEtiquetas& form = abre();
    EXPECT_EQ(form.DBLookupComboBox2->currentText(), QStringLiteral("DESOSSA"));
    EXPECT_EQ(form.Label15->text(), QStringLiteral("Desossa"));
    EXPECT_EQ(form.estado.Origem, QStringLiteral("P"));
    EXPECT_EQ(form.estado.Operacao, QStringLiteral("PR"));
    EXPECT_EQ(form.estado.v_especieMovimento, QStringLiteral("PRD"));
    EXPECT_EQ(form.estado.v_especieReprocessamento, QStringLiteral("REP"));
    EXPECT_EQ(form.estado.tipo_movimento, 101);
    EXPECT_TRUE(form.B_Producao->isEnabled());
    EXPECT_TRUE(form.cmbBalanca->isVisible());
    EXPECT_TRUE(form.cmbBalanca->isEnabled()) << "two scales: the operator chooses";
    EXPECT_EQ(form.cmbBalanca->currentText(), QStringLiteral("REDE"));
    EXPECT_EQ(form.parametroPeriferico.id_parametro_balanca_item.toInt(), 11);
    EXPECT_TRUE(form.estado.parametrizado);
    EXPECT_FALSE(form.Edit2->isEnabled());
    EXPECT_FALSE(form.cmbPrioridadeOP->isEnabled());
    EXPECT_FALSE(form.B_Estorno->isEnabled()) << "no reversal right";
    EXPECT_FALSE(form.b_EstornaUltimaEtiqueta->isEnabled());
}

// One scale: shown, but nothing to choose; none: production cannot start; a terminal without a
// scale port: no selector at all.
TEST_P(StationSetupTest, ScaleSelectorFollowsTheTerminalsScales) {
    const struct {
        const char* caso;
        int escalas;
        bool semPorta;
        bool visivel;
        bool habilitado;
        bool producao;
    } casos[] = {{"one scale", 1, false, true, false, true},
                 {"no scale", 0, false, true, true, false},
                 {"no scale port", 1, true, false, false, true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The previous case's form is destroyed before its scale rows are deleted from under it.
        form_.reset();
        execute(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_BALANCA_ITEM"));
        execute(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_BALANCA"));
        if (caso.escalas)
            balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"), QString(), 0, 1);
        // The flag is applied to whichever scale rows exist; in the "no scale" case no row exists
        // to update.
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA SET TERMINAL_SEM_PORTA_SERIAL = :s"),
                {{QStringLiteral("s"), caso.semPorta ? 1 : 0}});
        // A seam per case, so the missing-scale message is expected only in the case that has no
        // scale.
        ScriptedSeam seam;
        if (!caso.escalas)
            seam.expectMessage(
                QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique."));
        TF_ImpressaoEtiquetas& form = abre();
        EXPECT_EQ(form.cmbBalanca->isVisible(), caso.visivel);
        if (caso.visivel) {
            EXPECT_EQ(form.cmbBalanca->isEnabled(), caso.habilitado);
        }
        EXPECT_EQ(form.B_Producao->isEnabled(), caso.producao);
        // parametrizado is false only for the terminal without a scale port; having no scale at
        // all still counts as set up.
        EXPECT_EQ(form.estado.parametrizado, !caso.semPorta);
    }
}

// Choosing the same line again keeps the order candidates; a line of another company brings that
// company's scales and device record, the sausage caption and a fixed piece count.
TEST_P(StationSetupTest, LineChanges) {
    escalasPadrao();
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    TF_ImpressaoEtiquetas& form = abre();
    // The piece count set to 5 shows whether a later line change resets it.
    form.AdrockSpinEdit1->setValue(5);
    form.estado.codigo_produto_new = QStringLiteral("10101");
    form.Edit2->setText(QStringLiteral("10101"));
    // Looks up orders for product 10101 with the box already holding it; order 500 of the line is
    // the single candidate and enables the order selector.
    form.LocalizaOrdemProducao(QStringLiteral("10101"));
    ASSERT_EQ(candidatos(), (QList<qint64>{500}));
    EXPECT_EQ(form.cmbPrioridadeOP->currentText(), QStringLiteral("500 - OP 500"));
    EXPECT_TRUE(form.cmbPrioridadeOP->isEnabled());

    // Choosing the line already in force keeps the candidates, the button caption and the piece
    // count of 5.
    escolheLinha(kDesossa);
    EXPECT_EQ(candidatos(), (QList<qint64>{500})) << "the same line keeps its candidates";
    EXPECT_EQ(form.B_Producao->text(), QStringLiteral("<F1> Pr&odução"));
    EXPECT_EQ(form.AdrockSpinEdit1->value(), 5);

    QList<int> listadas;
    for (int i = 0; i < linhas_->recordCount(); ++i)
        listadas << linhas_->value(i, linhas_->fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"))).toInt();
    EXPECT_FALSE(listadas.contains(kEmbutidosFilial)) << "the login lists the session company's lines only";
    escolheLinha(kEmbutidos);
    EXPECT_TRUE(candidatos().isEmpty());
    EXPECT_FALSE(form.cmbPrioridadeOP->isEnabled());
    EXPECT_EQ(form.B_Producao->text(), QStringLiteral("F1-Embutidos"));
    EXPECT_EQ(form.Label15->text(), QStringLiteral("Embutidos"));
    EXPECT_EQ(contexto_->v_origem, QStringLiteral("E"));
    EXPECT_EQ(form.AdrockSpinEdit1->value(), 1) << "this line does not ask for pieces";
    EXPECT_EQ(form.balancas->conexaoAtual(), QStringLiteral("127.0.0.1:4001"));
    EXPECT_EQ(form.parametroPeriferico.id_parametro_balanca_item.toInt(), 11);

    // On the next line the caption label follows that line, but the production button keeps the
    // "F1-Embutidos" caption and the scale connection is unchanged.
    escolheLinha(kMiudos);  // the company's scales still, the caption stays
    EXPECT_EQ(form.B_Producao->text(), QStringLiteral("F1-Embutidos"));
    EXPECT_EQ(form.Label15->text(), QStringLiteral("Miúdos"));
    EXPECT_EQ(form.balancas->conexaoAtual(), QStringLiteral("127.0.0.1:4001"));
    EXPECT_EQ(form.parametroPeriferico.id_parametro_balanca_item.toInt(), 11);
}

TEST_P(StationSetupTest, ReversalRightUEnablesOnlyTheLastLabel) {
    escalasPadrao();
    // A reversal right of type 'U' for the connected user.
    execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_USUARIO_ESTORNO (CODIGO_EMPRESA, USUARIO, "
                           "TIPO_PERMISSAO_ESTORNO, FORMA_LEITURA) VALUES (1, :u, 'U', 'A')"),
            {{QStringLiteral("u"), db().currentUser()}});
    // The list is read again because the rights are read when the login confirms, after this row
    // exists.
    naLinha(kDesossa);  // the login reads the rights when the operator confirms
    TF_ImpressaoEtiquetas& form = abre();
    // The button states must hold after each line change as well, not only after opening.
    for (int linha : {kDesossa, kMiudos}) {
        escolheLinha(linha);
        SCOPED_TRACE(linha);
        EXPECT_FALSE(form.B_Estorno->isEnabled());
        EXPECT_TRUE(form.b_EstornaUltimaEtiqueta->isEnabled());
    }
}

// A set-up that cannot go on says why and stops; the station stays on screen.
TEST_P(StationSetupTest, SetUpStopsWithItsMessage) {
    escalasPadrao();
    const struct {
        const char* caso;
        const char* sql;
        QString mensagem;
        // Label15 showing "Desossa" is the sign that the origin step ran before the stop.
        bool origemAplicada;  // the steps before the stop were done
    } casos[] = {
        {"no production movement type", "UPDATE NORIX_PCP.PARAMETROS SET PRODUCAO = NULL",
         station::ParametrosEstacao::mensagemSemProducao, false},
        {"plant code required",
         "INSERT INTO NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) "
         "VALUES (1, 1)",
         QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!"),
         true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        execute(QString::fromUtf8(caso.sql));
        ScriptedSeam seam;
        seam.expectMessage(caso.mensagem);
        TF_ImpressaoEtiquetas& form = abre();
        // The stop leaves the form shown rather than closing it.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Label15->text() == u"Desossa", caso.origemAplicada);
        form_.reset();
        // PRODUCAO is put back after each case, so a case stops only on its own cause; the
        // label-number row of the last case is not removed.
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET PRODUCAO = 101"));
    }
}

NORIX_INSTANTIATE_BACKENDS(StationSetupTest);

// Order messages are the station's own dialog: the text in its panel at 13 points, only OK. The
// station uses the shared dialog it finds, and frees it when it goes.
TEST_P(StationSetupTest, OrderMessagesUseTheStationsSharedDialog) {
    escalasPadrao();
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    // A shared dialog is placed in the global before the form opens; the form must use this
    // instance rather than build its own.
    auto* compartilhado = new forms::TF_ImpressaoEtiquetasMensagem();
    station::F_ImpressaoEtiquetasMensagem = compartilhado;
    ScriptedSeam seam;
    TF_ImpressaoEtiquetas& form = abre();
    EXPECT_EQ(station::F_ImpressaoEtiquetasMensagem, compartilhado);
    ASSERT_NE(form.mensagemPadrao, nullptr);

    const struct {
        const char* caso;
        QString produto;
        QString mensagem;
    } casos[] = {
        {"inactive order", QStringLiteral("10101"),
         station::OrdensProducao::mensagemOrdemInativa(QStringLiteral("500 - OP 500"))},
        {"no order", QStringLiteral("10102"),
         station::OrdensProducao::mensagemSemOrdem(QStringLiteral("10102"))},
    };
    // These lookups run with order 500 still active, before any dialog is expected of the seam.
    form.Edit2->setText(QStringLiteral("10101"));
    form.estado.codigo_produto_new = QStringLiteral("10101");
    form.LocalizaOrdemProducao(QStringLiteral("10101"));
    form.LocalizaOrdemProducao(QStringLiteral("10101"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Only the first case makes the order inactive; the second case uses product 10102, which
        // has no order at all.
        if (caso.produto == u"10101")
            execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET SITUACAO = 'I'"));
        // The dialog must be the shared instance, with the message in Panel1 at 13 points, an
        // empty Label1 and only the OK button showing; it is answered OK.
        seam.expectDialog<forms::TF_ImpressaoEtiquetasMensagem>([&](forms::TF_ImpressaoEtiquetasMensagem& d) {
            EXPECT_EQ(&d, compartilhado);
            EXPECT_EQ(d.Panel1->text(), caso.mensagem);
            EXPECT_EQ(d.Panel1->font().pointSize(), 13);
            EXPECT_TRUE(d.Label1->text().isEmpty());
            EXPECT_TRUE(d.SpeedButton2->isHidden());
            EXPECT_TRUE(d.SpeedButton3->isHidden());
            return d.answer(seam::Ok);
        });
        form.Edit2->setText(caso.produto);
        form.estado.codigo_produto_new = caso.produto;
        form.LocalizaOrdemProducao(caso.produto);
        seam.verify();
    }
    // Destroying the form frees the shared dialog and clears the global.
    form_.reset();
    EXPECT_EQ(station::F_ImpressaoEtiquetasMensagem, nullptr);
}

// Choosing another order in the selector reads the product's details again under that order and
// its own item; the choice holds when the product is entered again (as before each box) until
// the operator chooses another. The pallet second-copy button follows the chosen order's item.
TEST_P(StationSetupTest, ChoosingAnotherOrderReadsTheProductUnderIt) {
    escalasPadrao();
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    // A second order, 501, carries item 2 for the same product; only item 2 prints pallet labels.
    ordem(501, kDesossa, 2, 0);
    item(2, 501, 1, 1);
    execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET IMPRIME_ETIQUETA_PALLET = 1 "
                       "WHERE ID_ITEM_TABELA_PCP = 2"));
    // Its pallets are labelled with the company's homogeneous-pallet layout.
    execute(
        QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES "
                       "(31, 'Pallet', 1)"));
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = 31"));
    execute(QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.3)"));
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_EMBALAGEM = 1, PESO_BRUTO = 20"));
    // One label on order 501, item 2, so the summary of that order has one record once it is
    // chosen.
    etiqueta(7, 501, 2, 1, 12.5);
    TF_ImpressaoEtiquetas& form = abre();
    ScriptedSeam seam;
    form.Edit2->setEnabled(true);  // production started
    // Repeats the box's enter, type and exit cycle, which the station runs for each box.
    auto entraProduto = [&] {
        form.Edit2Enter();
        form.Edit2->setText(QStringLiteral("10101"));
        form.Edit2Exit();
    };
    auto escolhe = [&](int linha) {
        form.cmbPrioridadeOP->setCurrentIndex(linha);
        emit form.cmbPrioridadeOP->activated(linha);
    };
    // The selector, the form state, the product's details and the combo text must all name the
    // same order and item.
    auto emVigor = [&](int ordem, int item) {
        EXPECT_EQ(form.ordens->ordemSelecionada(), ordem);
        EXPECT_EQ(form.estado.vIdTabelaPcP(), ordem);
        EXPECT_EQ(form.estado.id_item_tabela_pcp_new(), QString::number(item));
        EXPECT_EQ(form.entradaProduto->detalhe(QStringLiteral("ID_TABELA_PCP")).toInt(), ordem)
            << "the product's details under the order in force";
        EXPECT_EQ(form.entradaProduto->detalhe(QStringLiteral("ID_ITEM_TABELA_PCP")).toInt(), item);
        EXPECT_EQ(form.cmbPrioridadeOP->currentText(), QStringLiteral("%1 - OP %1").arg(ordem));
    };
    entraProduto();
    // Both orders are candidates, and the first row, order 500, is in force by default.
    ASSERT_EQ(form.cmbPrioridadeOP->count(), 2);
    emVigor(500, 1);
    EXPECT_TRUE(form.btnEtqPallet->isHidden());

    escolhe(1);
    emVigor(501, 2);
    EXPECT_FALSE(form.btnEtqPallet->isHidden());
    EXPECT_EQ(form.ordens->Q_Resumo->recordCount(), 1) << "the last labels of the order chosen";
    // Entering the product twice more keeps the chosen order 501 rather than going back to the
    // first candidate.
    for (int caixa = 0; caixa < 2; ++caixa) {
        SCOPED_TRACE(caixa);
        entraProduto();
        emVigor(501, 2);
    }
    escolhe(0);
    emVigor(500, 1);
}

// The set-up leaves no transaction open on the station's connection.
TEST_P(StationSetupTest, SetUpCommitsAnOpenTransaction) {
    escalasPadrao();
    // An open write transaction on the station's connection, with an update inside it.
    db().beginWrite();
    execute(QStringLiteral("UPDATE NORIX_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = 'SIF1'"));
    abre();
    // After abre no transaction is open, and all five lines keep SIF1, so the update was
    // committed, not rolled back.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LINHA_PRODUCAO WHERE CODIGO_FABRICA = 'SIF1'"))
            .toInt(),
        5);
}

}  // namespace
}  // namespace norix::test

namespace norix::test {
namespace {

// The balance window reads the station's order and product every 2 s while shown, goes blank
// during a reprint, and stops reading once closed.
TEST_P(StationSetupTest, BalanceWindowFollowsTheStation) {
    escalasPadrao();
    ordem(500, kDesossa, 1, 0);
    // Item quantity 100 and one label of 1234.5 give produced 1,234.500 and a remainder of 100 -
    // 1234.5 = -1,134.500.
    item(1, 500, 1, 1, 100);
    etiqueta(1, 500, 1, 1, 1234.5);
    ScriptedSeam seam;
    TF_ImpressaoEtiquetas& form = abre();
    form.estado.codigo_produto_new = QStringLiteral("10101");
    form.Edit2->setText(QStringLiteral("10101"));
    form.LocalizaOrdemProducao(QStringLiteral("10101"));

    // Bringing the window to the front logs this offscreen warning.
    expectMessage(QStringLiteral("This plugin does not support raise()"));
    form.B_SaldoProducaoClick();
    station::TF_ImpressaoEtiquetaSaldoProducao& janela = *form.saldoProducao;
    ASSERT_TRUE(janela.isVisible());
    EXPECT_TRUE(janela.TimerSaldo->isActive());
    EXPECT_EQ(janela.TimerSaldo->interval(), 2000);
    EXPECT_EQ(janela.lblOrdemProducao->text(), QStringLiteral("500"));
    EXPECT_EQ(janela.lblProduzida->text(), QStringLiteral("1,234.500"));
    EXPECT_EQ(janela.lblFaltaProduzir->text(), QStringLiteral("-1,134.500"));

    // A label of 0.5 is not read at 1900 ms; at the 2000 ms tick the produced total becomes 1234.5
    // + 0.5 = 1,235.000.
    etiqueta(2, 500, 1, 1, 0.5);
    seam.advance(1900);
    EXPECT_EQ(janela.lblProduzida->text(), QStringLiteral("1,234.500"));
    seam.advance(100);
    EXPECT_EQ(janela.lblProduzida->text(), QStringLiteral("1,235.000"));

    // With operation "RE" the next tick blanks the figures.
    form.estado.Operacao = QStringLiteral("RE");
    seam.advance(2000);
    EXPECT_TRUE(janela.lblProduzida->text().isEmpty());

    // Closing the window stops its timer, so even after switching back to "PR" and two more
    // intervals the figures stay blank.
    janela.close();
    EXPECT_FALSE(janela.TimerSaldo->isActive());
    form.estado.Operacao = QStringLiteral("PR");
    seam.advance(4000);
    EXPECT_TRUE(janela.lblProduzida->text().isEmpty()) << "a closed window reads nothing";
}

}  // namespace
}  // namespace norix::test
