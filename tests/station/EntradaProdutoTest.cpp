/*
 * Checks a station's product-entry logic against a real database on each backend. Each test seeds
 * rows with plain SQL through the fixture's helpers. It then opens a product with AbreDetalhes or
 * calls one of EntradaProduto's queries, and reads the outcome from return values or from the
 * shared station state estado_ that EntradaProduto writes. The tests always open the product with
 * AbreDetalhes before calling Atualiza_Tara or ConfiguraControlePecas. Table-driven cases stream
 * their name into every expectation, so a failure names the case that broke.
 */
#include <gtest/gtest.h>

#include "EntradaProduto.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::EntradaProduto;

// Builds one EntradaProduto per test from the fixture's context, state, parameters and owner, and
// adds helpers that seed a product with a packaging of its own.
class EntradaProdutoTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        // When the fixture skipped the test, nothing is built and entrada_ stays empty.
        entrada_ = std::make_unique<EntradaProduto>(*contexto_, estado_, *parametros_, dono_.get());
    }
    void TearDown() override {
        // Released before the fixture's own teardown, so it is gone before the context, state and
        // parameters it was built from.
        entrada_.reset();
        StationCoreFixture::TearDown();
    }

    // A product of its own with a packaging.
    void produto(int seq, const QString& extra = {}) {
        // The packaging id equals the sequence and the code is 20000 plus it, so product 11 gets
        // code 20011 and packaging 11; codigoDe yields the same code.
        execute(
            QStringLiteral("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                           "ID_EMBALAGEM, PESO_BRUTO) VALUES (:s, :c, 'PRODUTO', :s, 10)"),
            {{QStringLiteral("s"), seq}, {QStringLiteral("c"), 20000 + seq}});
        // extra is a raw SET clause spliced into the SQL, so a case can switch on columns such as
        // the classification or the hook flag.
        if (!extra.isEmpty())
            execute(
                QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET %1 WHERE SEQUENCIAL_PRODUTO = :s").arg(extra),
                {{QStringLiteral("s"), seq}});
    }
    // Every packaging holds 6 units; plastica flags an extra plastic wrap whose weight is
    // pesoPlastica.
    void embalagem(int id, double peso, int plastica, double pesoPlastica) {
        execute(
            QStringLiteral("INSERT INTO NORIX_VEN.EMBALAGEM (ID_EMBALAGEM, PESO, UTILIZA_EMBALAGEM_PLASTICA, "
                           "PESO_EMBALAGEM_PLASTICA, QUANTIDADE_EMBALAGEM) VALUES (:id, :p, :u, :pp, 6)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("p"), peso},
             {QStringLiteral("u"), plastica},
             {QStringLiteral("pp"), pesoPlastica}});
    }
    static QString codigoDe(int seq) { return QString::number(20000 + seq); }

    std::unique_ptr<EntradaProduto> entrada_;
};

