#pragma once

#include "ParametrosEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "TEtiqueta.h"
#include "database/Query.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The station's print request: everything a label needs, gathered from the station's state, the
// product and order, the line and the parameters into one label record that the label job copies.
namespace norix::station {

// Weights and tares are kept to 3 decimals, halves away from zero (1.0005 -> 1.001).
double Arredonda3(double valor);

// Weights, tares and pieces of one label.
struct PesosEtiqueta {
    double pesoLiquido = 0;
    double pesoBruto = 0;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    int qtdPC = 0;
};

// The tare of the box: the scale's tare less the trolley, hook and plastic packaging (each
// operand rounded, the running result rounded after each step), plus the aggregated tare.
double TaraEtiqueta(const StationState& estado);
// The box's weights; `pecasRetorno` > 1 splits a raw-material return into one label per piece.
PesosEtiqueta CalculaPesos(const StationState& estado, int pecasRetorno = 0);

// What the screen holds for the label beside the station's state.
struct TelaEtiqueta {
    QString produto;                             // the product field (Edit2)
    const db::Query* detalhesProduto = nullptr;  // the product and its order item; null/closed = none
    QString lote;                                // the lot shown (Label22)
    int pecas = 0;                               // the piece count (AdrockSpinEdit1)
    bool painelProcesso = false;                 // pnlProcesso visible
    bool painelLoteAbate = false;                // pnlLoteAbate visible
    QList<labels::TLoteAbate> lotesAbate;        // rows of the slaughter lots of the box
    QDate dataAbateReprocesso;                   // cxDataAbateRep
    double varas = 0;                            // edtVaras
    QVariant idRecipienteIndustrial;             // the industrial container, when its panel shows
    QVariant pesoRecipiente;
    QList<qint64> etiquetasInternas;  // internal labels read for this box
    QString origemPeso;               // where the weight shown came from (OrigemPeso)
};

// Where the weight of a box came from, as its production row records it: the standard weight
// ("Peso Padrão" checked), the scale simulation file (the station reads weights from it), or the
// scale.
QString OrigemPeso(bool pesoPadrao, bool arquivoSimulacao);

// The label number parameters of a company (`Q_ParametroNumeroEtiqueta`).
struct ParametroNumeroEtiqueta {
    QString formato;  // formato_numero_caixa, may be empty
    bool imprimeEmpresa = false;
    QString sif;
};

class ImpressaoEtiqueta {
public:
    ImpressaoEtiqueta(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                      QObject* dono = nullptr);

    static QString mensagemLayoutInativo(const QVariant& idLayout);
    // How the operator is told that the material's layout is inactive; empty = the station's
    // message dialog through the seam.
    std::function<void(const QString& texto)> avisaLayoutInativo;

    // Whether labels of the product are printed at production. Like the label-number parameters
    // and the employee's flag below, kept between boxes and read again once the station's
    // parameter record was (product entry, order search, set-up).
    bool ImprimirEtiqueta(const QString& codigoProduto, bool painelProcesso);
    // The primary layout for the product and order of `produto`; the secondary, 0 when none or
    // inactive.
    double buscaLayoutImpressao(const db::Query* produto);
    double buscaLayoutImpressaoSecundario(const db::Query* produto);

    // The parameters of the line's company (the current company when the line list is closed).
    ParametroNumeroEtiqueta abreParametroNumero();
    // The number of the first label: `numeroCaixa` when given, else the next sequence value
    // through the one label-number formatter.
    QString NumeroEtiqueta(const QString& numeroCaixa, const ParametroNumeroEtiqueta& parametro);

    // The label record of a print request; nothing (and no number taken) when the product field
    // is empty. Updates the state fields the preparation owns (movement species defaults,
    // `utiliza_rendimento`, `validaPesoMinimoMaximo`).
    std::optional<labels::TEtiqueta> PreparaEtiqueta(int qtdEtq, const QString& numeroCaixa,
                                                     bool somenteImpressao, const TelaEtiqueta& tela);

    // Whether the session's user may change the printing date (their employee record).
    bool PermiteAlterarDataImpressa();

    db::Query* Q_ParametroNumeroEtiqueta = nullptr;
    db::Query* Q_Funcionario = nullptr;
    db::Query* Q_Arquivos = nullptr;  // a layout's file settings

private:
    // A value kept between boxes: read again once the station's parameter record was, or for
    // another key.
    template <typename T>
    struct Guardado {
        std::optional<T> valor;
        QString chave;
        int leitura = -1;
    };
    template <typename T, typename Le>
    T guardado(Guardado<T>& g, const QString& chave, Le le);

    QVariant empresaDaLinha() const;
    ParametroNumeroEtiqueta leParametroNumero();
    bool LePermiteAlterarData();
    bool LeImprimirEtiqueta(const QString& codigoProduto, bool painelProcesso);
    void preencheDatas(labels::TEtiqueta& e, const TelaEtiqueta& tela) const;
    void preencheProcesso(labels::TEtiqueta& e) const;
    void preencheRecepcao(labels::TEtiqueta& e) const;

    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao& parametros_;
    Guardado<bool> permiteAlterarData_;
    Guardado<ParametroNumeroEtiqueta> parametroNumero_;
    Guardado<bool> imprimeNaProducao_;
};

}  // namespace norix::station
