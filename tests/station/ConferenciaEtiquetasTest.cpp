/*
 * Tests the checking of internal labels. DecodificaEtiquetaInterna cuts order item and product
 * from a 22-character code. CodigoDoPacoteConferencia takes the code out of a serial packet, and
 * MontagemLeitorTeclado turns a keyboard reader's keys into what the field shows.
 * ConferenciaEtiquetasLidas checks each code read against labels inserted by the database fixture,
 * keeping the accepted labels and a zero-padded count.
 */
#include <gtest/gtest.h>

#include "ConferenciaEtiquetas.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"

namespace norix::test {
namespace {

using station::CodigoDoPacoteConferencia;
using station::ConferenciaEtiquetasLidas;
using station::DecodificaEtiquetaInterna;
using station::MontagemLeitorTeclado;

// Internal labels of order item 600: product 10101 (sequences 1 to 3), product 10102; and one of
// order item 601.
const QString kA = QStringLiteral("0000000600000101010001");
const QString kB = QStringLiteral("0000000600000101010002");
// SetUp links this label to entry lot 9001, so it counts as already read for a box.
const QString kNaCaixa = QStringLiteral("0000000600000101010003");
const QString kOutroProduto = QStringLiteral("0000000600000101020004");
const QString kOutraOrdem = QStringLiteral("0000000601000101010005");
// This code is well formed, but SetUp never inserts it, so it is reported as not found.
const QString kInexistente = QStringLiteral("0000000600000101019999");

TEST(CodigoEtiquetaInterna, OrderItemAndProductAreCutFromTwentyTwoCharacters) {
    const auto c = DecodificaEtiquetaInterna(kOutroProduto);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->idItemTabelaPcp, 600);
    EXPECT_EQ(c->codigoProduto, 10102);
    // Only exactly 22 characters decode; 21 or 23 give nothing.
    EXPECT_FALSE(DecodificaEtiquetaInterna(kA.left(21)).has_value());
    EXPECT_FALSE(DecodificaEtiquetaInterna(kA + u'1').has_value());
}

TEST(CodigoEtiquetaInterna, SerialPacketGivesTheTextAfterItsFirstEqualsSign) {
    const struct {
        QString pacote;
        QString campo;
    } casos[] = {
        {kA, kA},
        {QStringLiteral("QR=") + kA, kA},
        {QStringLiteral("=") + kA + QStringLiteral("&=9"), kA},  // at most 22 characters
        {QStringLiteral("X=12=34"), QStringLiteral("12=34")},
        {QStringLiteral("ABC="), QStringLiteral("ABC=")},  // nothing after it: the whole packet
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoDoPacoteConferencia(c.pacote), c.campo) << c.pacote.toStdString();
}

// A keyboard reader sends its code between "=" and "&": the field shows the 22 digits, and
// neither mark; an entry the timer ended starts again at the next "=".
TEST(MontagemLeitorTeclado, CodeBetweenMarksFillsTheField) {
    MontagemLeitorTeclado m;
    QString campo;
    // Applies a Tecla as the field would. limpaCampo clears the field, campo replaces it, and any
    // other key is appended unless it is marked descarta.
    const auto tecla = [&](QChar k) {
        const MontagemLeitorTeclado::Tecla t = m.caractere(k);
        if (t.limpaCampo)
            campo.clear();
        if (t.campo)
            campo = *t.campo;
        else if (!t.descarta)
            campo += k;
    };
    const auto teclas = [&](const QString& texto) {
        for (QChar k : texto)
            tecla(k);
    };
    // Noise before "=" and the "&99" after the code never reach the field.
    teclas(QStringLiteral("lixo=") + kA + QStringLiteral("&99"));
    EXPECT_EQ(campo, kA) << "after 22 digits nothing but Enter reaches the field";
    // Enter is still passed through after the code is complete.
    EXPECT_FALSE(m.caractere(u'\r').descarta);

    m.Limpa();
    campo.clear();
    teclas(u'=' + kA.left(21) + u'&');
    EXPECT_EQ(campo, kA.left(21)) << "a short code stays short";

    m.Limpa();
    campo.clear();
    teclas(QStringLiteral("=123"));
    m.Limpa();  // the timer ran out
    campo.clear();
    teclas(u'=' + kB);
    EXPECT_EQ(campo, kB);

    m.Limpa();
    campo.clear();
    // Keys typed without marks are appended to the field directly, and no code is assembled from
    // them.
    teclas(kA);
    EXPECT_EQ(campo, kA) << "typed without marks, the keys are the field's";
    EXPECT_TRUE(m.codigo().isEmpty());
}

class ConferenciaEtiquetasTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) "
                           "VALUES (9001, '000000900117')"));
        // Ids follow the list order, so kA gets ID 1, which the test checks later.
        int id = 0;
        for (const QString& codigo : {kA, kB, kNaCaixa, kOutroProduto, kOutraOrdem})
            execute(
                QStringLiteral("INSERT INTO NORIX_PCP.ETIQUETA_INTERNA (ID_ETIQUETA_INTERNA, CODIGO_BARRA, "
                               "ID_LOTE_ENTRADA) VALUES (:id, :codigo, :lote)"),
                {{QStringLiteral("id"), ++id},
                 {QStringLiteral("codigo"), codigo},
                 {QStringLiteral("lote"), codigo == kNaCaixa ? QVariant(9001) : QVariant()}});
    }
};