// The tare of a box from its packaging, its order item and its piece count, as the server weighs
// the packaging on each backend.
TEST_P(EntradaProdutoTest, TareOfTheBox) {
    // Carriage and hook tares, which only the carcass case uses.
    execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET TARA_CARRETILHA = 0.8, TARA_GANCHEIRA = 1.2"));
    ordem(500, kDesossa, 1, 0);
    struct Caso {
        const char* nome;
        double embalagem;
        int plastica;
        double pesoPlastica;
        QVariant taraItem;  // the item's TARA_EMBALAGEM (Null: no order tare)
        QString produto;    // more product columns
        int pecas;
        double tara;
        double agregada;
        double gancheira;
    };
    // Carcass case: its expected tare 2.100 is the 0.100 packaging plus the 1.2 hook plus the 0.8
    // carriage, and the hook's 1.2 also appears alone in p_pesoGancheira. The second and third
    // cases differ only in pieces (4 against 10), so without an order tare the piece count moves
    // the tare from 0.250 to 0.550.
    const Caso casos[] = {
        {"plastic packaging and order tare", 0.300, 1, 0.050, 0.800, {}, 4, 0.550, 0.300, 0},
        {"no order tare: packaging for the pieces", 0.300, 1, 0.050, QVariant(), {}, 4, 0.250, 0.300, 0},
        {"pieces of a read-only field count", 0.300, 1, 0.050, QVariant(), {}, 10, 0.550, 0.300, 0},
        {"plain packaging", 0.420, 0, 0, QVariant(), {}, 3, 0.420, 0, 0},
        {"carcass with hook, no product hook tare", 0.100, 0, 0, QVariant(),
         QStringLiteral("TIPO_CLASSIFICACAO = 'CCO', UTILIZA_GANCHEIRA = 1"), 1, 2.100, 0, 1.200},
    };
    // Each case gets fresh ids from 11 upward: one packaging, product and order item per case, all
    // under order 500.
    int seq = 10;
    for (const Caso& c : casos) {
        ++seq;
        embalagem(seq, c.embalagem, c.plastica, c.pesoPlastica);
        produto(seq, c.produto);
        item(seq, 500, seq, 1);
        // A null taraItem binds SQL NULL, which is the "no order tare" situation.
        execute(QStringLiteral(
                    "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET TARA_EMBALAGEM = :t WHERE ID_ITEM_TABELA_PCP = :i"),
                {{QStringLiteral("t"), c.taraItem}, {QStringLiteral("i"), seq}});
        // The ASSERT stops the case if the product was not found as an item of order 500.
        entrada_->AbreDetalhes(500, seq, codigoDe(seq), QStringLiteral("P"));
        ASSERT_TRUE(entrada_->temProduto()) << c.nome;
        EXPECT_TRUE(entrada_->Atualiza_Tara(c.pecas, seq)) << c.nome;
        EXPECT_DOUBLE_EQ(estado_.p_tara, c.tara) << c.nome;
        EXPECT_DOUBLE_EQ(estado_.taraAgregada, c.agregada) << c.nome;
        EXPECT_DOUBLE_EQ(estado_.p_pesoGancheira, c.gancheira) << c.nome;
        // The piece count passed in is stored as the box's piece count.
        EXPECT_EQ(estado_.p_qtd_pc, c.pecas) << c.nome;
    }

    // A packaging heavier than the order's tare: refused, the caller warns.
    embalagem(90, 0.500, 1, 0.050);
    produto(90);
    item(90, 500, 90, 1);
    // The order tare 0.1 is below the 0.500 packaging.
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET TARA_EMBALAGEM = 0.1 WHERE ID_ITEM_TABELA_PCP = 90"));
    entrada_->AbreDetalhes(500, 90, codigoDe(90), QStringLiteral("P"));
    EXPECT_FALSE(entrada_->Atualiza_Tara(1, 90));
}

// Industrial containers: the line's newest box of the day proposes its container and rods; a
// hidden panel gives no container tare.
TEST_P(EntradaProdutoTest, IndustrialContainer) {
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.RECIPIENTE_INDUSTRIAL (ID_RECIPIENTE_INDUSTRIAL, CODIGO, DESCRICAO, "
        "PESO) VALUES (1, 20, 'GRANDE', 3.0)"));
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.RECIPIENTE_INDUSTRIAL (ID_RECIPIENTE_INDUSTRIAL, CODIGO, DESCRICAO, "
        "PESO) VALUES (2, 10, 'PEQUENO', 1.5)"));
    embalagem(30, 0, 0, 0);
    // Rods weigh 0.275 each, and the packaging weighs 0, so only the container and the rods make
    // up the tare.
    produto(30, QStringLiteral("UTILIZA_RECIPIENTE_INDUSTRIAL = 1, TARA_VARA = 0.275"));
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 30, 1);
    EXPECT_TRUE(entrada_->ConfiguraTaraRecipiente(codigoDe(30)));
    EXPECT_DOUBLE_EQ(estado_.vtaraVara, 0.275);
    // No box has been produced yet, so there is nothing to propose.
    EXPECT_FALSE(entrada_->SugereRecipiente(codigoDe(30)).has_value());
    EXPECT_EQ(entrada_->Q_RecipienteIndustrial->asInteger(QStringLiteral("CODIGO")), 10);  // lowest first

    etiqueta(1, 500, 1, 30, 20);
    etiqueta(2, 500, 1, 30, 20);
    // Each label gets the container whose id equals its own and 3 plus its id in rods: label 1
    // gets container 1 with 4 rods, label 2 gets container 2 with 5. Both are dated now, and the
    // proposal must come from label 2.
    execute(QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = :d, ID_RECIPIENTE_INDUSTRIAL = "
                           "ID_LOTE_ENTRADA, QTDE_VARA = 3 + ID_LOTE_ENTRADA"),
            {{QStringLiteral("d"), agora_}});
    const auto sugerido = entrada_->SugereRecipiente(codigoDe(30));
    ASSERT_TRUE(sugerido.has_value());
    EXPECT_EQ(sugerido->idRecipiente, 2);
    EXPECT_EQ(sugerido->varas, 5);

    ASSERT_TRUE(entrada_->Q_RecipienteIndustrial->locate(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), 2));
    // Container 2 weighs 1.5 and 5 rods × 0.275 add 1.375, giving 2.875; Atualiza_Tara then takes
    // this as the box tare.
    EXPECT_DOUBLE_EQ(entrada_->AtualizaTaraRecipiente(true, 5).vTaraTotalRecipiente, 2.875);
    entrada_->AbreDetalhes(500, 1, codigoDe(30), QStringLiteral("P"));
    ASSERT_TRUE(entrada_->Atualiza_Tara(1, 1));
    EXPECT_DOUBLE_EQ(estado_.p_tara, 2.875);

    // Turning the container off zeroes both the container total and the rods' total in the state.
    EXPECT_DOUBLE_EQ(entrada_->AtualizaTaraRecipiente(false, 5).vTaraTotalRecipiente, 0);
    EXPECT_DOUBLE_EQ(estado_.vTaraTotalVara, 0);
    // Configuring product 10101 returns false and also resets the rod tare left by product 30.
    EXPECT_FALSE(entrada_->ConfiguraTaraRecipiente(QStringLiteral("10101")));
    EXPECT_DOUBLE_EQ(estado_.vtaraVara, 0);
}

