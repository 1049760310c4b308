// The confirmation's checks on both backends, without widgets: the parts the station does not have
// yet refuse, the production-date window, the shelf check and the production day of a box.
#include <gtest/gtest.h>

#include "ConfirmacaoPesagem.h"
#include "PalletEstacao.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::ConfirmacaoPesagem;
using station::EntradaConfirmacao;
using station::RecusaConfirmacao;

// Product 10101 under order 1, item 1, on the deboning line; a confirmation of 5 kg net today.
class ConfirmacaoPesagemTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7"));
        ordem(1, kDesossa, 1, 0);
        item(1, 1, 1, 1);
        contexto_->v_origem = QStringLiteral("D");
        parametros_->abre(contexto_->empresa(), estado_);
        estado_.codigo_produto_new = QStringLiteral("10101");
        estado_.defineOrdem(1, QStringLiteral("1"));
        estado_.id_item_tabela_pcp_old = QStringLiteral("1");
        produto_ = new db::Query(db::kDataBase, dono_.get());
        confirmacao_ = std::make_unique<ConfirmacaoPesagem>(*contexto_, estado_, *parametros_, dono_.get());
    }
    void TearDown() override {
        confirmacao_.reset();
        StationCoreFixture::TearDown();
    }
    // The product's details, as product entry reads them, with the columns the checks read.
    EntradaConfirmacao entrada() {
        produto_->close();
        produto_->setSql(QStringLiteral(
            "SELECT P.LOTE_ABATE_ETIQUETA, P.EXIGE_ETIQUETA_INTERNA, P.RETORNO_MP_ETIQUETA_POR_PECA "
            "FROM NORIX_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = 1"));
        produto_->open();
        EntradaConfirmacao e;
        e.agora = agora_;
        e.detalhesProduto = produto_;
        e.dataEscolhida = agora_.date();
        e.pesoBruto = 5.75;
        e.pesoLiquido = 5;
        e.tara = 0.75;
        return e;
    }

    db::Query* produto_ = nullptr;
    std::unique_ptr<ConfirmacaoPesagem> confirmacao_;
};

// A box without an order in force (the order search found none) is refused.
TEST_P(ConfirmacaoPesagemTest, BoxWithoutAnOrderIsRefused) {
    estado_.limpaOrdem();
    const station::ResultadoConfirmacao r = confirmacao_->Confirma(entrada());
    ASSERT_TRUE(r.recusa);
    EXPECT_EQ(r.recusa->texto,
              QStringLiteral("Ordem de Produção inválida!\rVerifique se a OP existe e foi iniciada pelo "
                             "controle de Produção"));
    EXPECT_FALSE(estado_.validou);
}

// A box of an item that builds pallets while the station has no pallet for it (no usable pallet
// label layout) is refused with a message that says so; nothing is left for printing. A box of
// "Múltiplas Etiquetas" goes to the quantity dialog.
TEST_P(ConfirmacaoPesagemTest, APalletBoxWithoutItsPalletIsRefusedAndMultipleLabelsGoOn) {
    const struct {
        const char* caso;
        bool pallet;
        bool multiplas;
        int loteAbate;
        QString mensagem;
    } casos[] = {
        {"order item builds pallets, no pallet label layout", true, false, 0,
         station::PalletEstacao::mensagemSemLayout()},
        {"multiple labels", false, true, 0, QString()},
        {"none of them", false, false, 0, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET LOTE_ABATE_ETIQUETA = :l"),
                {{QStringLiteral("l"), c.loteAbate}});
        EntradaConfirmacao e = entrada();
        e.itemImprimePallet = c.pallet;
        e.multiplasEtiquetas = c.multiplas;
        const station::ResultadoConfirmacao r = confirmacao_->Confirma(e);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(r.aceita());
            EXPECT_EQ(r.multiplas, c.multiplas);
            EXPECT_TRUE(estado_.validou);
            EXPECT_DOUBLE_EQ(estado_.Peso_Gravar, 5.0);
            continue;
        }
        ASSERT_TRUE(r.recusa);
        EXPECT_EQ(r.recusa->texto, c.mensagem);
        EXPECT_EQ(r.recusa->depois, RecusaConfirmacao::Depois::Fecha);
        EXPECT_FALSE(r.aceita());
        EXPECT_FALSE(estado_.validou);
    }
}

