#include <gtest/gtest.h>

#include "LotesAbate.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::LotesAbate;
using station::ProdutoLoteAbate;

// Order 500 of the deboning line with slaughter lots 100 and 200 through two slaughter-side
// orders (lot 200 through both), and lot 300 of another order; boxes of products 10101 and 10102
// with the lots they listed.
class LotesAbateTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        ordem(500, kDesossa, 1, 0);
        ordem(501, kDesossa, 2, 0);
        item(1, 500, 1, 1);
        for (auto [id, op] : {std::pair{1, 500}, std::pair{2, 500}, std::pair{3, 501}})
            execute(QStringLiteral("INSERT INTO NORIX_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) "
                                   "VALUES (:id, :op)"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("op"), op}});
        for (int lote : {1, 2, 3})
            execute(QStringLiteral("INSERT INTO NORIX_PEC.LOTE_ABATE (ID_LOTE_ABATE, NUMERO_LOTE, SEQUENCIA) "
                                   "VALUES (:id, :numero, :id)"),
                    {{QStringLiteral("id"), lote}, {QStringLiteral("numero"), lote * 100}});
        int link = 0;
        for (auto [op, lote] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 3}})
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.ORDEM_PRODUCAO_LOTE (ID_ORDEM_PRODUCAO_LOTE, "
                               "ID_ORDEM_PRODUCAO, ID_LOTE_ABATE) VALUES (:id, :op, :lote)"),
                {{QStringLiteral("id"), ++link}, {QStringLiteral("op"), op}, {QStringLiteral("lote"), lote}});
        etiqueta(1, 500, 1, 1, 10);  // product 10101
        etiqueta(2, 500, 1, 1, 10);  // product 10101, its last box
        etiqueta(3, 500, 1, 2, 10);  // product 10102
        for (auto [caixa, lote, pecas] :
             {std::tuple{1, 1, 5}, std::tuple{2, 1, 3}, std::tuple{2, 2, 4}, std::tuple{3, 3, 9}})
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE (ID_LOTE_ENTRADA_LOTE_ABATE, "
                               "ID_LOTE_ENTRADA, ID_LOTE_ABATE, QUANTIDADE_PECA) VALUES (:id, :caixa, "
                               ":lote, :pecas)"),
                {{QStringLiteral("id"), ++link},
                 {QStringLiteral("caixa"), caixa},
                 {QStringLiteral("lote"), lote},
                 {QStringLiteral("pecas"), pecas}});
    }

    static QList<QPair<int, int>> grade(const LotesAbate& lotes) {  // (sequence, pieces) per row
        QList<QPair<int, int>> linhas;
        for (const auto& l : lotes.linhas())
            linhas.append({l.sequencia.toInt(), l.quantidade_peca.toInt()});
        return linhas;
    }
};

TEST_P(LotesAbateTest, LotsOfTheOrderNewestFirstAndAnEmptyGrid) {
    LotesAbate lotes;
    lotes.definePecas(2);  // typing in an empty grid starts a row
    ASSERT_EQ(lotes.linhas().size(), 1);
    EXPECT_EQ(lotes.estado(), LotesAbate::Estado::Insercao);
    lotes.CarregaLotesAbateOrdem(500);
    QList<int> numeros;
    const db::Query& q = *lotes.Q_LoteAbateOrdemProducao;
    for (int i = 0; i < q.recordCount(); ++i)
        numeros.append(q.value(i, q.fieldIndex(QStringLiteral("numero_lote"))).toInt());
    EXPECT_EQ(numeros, (QList<int>{200, 100}));
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_TRUE(lotes.linhas().isEmpty());
}