// The product's checks: EAN registered, and a material blocked by its newest record only.
TEST_P(EntradaProdutoTest, EanAndMaterialBlock) {
    // EanCadastrado answers in three states: false for 10101, and no value for 10102 or for text
    // that is not a number.
    EXPECT_EQ(entrada_->EanCadastrado(QStringLiteral("10101")), std::optional<bool>(false));
    EXPECT_FALSE(entrada_->EanCadastrado(QStringLiteral("10102")).has_value());
    EXPECT_FALSE(entrada_->EanCadastrado(QStringLiteral("ABC")).has_value());

    const struct {
        const char* nome;
        QStringList historico;
        bool bloqueado;
    } casos[] = {
        {"no history", {}, false},
        {"blocked", {QStringLiteral("B")}, true},
        {"blocked, then released", {QStringLiteral("B"), QStringLiteral("L")}, false},
        {"released, then blocked", {QStringLiteral("L"), QStringLiteral("B")}, true},
    };
    // History ids keep growing across cases, so within a case the later entry always carries the
    // higher id.
    int id = 0;
    int material = 0;
    for (const auto& c : casos) {
        // Each case takes a new material and repoints product 10101 to it, so history from earlier
        // cases does not count.
        ++material;
        execute(
            QStringLiteral("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (:m, 'M')"),
            {{QStringLiteral("m"), material}});
        execute(
            QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET CODIGO_MATERIAL = :m WHERE CODIGO_PRODUTO = 10101"),
            {{QStringLiteral("m"), material}});
        for (const QString& tipo : c.historico)
            execute(
                QStringLiteral(
                    "INSERT INTO NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, "
                    "CODIGO_MATERIAL, TIPO) VALUES (:id, :m, :t)"),
                {{QStringLiteral("id"), ++id}, {QStringLiteral("m"), material}, {QStringLiteral("t"), tipo}});
        EXPECT_EQ(entrada_->ProdutoBloqueado(QStringLiteral("10101")), c.bloqueado) << c.nome;
    }
}