// The production-date window around the server's day: no days set stops the confirmation; a date
// outside warns and the box is not printed; the edges are inside.
TEST_P(ConfirmacaoPesagemTest, ProductionDateWindow) {
    const QDate hoje(2026, 3, 10);
    const struct {
        int dias;
        int deslocamento;
        std::optional<RecusaConfirmacao::Depois> depois;
    } casos[] = {
        {0, 0, RecusaConfirmacao::Depois::Fecha},
        {7, 0, std::nullopt},
        {7, -7, std::nullopt},
        {7, 7, std::nullopt},
        {7, -8, RecusaConfirmacao::Depois::Segue},
        {7, 8, RecusaConfirmacao::Depois::Segue},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 days, %2").arg(c.dias).arg(c.deslocamento).toStdString());
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = :d"),
                {{QStringLiteral("d"), c.dias}});
        const auto recusa = confirmacao_->DataDentroDoLimite(hoje, hoje.addDays(c.deslocamento));
        ASSERT_EQ(recusa.has_value(), c.depois.has_value());
        if (!recusa)
            continue;
        EXPECT_EQ(recusa->depois, *c.depois);
        EXPECT_TRUE(recusa->aviso);
        EXPECT_EQ(recusa->foco, RecusaConfirmacao::Foco::Data);
    }
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET DIAS_LIMITE_PRODUCAO = 7"));
    EXPECT_EQ(
        confirmacao_->DataDentroDoLimite(hoje, hoje.addDays(8))->texto,
        QStringLiteral("Data de Impressão não permitida! \r\nSão válidas apenas datas entre 03/03/2026 e "
                       "17/03/2026 conforme limite de 7 dias configurado nos parametros de produção, aba "
                       "Pesagem Desossa!"));
}

// The shelf check reads the product's shelves by its code: a free position, only full ones, no
// shelf; a product box holding a barcode (a portioned product's label) is no product code.
TEST_P(ConfirmacaoPesagemTest, ShelfCheckReadsTheProductsShelves) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET UTILIZA_ESTOCAGEM_PRODUCAO = 1"));
    parametros_->abre(contexto_->empresa(), estado_);
    execute(
        QStringLiteral("INSERT INTO NORIX_PCP.PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, "
                       "SEQUENCIAL_PRODUTO) VALUES (1, 1, 1, 1)"));
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ID_PRATELEIRA, ORDEM) VALUES (1, 1, 1)"));
    confirmacao_->VerificaPrateleira(QStringLiteral("10101"));
    EXPECT_TRUE(estado_.controla_prateleira);
    EXPECT_EQ(estado_.tipo_prateleira, QStringLiteral("P"));

    etiqueta(900, 1, 1, 1, 5.0);
    execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 900"));
    confirmacao_->VerificaPrateleira(QStringLiteral("10101"));
    EXPECT_TRUE(estado_.controla_prateleira);
    EXPECT_EQ(estado_.tipo_prateleira, QStringLiteral("A"));

    confirmacao_->VerificaPrateleira(QStringLiteral("10102"));
    EXPECT_FALSE(estado_.controla_prateleira) << "a product without shelves";

    // What the confirmation binds is the product's code, whatever the product box holds.
    estado_.controla_prateleira = false;
    EntradaConfirmacao e = entrada();
    ASSERT_TRUE(confirmacao_->Confirma(e).aceita());
    EXPECT_TRUE(estado_.controla_prateleira);
    confirmacao_->VerificaPrateleira(QStringLiteral("01789123456789012345678901234567"));
    EXPECT_FALSE(estado_.controla_prateleira);
}

// The production day of a box: the day before while the server's time is before the start of the
// production day, else the server's day; an order item that fixes its production date wins.
TEST_P(ConfirmacaoPesagemTest, ProductionDayOfTheBox) {
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET HORA_INICIO_DIA = :h"),
            {{QStringLiteral("h"), QDateTime(QDate(2000, 1, 1), QTime(6, 0))}});
    parametros_->abre(contexto_->empresa(), estado_);
    const QDate dia(2026, 3, 10);
    EXPECT_EQ(confirmacao_->DiaProducaoDaCaixa(QDateTime(dia, QTime(5, 59)), nullptr), dia.addDays(-1));
    EXPECT_EQ(confirmacao_->DiaProducaoDaCaixa(QDateTime(dia, QTime(6, 0)), nullptr), dia);

    EntradaConfirmacao e = entrada();
    e.agora = QDateTime(dia, QTime(5, 0));
    e.dataEscolhida = dia;
    ASSERT_TRUE(confirmacao_->Confirma(e).aceita());
    EXPECT_EQ(estado_.DataDiaProducao.toDate(), dia.addDays(-1));
}

NORIX_INSTANTIATE_BACKENDS(ConfirmacaoPesagemTest);

}  // namespace
}  // namespace norix::test
