/*
 * Tests SaldoProducao, the balance of one product of one order, and the quantity formatter.
 * atualiza(order, product sequence, reprint) requeries Q_SaldoProducao. A single row holds
 * produced, remaining, contract and client.
 */
#include <gtest/gtest.h>

#include "SaldoProducao.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

class SaldoProducaoTest : public StationCoreFixture {};

// Boxes for a product counted in units, kilograms otherwise; labels of other products, orders or
// reversals of production do not count; contract and client are shown when the order has them.
TEST_P(SaldoProducaoTest, BalanceOfAProductOfAnOrder) {
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (7, 'EXPORTAÇÃO')"));
    execute(QStringLiteral(
        "INSERT INTO NORIX_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (33, 'MERCADO SUL')"));
    ordem(500, kDesossa, 1, 0);
    // Runs before order 501 exists, so only order 500 gets the contract and client.
    execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET ID_CONTRATO = 7, CODIGO_CLIENTE = 33"));
    ordem(501, kDesossa, 1, 0);
    item(1, 500, 1, 1, 100);
    item(2, 500, 2, 2, 10);
    item(3, 501, 1, 1, 50);
    etiqueta(1, 500, 1, 1, 20.125);
    etiqueta(2, 500, 1, 1, 19.875);
    etiqueta(3, 500, 2, 2, 6.5);
    etiqueta(4, 501, 3, 1, 30.0);
    etiqueta(5, 500, 1, 1, 50.0);
    // Marking lot 5 as not production keeps label 5's 50 kg out. Item 1's total is 20.125 + 19.875
    // = 40.0, leaving 60 of 100. Label 4 belongs to order 501 and does not count either.
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET PRODUCAO = 0 WHERE ID_LOTE_ENTRADA = 5"));

    station::SaldoProducao saldo;
    const struct {
        int sequencial;
        double produzida;
        double falta;
    } casos[] = {{1, 40.0, 60.0}, {2, 1.0, 9.0}};
    for (const auto& caso : casos) {
        saldo.atualiza(500, caso.sequencial, false);
        const db::Query& q = *saldo.Q_SaldoProducao;
        ASSERT_EQ(q.recordCount(), 1);
        EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("QUANTIDADE_PRODUZIDA")), caso.produzida);
        EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("FALTA_PRODUZIR")), caso.falta);
        EXPECT_EQ(q.asString(QStringLiteral("CONTRATO")), QStringLiteral("7 - EXPORTAÇÃO"));
        EXPECT_EQ(q.asString(QStringLiteral("CLIENTE")), QStringLiteral("33 - MERCADO SUL"));
    }
    saldo.atualiza(501, 1, false);
    // Order 501 has no contract, so the field is null rather than an empty "id - name".
    EXPECT_TRUE(saldo.Q_SaldoProducao->fieldByName(QStringLiteral("CONTRATO")).isNull());

    saldo.atualiza(500, 1, true);  // a reprint blanks the window
    EXPECT_FALSE(saldo.Q_SaldoProducao->active());
}

TEST(FormataQuantidade, PointForDecimalsCommaForThousands) {
    EXPECT_EQ(station::FormataQuantidade(1234567.5), QStringLiteral("1,234,567.500"));
    EXPECT_EQ(station::FormataQuantidade(0), QStringLiteral("0.000"));
    // Always three decimals, rounded: -12.3456 gives -12.346.
    EXPECT_EQ(station::FormataQuantidade(-12.3456), QStringLiteral("-12.346"));
}

NORIX_INSTANTIATE_BACKENDS(SaldoProducaoTest);

}  // namespace
}  // namespace norix::test