// The product details under an order: only the order's products, the item's lot and internal-label
// rule, and the least box weight.
TEST_P(EntradaProdutoTest, ProductDetailsUnderAnOrder) {
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
        "DESCRICAO, OPERACAO) VALUES (7, 1, 42, 'LOTE DA CASA', 'PR')"));
    execute(
        QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')"));
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
        "DESCRICAO) VALUES (6, 2, 42, 'LOTE DA FILIAL')"));
    // No WHERE clause: every product gets gross weight 20 and requires an internal label.
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET PESO_BRUTO = 20, EXIGE_ETIQUETA_INTERNA = 1"));
    ordem(500, kDesossa, 1, 0);
    item(1, 500, 1, 1);
    // Also unfiltered: the item takes lot parameter 7 and a 10 % packaging variation, so the least
    // box weight is 20 − 2 = 18.0.
    execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_PARAMETRO_LOTE = 7, "
                       "PERCENTUAL_VARIACAO_EMBALAGEM = 10"));

    entrada_->AbreDetalhes(500, 1, QStringLiteral("10101"), QStringLiteral("P"));
    ASSERT_TRUE(entrada_->temProduto());
    EXPECT_EQ(entrada_->detalhe(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("PERNIL"));
    EXPECT_EQ(entrada_->detalhe(QStringLiteral("CODIGO_BARRA")).toString(), kEan);
    EXPECT_EQ(entrada_->detalheInt(QStringLiteral("NUMERO_LOTE")), 42);
    EXPECT_EQ(entrada_->detalheInt(QStringLiteral("EXIGE_ETIQUETA_INTERNA")), 1);
    EXPECT_DOUBLE_EQ(entrada_->detalheFloat(QStringLiteral("LIMITE_PESO")), 18.0);
    EXPECT_DOUBLE_EQ(estado_.limitePeso(), 18.0);  // weighing re-arms below it
    // Lot number 42 exists for both companies; the expected description is company 1's.
    EXPECT_EQ(entrada_->DescricaoLote(entrada_->detalhe(QStringLiteral("NUMERO_LOTE"))).toString(),
              QStringLiteral("LOTE DA CASA"));
    EXPECT_TRUE(entrada_->DescricaoLote(43).isNull());

    entrada_->AbreDetalhes(500, 1, QStringLiteral("10102"), QStringLiteral("P"));
    EXPECT_FALSE(entrada_->temProduto());  // not an item of the order
    EXPECT_DOUBLE_EQ(estado_.limitePeso(), 0);

    // Order 0 and item 0 mean no order, so 10102 opens on its own.
    entrada_->AbreDetalhes(0, 0, QStringLiteral("10102"), QStringLiteral("T"));
    ASSERT_TRUE(entrada_->temProduto());  // no order: the product alone
    EXPECT_EQ(entrada_->detalheInt(QStringLiteral("EXIGE_ETIQUETA_INTERNA")), 0);
    // The expected 2.0 is a tenth of the gross weight 20 set above.
    EXPECT_DOUBLE_EQ(entrada_->detalheFloat(QStringLiteral("LIMITE_PESO")), 2.0);  // 10 % on carcass lines
    EXPECT_DOUBLE_EQ(estado_.limitePeso(), 2.0);
}

// Standard weight: the user's right and the product's net weight; the piece control needs an
// order operation "P".
TEST_P(EntradaProdutoTest, StandardWeightRightAndNetWeight) {
    EXPECT_FALSE(entrada_->UsuarioUsaPesoPadrao());
    // The employee row is keyed by the session user's name in lower case.
    execute(QStringLiteral("INSERT INTO NORIX_RH.FUNCIONARIO (USERNAME, UTILIZA_PESO_PADRAO) VALUES (:u, 1)"),
            {{QStringLiteral("u"), db().currentUser().toLower()}});
    EXPECT_FALSE(entrada_->UsuarioUsaPesoPadrao()) << "kept between boxes";
    // abre reloads the station's parameters into estado_, and only after that is the right read
    // again.
    parametros_->abre(contexto_->empresa(), estado_);
    EXPECT_TRUE(entrada_->UsuarioUsaPesoPadrao()) << "read again with the station's parameters";
    execute(QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET PESO_LIQUIDO = 12.5 WHERE CODIGO_PRODUTO = 10101"));
    EXPECT_DOUBLE_EQ(entrada_->PesoLiquidoProduto(QStringLiteral("10101")), 12.5);
    // 10102, whose net weight was not set here, and the unknown code 99 both give 0.
    EXPECT_DOUBLE_EQ(entrada_->PesoLiquidoProduto(QStringLiteral("10102")), 0);
    EXPECT_DOUBLE_EQ(entrada_->PesoLiquidoProduto(QStringLiteral("99")), 0);

    estado_.utilizaControlePC = estado_.DataProducaoDataAbate = true;
    // Opened with no order, so there is no order operation "P", and ConfiguraControlePecas clears
    // both flags.
    entrada_->AbreDetalhes(0, 0, QStringLiteral("10101"), QStringLiteral("P"));
    entrada_->ConfiguraControlePecas();
    EXPECT_FALSE(estado_.utilizaControlePC);
    EXPECT_FALSE(estado_.DataProducaoDataAbate);
}

// Runs every test once per database backend.
NORIX_INSTANTIATE_BACKENDS(EntradaProdutoTest);

}  // namespace
}  // namespace norix::test
