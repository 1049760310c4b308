/*
 * Tests the process grid, ProdutosProcessos, which lists per-product production balances of one
 * order and process for a terminal. SetUp builds one running order of two items and three labels.
 * atualiza then requeries with an ordering and a terminal filter, and the tests read the resulting
 * rows.
 */
#include <gtest/gtest.h>

#include "ProdutosProcessos.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::TOrdemProdutosProcesso;

class ProdutosProcessosTest : public StationCoreFixture {
protected:
    // Matches the ID_PROCESSO that SetUp writes into every item, so both items belong to the
    // process queried.
    static constexpr int kProcesso = 3;
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        ordem(500, kIndustrializados, 1, 0);
        item(1, 500, 1, 1, 100);  // PERNIL, kilograms
        item(2, 500, 2, 2, 10);   // LINGUIÇA, units
        execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_PROCESSO = 3"));
        etiqueta(1, 500, 1, 1, 30.0);
        // Item 1 gets 30 kg in one box; item 2 gets two boxes of 7.0, so 14 kg over 2 boxes.
        etiqueta(2, 500, 2, 2, 7.0);
        etiqueta(3, 500, 2, 2, 7.0);
    }
    QStringList produtos() {
        QStringList codigos;
        const db::Query& q = *grade_.Q_SaldoProducao;
        // Guards on active() because atualiza can leave the query closed, and that case must read
        // as an empty list.
        for (int i = 0; q.active() && i < q.recordCount(); ++i)
            codigos.append(q.value(i, q.fieldIndex(QStringLiteral("CODIGO_PRODUTO"))).toString());
        return codigos;
    }
    void atualiza(TOrdemProdutosProcesso ordem, int filtro = 0) {
        grade_.atualiza(kTerminal, ordem, filtro, kProcesso, 500);
    }
    station::ProdutosProcessos grade_;
};

// "Mais Produzido" puts the heaviest product first and stays on the product selected.
TEST_P(ProdutosProcessosTest, OrderingsKeepTheSelectedProduct) {
    atualiza(TOrdemProdutosProcesso::DESCRICAO);
    EXPECT_EQ(produtos(), (QStringList{QStringLiteral("10102"), QStringLiteral("10101")}));
    // Selects 10101. The reorder below must keep it current even though it moves to row 0: 30 kg
    // outweighs 14 kg.
    grade_.Q_SaldoProducao->moveTo(1);
    atualiza(TOrdemProdutosProcesso::MAIS_PRODUZIDO);
    EXPECT_EQ(produtos(), (QStringList{QStringLiteral("10101"), QStringLiteral("10102")}));
    EXPECT_EQ(grade_.produtoAtual(), QStringLiteral("10101"));
    grade_.Q_SaldoProducao->moveTo(1);
    atualiza(TOrdemProdutosProcesso::CODIGO_PRODUTO);
    EXPECT_EQ(produtos(), (QStringList{QStringLiteral("10101"), QStringLiteral("10102")}));
    // The cursor is left on 10102, so the fields read next are that product's: 2 boxes, 14.0 kg.
    EXPECT_EQ(grade_.produtoAtual(), QStringLiteral("10102"));

    const db::Query& q = *grade_.Q_SaldoProducao;
    EXPECT_EQ(q.asInteger(QStringLiteral("CAIXAS")), 2);
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("PESO_PRODUZIDO")), 14.0);
    // Comma for thousands, a point and one decimal: 1234.56 shows as 1,234.6.
    EXPECT_EQ(station::DescricaoPercentual(1234.56, 2000), QStringLiteral("1,234.6 / 2,000.0 KG"));
}

TEST_P(ProdutosProcessosTest, PercentageAndTerminalFilter) {
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET PESO_BRUTO = 7 WHERE SEQUENCIAL_PRODUTO = 2"));
    atualiza(TOrdemProdutosProcesso::CODIGO_PRODUTO);
    const db::Query& q = *grade_.Q_SaldoProducao;
    ASSERT_EQ(q.recordCount(), 2);
    // Item 1: 30 of 100 kg is 30%. Item 2, counted in units: 10 × 7 gives 70 kg to produce, and 14
    // / 70 is 20%.
    EXPECT_DOUBLE_EQ(q.value(0, q.fieldIndex(QStringLiteral("PERCENTUAL_PRODUZIDO"))).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(q.value(1, q.fieldIndex(QStringLiteral("PESO_PRODUZIR"))).toDouble(), 70.0);
    EXPECT_DOUBLE_EQ(q.value(1, q.fieldIndex(QStringLiteral("PERCENTUAL_PRODUZIDO"))).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(q.value(1, q.fieldIndex(QStringLiteral("PECAS_PRODUZIR"))).toDouble(), 10.0);

    balanca(11, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"));
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.PROCESSO (ID_PROCESSO, DESCRICAO_PROCESSO) VALUES (3, 'EMBALAGEM')"));
    // These rows tie process 3 to scale parameter 1 and to product sequence 2 only. Filter 1
    // therefore keeps 10102 alone.
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROCESSO (ID_LINHA_PRODUCAO_PROCESSO, "
                       "ID_LINHA_PRODUCAO, ID_PROCESSO, SEQUENCIA, PESAGEM_SAIDA) VALUES (1, 2, 3, 1, 'M')"));
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.LINHA_PRODUCAO_PROC_TERMINAL (ID_LINHA_PRODUCAO_PROC_TERM, "
                       "ID_LINHA_PRODUCAO_PROCESSO, ID_PARAMETRO_BALANCA, TIPO) VALUES (1, 1, 1, 'S')"));
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.LINHA_PROC_TERMINAL_PRODUTO (ID_LINHA_PRODUCAO_PROC_TERM, "
                       "SEQUENCIAL_PRODUTO) VALUES (1, 2)"));
    atualiza(TOrdemProdutosProcesso::CODIGO_PRODUTO, 1);
    EXPECT_EQ(produtos(), QStringList{QStringLiteral("10102")});

    // Ending every hour record leaves the order not running, and the grid then closes its query.
    execute(QStringLiteral("UPDATE NORIX_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = :fim"),
            {{QStringLiteral("fim"), agora_}});
    atualiza(TOrdemProdutosProcesso::CODIGO_PRODUTO);
    EXPECT_FALSE(grade_.Q_SaldoProducao->active()) << "an order that is not running shows nothing";
}

NORIX_INSTANTIATE_BACKENDS(ProdutosProcessosTest);

}  // namespace
}  // namespace norix::test
