#include <gtest/gtest.h>

#include "LoteProducao.h"
#include "StationCoreFixture.h"

namespace norix::test {
namespace {

using station::LoteProducao;

// The fixture's lots (one per origin for production and for reprints, of this session's user),
// order 500 of the deboning line with item 1 under the deboning production lot (900), and the
// station on the deboning line producing.
class LoteProducaoTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        estado_.Origem = QStringLiteral("P");
        ordem(500, kDesossa, 1, 0);
        item(1, 500, 1, 1);
        lotes_ = std::make_unique<LoteProducao>(*contexto_, estado_, dono_.get());
    }
    void TearDown() override {
        lotes_.reset();
        StationCoreFixture::TearDown();
    }

    void lote(int id, int numero, const QString& operacao, const QString& colunas = {}) {
        execute(QStringLiteral("INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, "
                               "NUMERO_LOTE, DESCRICAO, OPERACAO, ORIGEM) VALUES (:id, 1, :n, :d, :op, 'P')"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("n"), numero},
                 {QStringLiteral("d"), QStringLiteral("LOTE %1").arg(numero)},
                 {QStringLiteral("op"), operacao}});
        if (!colunas.isEmpty())
            execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_LOTE SET %1 WHERE ID_PARAMETRO_LOTE = :id")
                        .arg(colunas),
                    {{QStringLiteral("id"), id}});
    }
    void doUsuario(int id, const QString& usuario) {
        execute(
            QStringLiteral(
                "INSERT INTO NORIX_PCP.PARAMETRO_LOTE_USUARIO (ID_PARAMETRO_LOTE, USUARIO) VALUES (:id, :u)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("u"), usuario}});
    }
    QString numeroEncontrado(bool doItem) {
        const auto encontrado = lotes_->BuscaLote(doItem, 500, QStringLiteral("1"));
        return encontrado ? encontrado->numero : QStringLiteral("(nenhum)");
    }

    std::unique_ptr<LoteProducao> lotes_;
};

// The lot the station produces under: the order item's, else the user's lot of the station's
// operation and origin; none when the user may use none.
TEST_P(LoteProducaoTest, DefaultLot) {
    const int producao = loteFixture(u'P', QStringLiteral("PR"));
    const int reimpressao = loteFixture(u'P', QStringLiteral("RE"));
    ASSERT_TRUE(LoteProducao::OrdemProgramada(500));
    ordem(501, kDesossa, 2, QVariant());
    EXPECT_FALSE(LoteProducao::OrdemProgramada(501)) << "a generic order";

    struct Caso {
        const char* nome;
        QString operacao;
        QString origem;
        bool doItem;
        QString esperado;
    } casos[] = {
        {"the order item's lot", "PR", "P", true, QString::number(producao)},
        {"the item's lot whatever the operation", "RE", "P", true, QString::number(producao)},
        {"the default lot of production", "PR", "P", false, QString::number(producao)},
        {"the default lot of reprints", "RE", "P", false, QString::number(reimpressao)},
        {"no lot of the operation", "RP", "P", false, "(nenhum)"},
        {"the item's lot is of another origin", "PR", "M", true, "(nenhum)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        estado_.Operacao = c.operacao;
        estado_.Origem = c.origem;
        EXPECT_EQ(numeroEncontrado(c.doItem), c.esperado);
    }

    // The lot's operation comes upper-cased; no lot leaves none.
    lote(1, 77, QStringLiteral("rp"));
    doUsuario(1, db().currentUser());
    estado_.Operacao = QStringLiteral("rp");
    estado_.Origem = QStringLiteral("P");
    EXPECT_EQ(numeroEncontrado(false), QStringLiteral("77"));
    EXPECT_EQ(estado_.operacao_lote, QStringLiteral("RP"));
    estado_.Operacao = QStringLiteral("XX");
    EXPECT_EQ(numeroEncontrado(false), QStringLiteral("(nenhum)"));
    EXPECT_TRUE(estado_.operacao_lote.isEmpty());
}

// A lot is offered only to the users listed for it: another user's lot finds nothing, nor does the
// name of a user who differs from the session's user where the session's name has a '_' or '%' (a
// name is compared as a name, not as a pattern); the case of a name does not matter.
TEST_P(LoteProducaoTest, OnlyTheUsersOfTheLot) {
    execute(QStringLiteral("DELETE FROM NORIX_PCP.PARAMETRO_LOTE_USUARIO"));
    EXPECT_EQ(numeroEncontrado(true), QStringLiteral("(nenhum)"));
    EXPECT_EQ(numeroEncontrado(false), QStringLiteral("(nenhum)"));

    const int producao = loteFixture(u'P', QStringLiteral("PR"));
    const QString usuario = db().currentUser();
    doUsuario(producao, QStringLiteral("OUTRO"));
    const QString parecido = QString(usuario).replace(u'_', u'X').replace(u'%', u'Y');
    if (parecido != usuario)
        doUsuario(producao, parecido);
    EXPECT_EQ(numeroEncontrado(true), QStringLiteral("(nenhum)"));
    EXPECT_EQ(numeroEncontrado(false), QStringLiteral("(nenhum)"));

    doUsuario(producao, usuario.toLower());
    EXPECT_EQ(numeroEncontrado(true), QString::number(producao));
    EXPECT_EQ(numeroEncontrado(false), QString::number(producao));
}

// The parameters of a lot number become the station's: weight and piece checks, leftover, and a
// reclassification lot turns reclassification on, another lot off; a number of no lot loads
// nothing.
TEST_P(LoteProducaoTest, ParametersOfTheLot) {
    lote(1, 50, QStringLiteral("RC"),
         QStringLiteral("VALIDA_PESO = 1, VALIDA_QTDE_PECA = 1, SOBRA_PRODUCAO = 1"));
    lote(2, 51, QStringLiteral("PR"),
         QStringLiteral("VALIDA_PESO = 0, VALIDA_QTDE_PECA = 0, SOBRA_PRODUCAO = 0"));

    EXPECT_EQ(lotes_->CarregaParametrosLote(QStringLiteral("50")),
              std::optional<QString>(QStringLiteral("LOTE 50")));
    EXPECT_EQ(estado_.parametro_lote, QStringLiteral("1"));
    EXPECT_TRUE(estado_.validaPesoMinimoMaximo);
    EXPECT_TRUE(estado_.valida_qtde_peca);
    EXPECT_TRUE(estado_.loteSobra);
    EXPECT_EQ(estado_.operacao_lote, QStringLiteral("RC"));
    EXPECT_TRUE(estado_.reclassifica);

    EXPECT_EQ(lotes_->CarregaParametrosLote(QStringLiteral(" 51 ")),
              std::optional<QString>(QStringLiteral("LOTE 51")));
    EXPECT_EQ(estado_.parametro_lote, QStringLiteral("2"));
    EXPECT_FALSE(estado_.validaPesoMinimoMaximo);
    EXPECT_FALSE(estado_.valida_qtde_peca);
    EXPECT_FALSE(estado_.loteSobra);
    EXPECT_FALSE(estado_.reclassifica);

    EXPECT_FALSE(lotes_->CarregaParametrosLote(QStringLiteral("52")));
    EXPECT_FALSE(lotes_->CarregaParametrosLote(QStringLiteral("abc")));
    EXPECT_EQ(estado_.parametro_lote, QStringLiteral("2")) << "the lot in force stays";
}

NORIX_INSTANTIATE_BACKENDS(LoteProducaoTest);

}  // namespace
}  // namespace norix::test