// F3: the lots of the product's last box in the order fill an empty grid, each posted as typed; a
// row without its lot is dropped first; rows the operator typed stay; a lot that is not in the
// order's raw material is not offered.
TEST_P(LotesAbateTest, LastLotsInformedFillOnlyAnEmptyGrid) {
    LotesAbate lotes;
    lotes.CarregaLotesAbateOrdem(500);
    lotes.CarregaUltimoLoteInformado(QStringLiteral("10101"), 500);
    EXPECT_EQ(grade(lotes), (QList<QPair<int, int>>{{1, 3}, {2, 4}}));
    EXPECT_EQ(lotes.linhas().first().numero_lote.toInt(), 100);
    EXPECT_FALSE(lotes.emEdicao());
    EXPECT_EQ(lotes.somaPecas(), 7);

    lotes.CarregaLotesAbateOrdem(500);
    lotes.definePecas(7);  // a row the operator started but gave no lot
    lotes.CarregaUltimoLoteInformado(QStringLiteral("10101"), 500);
    EXPECT_EQ(grade(lotes), (QList<QPair<int, int>>{{1, 3}, {2, 4}}));

    lotes.definePecas(1);  // typed over
    ASSERT_FALSE(lotes.posta());
    lotes.CarregaUltimoLoteInformado(QStringLiteral("10102"), 500);
    EXPECT_EQ(grade(lotes), (QList<QPair<int, int>>{{1, 3}, {2, 1}})) << "the typed rows stay";

    LotesAbate outra;
    outra.CarregaUltimoLoteInformado(QStringLiteral("10102"), 500);
    EXPECT_TRUE(outra.linhas().isEmpty()) << "its last box's lot belongs to another order";
    outra.CarregaUltimoLoteInformado(QStringLiteral("10101"), 501);
    EXPECT_TRUE(outra.linhas().isEmpty()) << "no box of the product in that order";
}

