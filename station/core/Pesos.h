#pragma once

#include <QVariant>

// Every weight the station computes for a box: tares, standard weights, weight limits and the
// weights read from barcodes. Results are kilograms rounded to grams, halves away from zero.
namespace norix::station {

// Kilograms rounded to 3 decimals, halves away from zero (1.0005 -> 1.001, -1.0005 -> -1.001).
double ArredondaPeso(double quilos);

// What the tare of a box is made of: the packaging read for the product, its order item and the
// piece count (`Q_Tara`), the carcass tares and the industrial container.
struct ComponentesTara {
    bool embalagemPlastica = false;
    double pesoEmbalagem = 0;          // outer packaging, or the order's packaging tare
    double pesoEmbalagemPlastica = 0;  // plastic packaging
    double taraEmbalagemPrg = 0;       // the order item's packaging tares, 0 = none
    double taraTotal = 0;              // the server's packaging weight for the piece count
    bool carcaca = false;              // classification "CCO": trolley and hook tares apply
    bool usaGancheira = false;
    double taraCarretilhaParametro = 0;
    double taraCarretilhaProduto = 0;  // > 0 overrides the station parameter
    double taraGancheiraParametro = 0;
    double taraGancheiraProduto = 0;  // > 0 overrides the station parameter
    double taraRecipiente = 0;        // industrial container and its rods
};

struct Tara {
    double p_tara = 0;
    double peso_embalagem_agregado = 0;
    double taraAgregada = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    bool negativa() const { return p_tara < 0; }
};

Tara CalculaTara(const ComponentesTara& c);

// The order item's packaging tares (`tara_embalagem_prg`): its packaging tare plus its order
// tare, missing ones as 0.
double TaraEmbalagemPrg(const QVariant& taraEmbalagemItem, const QVariant& taraOrdemItem);
// The packaging tare (`tara_embalagem`): the item's when it has one, else the server's packaging
// weight for the order less the outer packaging.
double TaraEmbalagem(const QVariant& taraEmbalagemItem, double pesoBrutoOrdem, double pesoEmbalagem);

// The industrial container's part of the tare; all 0 when the product uses no container.
struct TaraRecipiente {
    double recipiente = 0;            // the container's weight
    double vTaraTotalVara = 0;        // rods x rod tare
    double vTaraTotalRecipiente = 0;  // container + rods x rod tare
};
TaraRecipiente CalculaTaraRecipiente(bool usaRecipiente, double pesoRecipiente, int varas, double taraVara);

// A standard net weight shown as gross: net + tare.
double PesoPadraoBruto(double pesoLiquido, double tara);

// The standard gross weight typed by the operator: the net weight to record and the gross weight to
// show (with plastic packaging the plastic is shown as the aggregated tare).
struct PesoPadraoDigitado {
    double Peso_Gravar = 0;
    double bruto = 0;
};
PesoPadraoDigitado PesoDoPadraoDigitado(double digitado, double tara, bool embalagemPlastica,
                                        double pesoEmbalagemAgregado, double taraAgregada);

// The weight band of a box: the product's limits (null or <= 0 = the gross weight x 0.7 / x 1.7),
// or on carcass-with-bone lines always the gross weight x 0.9 / x 1.9.
struct LimitesPeso {
    double peso_minimo = 0;
    double peso_maximo = 0;
};
LimitesPeso LimitesDoProduto(const QVariant& limiteMinimo, const QVariant& limiteMaximo, double pesoBruto);
LimitesPeso LimitesTendal(double pesoBruto);

// The least weight that counts as a box (`limite_peso`): 0 without a gross weight; 10 % of it on
// carcass-with-bone lines; with an order item its minimum (when > 0), else the gross weight less
// the item's packaging variation percent (when > 0); otherwise 30 % of the gross weight.
double LimitePeso(double pesoBruto, bool origemTendal, bool temItem, const QVariant& limiteMinimoItem,
                  const QVariant& percentualVariacao);

// A weight written in grams in a barcode.
double GramasParaQuilos(qint64 gramas);

}  // namespace norix::station