// Each code read is checked in turn, its message says why it is refused, and the list keeps only
// the labels that passed.
TEST_P(ConferenciaEtiquetasTest, EachCheckInItsOrder) {
    ConferenciaEtiquetasLidas conferencia(QStringLiteral("600"));
    const struct {
        const char* caso;
        QString campo;
        bool lida;
        QString mensagem;
    } passos[] = {
        {"blank", QStringLiteral("   "), false, {}},
        {"21 characters", kA.left(21), false,
         QStringLiteral("Código de Barras Inválido, deverá possuir 22 posições!")},
        {"not registered", kInexistente, false, QStringLiteral("Etiqueta Interna não encontrada!")},
        {"in a box", kNaCaixa, false,
         QStringLiteral("Etiqueta interna já foi lida já na montagem da caixa ( 000000900117)!")},
        {"another order", kOutraOrdem, false,
         QStringLiteral("Etiqueta Lida não pertence a ordem de Produção Selecionada !")},
        {"first label", kA, true, {}},
        {"read twice", kA, false, QStringLiteral("Etiqueta já Lida!")},
        {"another label, with spaces", u' ' + kB + u' ', true, {}},
        {"another product", kOutroProduto, false,
         QStringLiteral("Etiqueta pertence ao produto (10102), diferente do produto da produção!")},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p.caso);
        // The steps depend on order. kA is accepted, so reading it again is refused. Spaces around
        // kB are trimmed before checking. kA fixed product 10101, so kOutroProduto is refused.
        const ConferenciaEtiquetasLidas::Resultado r = conferencia.Processa(p.campo);
        EXPECT_EQ(r.lida, p.lida);
        EXPECT_EQ(r.mensagem, p.mensagem);
    }
    ASSERT_EQ(conferencia.etiquetas().size(), 2);
    EXPECT_EQ(conferencia.etiquetas()[0].ID, 1);
    EXPECT_EQ(conferencia.etiquetas()[0].CODIGO_PRODUTO, 10101);
    EXPECT_EQ(conferencia.etiquetas()[1].CODIGO_BARRA, kB);
    // Contador is the count of accepted labels padded to three digits.
    EXPECT_EQ(conferencia.Contador(), QStringLiteral("002"));
}

// The first label read fixes the product, also for a list the station hands back: the labels
// already read for the box count as read.
TEST_P(ConferenciaEtiquetasTest, FirstLabelFixesTheProduct) {
    ConferenciaEtiquetasLidas vazia(QStringLiteral("600"));
    EXPECT_EQ(vazia.Contador(), QStringLiteral("000"));
    // With an empty list, the first label accepted fixes product 10102, and kA is refused.
    EXPECT_TRUE(vazia.Processa(kOutroProduto).lida);
    EXPECT_EQ(vazia.Processa(kA).mensagem,
              QStringLiteral("Etiqueta pertence ao produto (10101), diferente do produto da produção!"));

    // The list handed back already holds kA with product 10101: kA counts as read, and the product
    // is fixed to 10101.
    ConferenciaEtiquetasLidas reaberta(QStringLiteral("600"), {{1, 10101, kA}});
    EXPECT_EQ(reaberta.Processa(kA).mensagem, QStringLiteral("Etiqueta já Lida!"));
    EXPECT_FALSE(reaberta.Processa(kOutroProduto).lida);
    EXPECT_TRUE(reaberta.Processa(kB).lida);
    EXPECT_EQ(reaberta.Contador(), QStringLiteral("002"));
}

// Runs every ConferenciaEtiquetasTest case once per database backend.
NORIX_INSTANTIATE_BACKENDS(ConferenciaEtiquetasTest);

}  // namespace
}  // namespace norix::test