// A row is posted only as a slaughter lot of the order's raw material with its pieces; it then
// carries the lot's id and number. Nothing typed is no row.
TEST_P(LotesAbateTest, ARowIsPostedOnlyAsALotOfTheOrderWithItsPieces) {
    using Campo = station::RecusaLoteAbate::Campo;
    const QString pecas = QStringLiteral("É necessário Informar a Quantidade de Peças!");
    const struct {
        const char* caso;
        QVariant sequencia, quantidade;
        QString mensagem;
        Campo foco;
        int idLote;
    } casos[] = {
        {"a lot of the order", 2, 5, {}, Campo::NumeroLote, 2},
        {"a lot of another order", 3, 5,
         QStringLiteral("Lote de Abate 3 não informado na Matéria-Prima da OP!"), Campo::NumeroLote, 0},
        {"no such lot", 9, 5, QStringLiteral("Lote de Abate 9 não informado na Matéria-Prima da OP!"),
         Campo::NumeroLote, 0},
        {"pieces without a lot",
         {},
         5,
         QStringLiteral("Lote de Abate  não informado na Matéria-Prima da OP!"),
         Campo::NumeroLote,
         0},
        {"no pieces", 1, {}, pecas, Campo::Pecas, 0},
        {"zero pieces", 1, 0, pecas, Campo::Pecas, 0},
        {"nothing typed", {}, {}, {}, Campo::NumeroLote, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        LotesAbate lotes;
        lotes.CarregaLotesAbateOrdem(500);
        lotes.insere();
        if (!c.sequencia.isNull())
            lotes.defineSequencia(c.sequencia);
        if (!c.quantidade.isNull())
            lotes.definePecas(c.quantidade);
        const auto recusa = lotes.posta();
        if (!c.mensagem.isEmpty()) {
            ASSERT_TRUE(recusa);
            EXPECT_EQ(recusa->mensagem, c.mensagem);
            EXPECT_EQ(recusa->foco, c.foco);
            EXPECT_TRUE(lotes.emEdicao()) << "the row stays being typed";
            continue;
        }
        EXPECT_FALSE(recusa);
        EXPECT_FALSE(lotes.emEdicao());
        if (c.idLote == 0) {
            EXPECT_TRUE(lotes.linhas().isEmpty());
            continue;
        }
        ASSERT_EQ(lotes.linhas().size(), 1);
        EXPECT_EQ(lotes.linhas()[0].id_lote_abate.toInt(), c.idLote);
        EXPECT_EQ(lotes.linhas()[0].numero_lote.toInt(), c.idLote * 100);
    }
}

// Editing, giving up an edit and deleting rows: the piece count is the sum of the rows.
TEST_P(LotesAbateTest, PiecesAreTheSumOfTheRows) {
    LotesAbate lotes;
    lotes.CarregaLotesAbateOrdem(500);
    for (auto [sequencia, pecas] : {std::pair{1, 5}, std::pair{2, 7}}) {
        ASSERT_FALSE(lotes.insere());
        lotes.defineSequencia(sequencia);
        lotes.definePecas(pecas);
    }
    ASSERT_FALSE(lotes.posta());
    EXPECT_EQ(lotes.somaPecas(), 12);
    ASSERT_FALSE(lotes.vaiPara(0));
    lotes.definePecas(3);
    ASSERT_FALSE(lotes.posta());
    EXPECT_EQ(lotes.somaPecas(), 10);
    lotes.definePecas(9);
    lotes.cancela();
    EXPECT_EQ(grade(lotes), (QList<QPair<int, int>>{{1, 3}, {2, 7}})) << "the edit given up";
    lotes.exclui();
    EXPECT_EQ(grade(lotes), (QList<QPair<int, int>>{{2, 7}}));
    EXPECT_EQ(lotes.somaPecas(), 7);
}

// Up and Down settle the row being typed: posted with pieces, given up without; Down at the end
// starts a new row; a row that cannot be posted keeps the operator on it.
TEST_P(LotesAbateTest, ArrowsInTheGrid) {
    LotesAbate lotes;
    lotes.CarregaLotesAbateOrdem(500);
    lotes.CarregaUltimoLoteInformado(QStringLiteral("10101"), 500);
    ASSERT_EQ(lotes.linhaAtual(), 1);
    EXPECT_TRUE(lotes.abaixo().novaLinha) << "a new row at the end";
    EXPECT_EQ(lotes.linhas().size(), 3);
    EXPECT_FALSE(lotes.acima());  // the new row had no pieces: gone, and up from the last
    EXPECT_EQ(lotes.linhas().size(), 2);
    EXPECT_EQ(lotes.linhaAtual(), 0);
    EXPECT_FALSE(lotes.acima());
    EXPECT_EQ(lotes.linhaAtual(), 0) << "not before the first";
    EXPECT_FALSE(lotes.abaixo().novaLinha);
    EXPECT_TRUE(lotes.abaixo().novaLinha);
    lotes.definePecas(6);
    const auto recusa = lotes.acima();
    ASSERT_TRUE(recusa) << "pieces without a lot";
    EXPECT_EQ(lotes.linhaAtual(), 2);
    lotes.defineSequencia(1);
    EXPECT_FALSE(lotes.acima());
    EXPECT_EQ(lotes.linhas().size(), 3) << "a row with its lot and pieces is kept";
    EXPECT_EQ(lotes.somaPecas(), 13);
}

TEST_P(LotesAbateTest, DestinationDecidesWhetherBoxesListTheirLots) {
    execute(
        QStringLiteral("INSERT INTO NORIX_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, LOTE_ABATE_TESTEIRA, "
                       "MERCADO_INTERNO, TIPO_DESTINO) VALUES (1, 1, 0, 'E'), (2, 0, 0, 'E')"));
    execute(
        QStringLiteral("INSERT INTO NORIX_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, ID_DESTINO_ABATE) "
                       "VALUES (10, 1), (20, 2)"));
    const auto produto = [](int flag, const QVariant& ordemVenda) {
        return std::optional<ProdutoLoteAbate>(ProdutoLoteAbate{flag, ordemVenda});
    };
    EXPECT_TRUE(LotesAbate::DestinoUsaLoteAbateTesteira(10));
    EXPECT_FALSE(LotesAbate::DestinoUsaLoteAbateTesteira(20));
    EXPECT_FALSE(LotesAbate::DestinoUsaLoteAbateTesteira(QVariant())) << "no domestic destination yet";
    EXPECT_FALSE(LotesAbate::ProdutoExigeLoteAbate(std::nullopt, false)) << "no product";
    EXPECT_FALSE(LotesAbate::ProdutoExigeLoteAbate(produto(0, 10), false));
    EXPECT_TRUE(LotesAbate::ProdutoExigeLoteAbate(produto(1, 20), false)) << "the destination is not asked";
    EXPECT_TRUE(LotesAbate::ProdutoExigeLoteAbate(produto(1, 10), true));
    EXPECT_FALSE(LotesAbate::ProdutoExigeLoteAbate(produto(1, 20), true));

    execute(
        QStringLiteral("INSERT INTO NORIX_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, LOTE_ABATE_TESTEIRA, "
                       "MERCADO_INTERNO, TIPO_DESTINO) VALUES (3, 1, 1, 'D')"));
    EXPECT_TRUE(LotesAbate::DestinoUsaLoteAbateTesteira(QVariant())) << "the default domestic destination";
    EXPECT_TRUE(LotesAbate::ProdutoExigeLoteAbate(produto(1, 99), true)) << "an unknown sales order";
}

NORIX_INSTANTIATE_BACKENDS(LotesAbateTest);

}  // namespace
}  // namespace norix::test
