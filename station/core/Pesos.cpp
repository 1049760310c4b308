/*
 * Computes box weights from plain values with no shared state. `CalculaTara` adds up the
 * packaging, carcass and container tares. Its container part comes from `CalculaTaraRecipiente`,
 * and its packaging parts from `TaraEmbalagemPrg` and `TaraEmbalagem`. The limit functions derive
 * the accepted band and the minimum box weight from a gross weight. Each nonzero result passes
 * through `ArredondaPeso`.
 */
#include "Pesos.h"

#include <cmath>

namespace norix::station {

double ArredondaPeso(double quilos) {
    // Binary fractions store some decimal halves a hair low (1.0005 is 1.000499999...): a nudge far
    // below a gram keeps them halves, as the server's decimal arithmetic sees them.
    const double gramas = quilos * 1000.0;
    // The nudge takes the sign of the value, so negatives round symmetrically: -1.0005 kg is
    // -1000.4999... g, becomes -1000.5000... g, and rounds to -1001 g, which is -1.001 kg.
    const double arredondado = std::round(gramas + std::copysign(1e-7, gramas)) / 1000.0;
    return arredondado == 0 ? 0.0 : arredondado;  // no -0.000 on the screen
}

Tara CalculaTara(const ComponentesTara& c) {
    Tara t;
    double desconto = 0;
    if (c.embalagemPlastica) {
        t.peso_embalagem_agregado = ArredondaPeso(c.pesoEmbalagemPlastica);
        t.taraAgregada = ArredondaPeso(c.pesoEmbalagem);
        // With plastic packaging, the difference between the outer and the plastic packaging is
        // taken off, so only the plastic stays in the tare. With a total of 0.5, outer packaging
        // of 0.3 and plastic of 0.05, the discount is 0.25 and the tare starts at 0.25. The
        // discount uses unrounded inputs.
        desconto = c.pesoEmbalagem - c.pesoEmbalagemPlastica;
    }
    double tara = (c.taraEmbalagemPrg > 0 ? c.taraEmbalagemPrg : c.taraTotal) - desconto;
    if (c.carcaca) {
        t.p_pesoCarretilha =
            ArredondaPeso(c.taraCarretilhaProduto > 0 ? c.taraCarretilhaProduto : c.taraCarretilhaParametro);
        if (c.usaGancheira)
            t.p_pesoGancheira =
                ArredondaPeso(c.taraGancheiraProduto > 0 ? c.taraGancheiraProduto : c.taraGancheiraParametro);
    }
    tara += t.p_pesoCarretilha + t.p_pesoGancheira + c.taraRecipiente;
    t.p_tara = ArredondaPeso(tara);
    return t;
}

double TaraEmbalagemPrg(const QVariant& taraEmbalagemItem, const QVariant& taraOrdemItem) {
    return ArredondaPeso(taraEmbalagemItem.toDouble() + taraOrdemItem.toDouble());
}

double TaraEmbalagem(const QVariant& taraEmbalagemItem, double pesoBrutoOrdem, double pesoEmbalagem) {
    // The check is for null, so an item tare stored as 0 gives a tare of 0 instead of the
    // fallback.
    if (!taraEmbalagemItem.isNull())
        return ArredondaPeso(taraEmbalagemItem.toDouble());
    return ArredondaPeso(pesoBrutoOrdem - pesoEmbalagem);
}

TaraRecipiente CalculaTaraRecipiente(bool usaRecipiente, double pesoRecipiente, int varas, double taraVara) {
    TaraRecipiente t;
    if (!usaRecipiente)
        return t;
    t.recipiente = ArredondaPeso(pesoRecipiente);
    t.vTaraTotalVara = ArredondaPeso(varas * taraVara);
    // With 4 rods at 0.125 and a container of 2, the rods give 0.5 and the total is 2.5. The total
    // is rounded from the unrounded sum.
    t.vTaraTotalRecipiente = ArredondaPeso(varas * taraVara + pesoRecipiente);
    return t;
}

double PesoPadraoBruto(double pesoLiquido, double tara) {
    return ArredondaPeso(pesoLiquido + tara);
}

PesoPadraoDigitado PesoDoPadraoDigitado(double digitado, double tara, bool embalagemPlastica,
                                        double pesoEmbalagemAgregado, double taraAgregada) {
    PesoPadraoDigitado p;
    p.Peso_Gravar = ArredondaPeso(digitado - tara);
    // Typed 10 with a tare of 0.4 records 9.6. With plastic, an aggregated packaging weight of
    // 0.05 and an aggregated tare of 0.3, it shows 10.25.
    p.bruto = ArredondaPeso(embalagemPlastica ? digitado - pesoEmbalagemAgregado + taraAgregada : digitado);
    return p;
}

LimitesPeso LimitesDoProduto(const QVariant& limiteMinimo, const QVariant& limiteMaximo, double pesoBruto) {
    const double minimo = limiteMinimo.toDouble();
    const double maximo = limiteMaximo.toDouble();
    // Each bound falls back on its own: a minimum of 0 and a maximum of 12 with a gross weight of
    // 10 give 7 and 12.
    return {ArredondaPeso(minimo > 0 ? minimo : pesoBruto * 0.7),
            ArredondaPeso(maximo > 0 ? maximo : pesoBruto * 1.7)};
}

LimitesPeso LimitesTendal(double pesoBruto) {
    return {ArredondaPeso(pesoBruto * 0.9), ArredondaPeso(pesoBruto * 1.9)};
}

double LimitePeso(double pesoBruto, bool origemTendal, bool temItem, const QVariant& limiteMinimoItem,
                  const QVariant& percentualVariacao) {
    // The carcass-line case is checked before the item, and the item's minimum before its
    // percentage. A gross weight of 10 with 5 % variation gives 9.5.
    if (pesoBruto == 0)
        return 0;
    if (origemTendal)
        return ArredondaPeso(pesoBruto * 0.1);
    if (temItem && limiteMinimoItem.toDouble() > 0)
        return ArredondaPeso(limiteMinimoItem.toDouble());
    if (temItem && percentualVariacao.toDouble() > 0)
        return ArredondaPeso(pesoBruto - pesoBruto * percentualVariacao.toDouble() / 100.0);
    return ArredondaPeso(pesoBruto * 0.3);
}

double GramasParaQuilos(qint64 gramas) {
    return ArredondaPeso(double(gramas) / 1000.0);
}

}  // namespace norix::station
