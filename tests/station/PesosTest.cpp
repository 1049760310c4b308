/*
 * Checks the station's pure weight, piece and barcode helpers without a database or widgets. Each
 * test feeds tables of inputs with expected results, and a failed case names itself through its
 * streamed label. Cover here any change to tare, limit, rounding, preset or label-parsing rules.
 * The helpers take plain values and return value structs, so no order of calls matters between
 * tests.
 */
#include <gtest/gtest.h>

#include "CodigoBarras.h"
#include "EntradaProduto.h"
#include "Pesos.h"

namespace norix::test {
namespace {

using namespace norix::station;

// Rounds to three decimals with halves going away from zero. 2.3454999 stays at 2.345, so the
// value is not rounded twice. 0.1 + 0.2 must still give 0.3 despite binary error.
TEST(ArredondaPeso, ThreeDecimalsHalvesAwayFromZero) {
    const struct {
        double valor;
        double esperado;
    } casos[] = {{1.0005, 1.001}, {-1.0005, -1.001}, {2.3454999, 2.345},  {0.1 + 0.2, 0.3},  {0.0004, 0.0},
                 {-0.0004, 0.0},  {12.3455, 12.346}, {1.25 * 0.7, 0.875}, {1.2345678, 1.235}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(ArredondaPeso(c.valor), c.esperado) << c.valor;
    // A tiny negative weight must round to positive zero, not -0.0. A minus sign on a zero is
    // visible once the value is formatted.
    EXPECT_FALSE(std::signbit(ArredondaPeso(-0.0001)));
}

TEST(CalculaTara, PackagingCarcassAndContainer) {
    struct Caso {
        const char* nome;
        ComponentesTara c;
        double tara;
        double agregada;
        double carretilha;
        double gancheira;
    };
    ComponentesTara plastica;
    plastica.embalagemPlastica = true;
    plastica.pesoEmbalagem = 0.300;
    plastica.pesoEmbalagemPlastica = 0.050;
    plastica.taraEmbalagemPrg = 0.800;
    // The result of 0.550 shows this total is ignored: 0.800 order tare − 0.300 outer packaging +
    // 0.050 plastic. The 0.300 comes back as taraAgregada.
    plastica.taraTotal = 9;  // not used while the order's tare is given
    ComponentesTara semPrg;
    semPrg.taraTotal = 0.420;
    ComponentesTara carcaca;
    carcaca.taraTotal = 0.100;
    carcaca.carcaca = true;
    carcaca.usaGancheira = true;
    carcaca.taraCarretilhaParametro = 0.800;
    // The trolley tare comes from the product (0.950), not the parameter (0.800). With the hook
    // this gives 0.100 + 0.950 + 1.200 = 2.250. Without the hook it gives 1.050.
    carcaca.taraCarretilhaProduto = 0.950;
    carcaca.taraGancheiraParametro = 1.200;
    ComponentesTara semGancheira = carcaca;
    semGancheira.usaGancheira = false;
    ComponentesTara recipiente;
    recipiente.taraEmbalagemPrg = 0.200;
    // Order tare plus container: 0.200 + 2.350 = 2.550.
    recipiente.taraRecipiente = 2.350;
    ComponentesTara naoCarcaca = carcaca;
    naoCarcaca.carcaca = false;
    const Caso casos[] = {
        {"plastic packaging", plastica, 0.550, 0.300, 0, 0},
        {"no order tare: the server's total", semPrg, 0.420, 0, 0, 0},
        {"carcass with hook: parameter hook, product trolley", carcaca, 2.250, 0, 0.950, 1.200},
        {"carcass without hook", semGancheira, 1.050, 0, 0.950, 0},
        {"other classification ignores carcass tares", naoCarcaca, 0.100, 0, 0, 0},
        {"industrial container", recipiente, 2.550, 0, 0, 0},
    };
    for (const Caso& caso : casos) {
        const Tara t = CalculaTara(caso.c);
        EXPECT_DOUBLE_EQ(t.p_tara, caso.tara) << caso.nome;
        EXPECT_DOUBLE_EQ(t.taraAgregada, caso.agregada) << caso.nome;
        EXPECT_DOUBLE_EQ(t.p_pesoCarretilha, caso.carretilha) << caso.nome;
        EXPECT_DOUBLE_EQ(t.p_pesoGancheira, caso.gancheira) << caso.nome;
        EXPECT_FALSE(t.negativa()) << caso.nome;
    }
    ComponentesTara negativa = plastica;
    // 0.100 − 0.300 + 0.050 = −0.150, which negativa() must flag.
    negativa.taraEmbalagemPrg = 0.100;  // less than the outer packaging it discounts
    EXPECT_TRUE(CalculaTara(negativa).negativa());
}

TEST(CalculaTara, ContainerAndStandardWeight) {
    // Three rods at 0.275 give 0.825; adding the 1.500 container gives 2.325. When the first
    // argument is false, both totals are zero.
    const TaraRecipiente r = CalculaTaraRecipiente(true, 1.500, 3, 0.275);
    EXPECT_DOUBLE_EQ(r.vTaraTotalVara, 0.825);
    EXPECT_DOUBLE_EQ(r.vTaraTotalRecipiente, 2.325);
    const TaraRecipiente oculto = CalculaTaraRecipiente(false, 1.500, 3, 0.275);
    EXPECT_DOUBLE_EQ(oculto.vTaraTotalRecipiente, 0);
    EXPECT_DOUBLE_EQ(oculto.vTaraTotalVara, 0);

    // Typed standard gross weight: net = typed - tare; plastic packaging shows its aggregated tare.
    const PesoPadraoDigitado comum = PesoDoPadraoDigitado(10.550, 0.550, false, 0, 0);
    EXPECT_DOUBLE_EQ(comum.Peso_Gravar, 10.0);
    EXPECT_DOUBLE_EQ(comum.bruto, 10.550);
    const PesoPadraoDigitado plastica = PesoDoPadraoDigitado(10.550, 0.550, true, 0.050, 0.300);
    EXPECT_DOUBLE_EQ(plastica.Peso_Gravar, 10.0);
    // The net is still 10.550 − 0.550. The gross shown matches 10.550 − 0.050 + 0.300 = 10.800.
    EXPECT_DOUBLE_EQ(plastica.bruto, 10.800);
}

TEST(LimitesPeso, LimitsAndLeastBoxWeight) {
    // With neither product limit set, a standard weight of 10.0 yields 7.0 to 17.0. A carcass line
    // of 100.0 yields 90.0 to 190.0.
    const LimitesPeso padrao = LimitesDoProduto(QVariant(), 0, 10.0);
    EXPECT_DOUBLE_EQ(padrao.peso_minimo, 7.0);
    EXPECT_DOUBLE_EQ(padrao.peso_maximo, 17.0);
    const LimitesPeso proprio = LimitesDoProduto(8.5, 12.25, 10.0);
    EXPECT_DOUBLE_EQ(proprio.peso_minimo, 8.5);
    EXPECT_DOUBLE_EQ(proprio.peso_maximo, 12.25);
    const LimitesPeso tendal = LimitesTendal(100.0);
    EXPECT_DOUBLE_EQ(tendal.peso_minimo, 90.0);
    EXPECT_DOUBLE_EQ(tendal.peso_maximo, 190.0);

    const struct {
        const char* nome;
        double bruto;
        bool tendal;
        bool item;
        QVariant minimo;
        QVariant percentual;
        double esperado;
    } casos[] = {
        {"no gross weight", 0, true, true, 5, 10, 0},
        {"carcass line", 20, true, true, 5, 10, 2},
        {"item minimum", 20, false, true, 15.5, 10, 15.5},
        {"item variation", 20, false, true, QVariant(), 12.5, 17.5},
        {"item without either", 20, false, true, QVariant(), QVariant(), 6},
        {"no item", 20, false, false, 15.5, 10, 6},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(LimitePeso(c.bruto, c.tendal, c.item, c.minimo, c.percentual), c.esperado) << c.nome;
}

TEST(PecasDoProduto, PresetByProductAndLine) {
    RegraPecas base;
    base.informarQtdePecas = 1;
    base.quantidadeEmbalagem = 12;
    // Copies the base rule and applies one change, so each case differs from base in just the
    // fields its lambda sets.
    auto com = [&](auto muda) {
        RegraPecas r = base;
        muda(r);
        return r;
    };
    const struct {
        const char* nome;
        RegraPecas regra;
        int quantidade;
        bool editavel;
    } casos[] = {
        {"internal labels", com([](RegraPecas& r) { r.exigeEtiquetaInterna = true; }), 1, false},
        {"portioned", com([](RegraPecas& r) { r.porcionado = true, r.pecasPorcionado = 4; }), 4, false},
        {"slaughter lots", com([](RegraPecas& r) { r.loteAbateComPainel = true; }), 0, false},
        {"open range", base, 12, true},
        {"fixed range", com([](RegraPecas& r) { r.qtdMinimaPecas = r.qtdMaximaPecas = 8; }), 8, true},
        {"different range", com([](RegraPecas& r) { r.qtdMinimaPecas = 6, r.qtdMaximaPecas = 8; }), 12, true},
        {"line fixes one", com([](RegraPecas& r) { r.informarQtdePecas = 0; }), 1, false},
        {"reprint typed", com([](RegraPecas& r) { r.reimpressaoOuTendal = true; }), 12, true},
        {"reprint fixed", com([](RegraPecas& r) { r.reimpressaoOuTendal = true, r.informarQtdePecas = 0; }),
         1, false},
    };
    for (const auto& c : casos) {
        const PresetPecas p = PecasDoProduto(c.regra);
        EXPECT_EQ(p.quantidade, c.quantidade) << c.nome;
        EXPECT_EQ(p.editavel, c.editavel) << c.nome;
    }
}

TEST(CodigoBarras, Ean13CheckDigit) {
    EXPECT_TRUE(Ean13Valido(QStringLiteral("7891234567895")));
    EXPECT_TRUE(Ean13Valido(QStringLiteral("4006381333931")));
    // The first failing code differs from a valid one only in its last digit; the next swaps two
    // adjacent digits. PareceEan13 checks only the shape, so it accepts a code whose check digit
    // fails.
    EXPECT_FALSE(Ean13Valido(QStringLiteral("7891234567894")));  // one digit misread
    EXPECT_FALSE(Ean13Valido(QStringLiteral("7891234567859")));  // two digits swapped
    EXPECT_FALSE(Ean13Valido(QStringLiteral("789123456789")));
    EXPECT_FALSE(Ean13Valido(QStringLiteral("78912345678A5")));
    EXPECT_TRUE(PareceEan13(QStringLiteral("7891234567894")));
    EXPECT_FALSE(PareceEan13(QStringLiteral("10101")));
}

TEST(CodigoBarras, PortionedProductLabel) {
    const auto etiqueta = DecodificaPorcionado(QStringLiteral("F0001010100125000100000405032026"));
    ASSERT_TRUE(etiqueta.has_value());
    EXPECT_EQ(etiqueta->codigoProduto, 10101);
    EXPECT_DOUBLE_EQ(etiqueta->pesoBruto, 1.250);
    EXPECT_DOUBLE_EQ(etiqueta->pesoLiquido, 1.000);
    EXPECT_EQ(etiqueta->quantidadePeca, 4);
    // The production date is read day first, so 05 03 is 5 March.
    EXPECT_EQ(etiqueta->dataProducao.date(), QDate(2026, 3, 5));  // day first, always

    // Rejected labels: one character short, an impossible date, a non-digit in a numeric field,
    // and a wrong leading character.
    for (const char* invalido : {
             "F000101010012500010000040503202",   // 31 characters
             "F0001010100125000100000431022026",  // 31 February
             "F00010101001X5000100000405032026",  // a letter in the gross weight
             "00001010100125000100000405032026",  // not a portioned label
         })
        EXPECT_FALSE(DecodificaPorcionado(QString::fromLatin1(invalido)).has_value()) << invalido;
}

TEST(CodigoBarras, InternalLabelAndQrCode) {
    EXPECT_EQ(ProdutoDaEtiquetaInterna(QStringLiteral("0000000001000101010001")), 10101);
    // A 21-digit internal label yields no product; only the 22-digit form is parsed.
    EXPECT_FALSE(ProdutoDaEtiquetaInterna(QStringLiteral("000000000100010101000")).has_value());
    EXPECT_EQ(DigitosDoQRCode(QStringLiteral("=0000000001000101010001&")),
              QStringLiteral("0000000001000101010001"));
    // The cases show that digits are taken between '=' and '&' and other characters inside are
    // dropped. A text without those markers gives an empty string.
    EXPECT_EQ(DigitosDoQRCode(QStringLiteral("x=12a3&45")), QStringLiteral("123"));
    EXPECT_EQ(DigitosDoQRCode(QStringLiteral("12345")), QString());
}

}  // namespace
}  // namespace norix::test
