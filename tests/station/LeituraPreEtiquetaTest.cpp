// The layouts of a pre-label's barcode and of an order label (no database).
#include <gtest/gtest.h>

#include "BuscaOrdemEtiqueta.h"
#include "LeituraPreEtiqueta.h"

namespace norix::test {
namespace {

using station::CodigoPreEtiqueta;
using station::DecodificaPreEtiqueta;

// Expected fields follow "000010105000000100100012": product is characters 0 to 8, box number 9 to
// 18, pieces are characters 19 to 23 without leading zeros ("00012" gives "12"), and the key is
// the product minus its first two characters, trimmed ("00CX4A   " gives "CX4A").
TEST(DecodificaPreEtiqueta, CutsProductIdPiecesAndTheAlphanumericKey) {
    const struct {
        const char* caso;
        const char* texto;
        CodigoPreEtiqueta esperado;  // produto, numeroCaixa, qtdePecas, chaveAlfa
    } casos[] = {
        {"a whole pre-label", "000010105000000100100012", {"000010105", "0000001001", "12", "0010105"}},
        {"characters after the pieces are ignored",
         "000010105000000100100012XYZ",
         {"000010105", "0000001001", "12", "0010105"}},
        {"no pieces printed", "0000101050000001001", {"000010105", "0000001001", "", "0010105"}},
        {"cut inside the pieces", "00001010500000010010001", {"000010105", "0000001001", "1", "0010105"}},
        {"only a product", "000010105", {"000010105", "", "", "0010105"}},
        {"an alphanumeric key, padded",
         "00CX4A   XXXXXXXXXX00012",
         {"00CX4A   ", "XXXXXXXXXX", "12", "CX4A"}},
        {"empty", "", {"", "", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const CodigoPreEtiqueta r = DecodificaPreEtiqueta(QString::fromLatin1(c.texto));
        EXPECT_EQ(r.produto, c.esperado.produto);
        EXPECT_EQ(r.numeroCaixa, c.esperado.numeroCaixa);
        EXPECT_EQ(r.qtdePecas, c.esperado.qtdePecas);
        EXPECT_EQ(r.chaveAlfa, c.esperado.chaveAlfa);
    }
}

// Surrounding spaces are accepted and a sign is kept ("-3" gives -3), but any other non-digit, as
// in "1A", makes the whole value 0, not a partial number.
TEST(NumeroPreEtiqueta, TextThatIsNoWholeNumberCountsAsZero) {
    const struct {
        const char* texto;
        qint64 numero;
    } casos[] = {{"0000001001", 1001}, {" 12 ", 12}, {"", 0}, {"1A", 0}, {"XXXXXXXXXX", 0}, {"-3", -3}};
    for (const auto& c : casos)
        EXPECT_EQ(station::NumeroPreEtiqueta(QString::fromLatin1(c.texto)), c.numero) << c.texto;
}

// The type is the first two characters untouched (" 1007 " gives " 1"). After "OP", the next nine
// characters are the order and the rest is the product. Any other text is the whole order,
// trimmed.
TEST(DecodificaEtiquetaOrdem, AnOPLabelCarriesOrderAndProductAnyOtherIsTheOrder) {
    const struct {
        const char* texto;
        const char* tipo;
        const char* ordem;
        const char* produto;
    } casos[] = {
        {"OP00000100110101", "OP", "000001001", "10101"},
        {"OP000001001", "OP", "000001001", ""},
        {"OP0000", "OP", "0000", ""},
        {"1007", "10", "1007", ""},
        {" 1007 ", " 1", "1007", ""},
    };
    // A short "OP" label keeps what it has: "OP0000" gives order "0000" and an empty product.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const station::CodigoEtiquetaOrdem r = station::DecodificaEtiquetaOrdem(QString::fromLatin1(c.texto));
        EXPECT_EQ(r.tipo, QString::fromLatin1(c.tipo));
        EXPECT_EQ(r.idTabelaPcp, QString::fromLatin1(c.ordem));
        EXPECT_EQ(r.codigoProduto, QString::fromLatin1(c.produto));
    }
}

}  // namespace
}  // namespace norix::test
