#pragma once

#include "AquisicaoPeso.h"
#include "DialogoQuantidadeEtiquetas.h"
#include "LotesAbate.h"
#include "OrdensProducao.h"
#include "ParametrosEstacao.h"
#include "RecusaConfirmacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "database/Query.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

// The confirmation of a weighed box: the checks of the product, its order item, the production date
// and the weights, and what the box is printed as. The screen gathers what it shows and shows
// the result; it holds no rule of its own.
namespace norix::station {

// What the screen holds when the operator confirms, as values.
struct EntradaConfirmacao {
    QDateTime agora;                             // the server's time, read once for the box
    const db::Query* detalhesProduto = nullptr;  // the product and its order item (null/closed = none)
    bool itemImprimePallet = false;              // the order item builds pallets (prints their labels)
    bool painelLoteAbate = false;                // the slaughter-lot panel is shown
    LotesAbate* lotesAbate = nullptr;            // the slaughter lots typed for the box
    QDate dataEscolhida;                         // the production date box
    int pecas = 0;                               // the piece field
    double pesoBruto = 0;                        // the weights shown
    double pesoLiquido = 0;
    double tara = 0;
    bool pesoPadraoVariavel = false;  // "Peso Padrão Variável" checked
    bool multiplasEtiquetas = false;  // "Múltiplas Etiquetas" checked (or a series being replicated)
};

// The answer: a refusal, or the box accepted and how it is printed.
struct ResultadoConfirmacao {
    std::optional<RecusaConfirmacao> recusa;
    bool validada = false;       // the product and order passed: the confirm button goes off
    std::optional<int> pecas;    // the piece field, when the slaughter lots give the pieces
    int etiquetas = 1;           // labels of the box (one per piece for a raw-material return)
    bool multiplas = false;      // the quantity dialog prints the box's labels
    PesosReplicados replicados;  // the weights it is given
    bool aceita() const { return !recusa && validada; }
};

class ConfirmacaoPesagem {
public:
    ConfirmacaoPesagem(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                       QObject* dono = nullptr);

    // The checks of one confirmation, in the order the operator meets them. Updates the state fields
    // it owns: `validou`, `p_data`, `p_quantidade`, `p_tara`, `Peso_Gravar`, `vPesoPadraoReal`,
    // `DataDiaProducao` and the shelf fields.
    ResultadoConfirmacao Confirma(const EntradaConfirmacao& entrada);

    // The production-date window: none when `escolhida` lies within the parameter's days around
    // `hoje`; else the warning (no parameter: the confirmation stops; outside: it goes on without
    // the box).
    std::optional<RecusaConfirmacao> DataDentroDoLimite(const QDate& hoje, const QDate& escolhida);
    // Shelf control for the product: whether its boxes take a shelf position and of which kind.
    void VerificaPrateleira(const QString& codigoProduto);
    // The production day of a box confirmed at `agora`: the day by the start-of-day hour, or the
    // product's own production date when its order fixes one.
    QDate DiaProducaoDaCaixa(const QDateTime& agora, const db::Query* detalhesProduto) const;
    // The order-closing check of a box: an item of a scheduled order whose quantity is produced is
    // concluded, once per box (production boxes only, not on "T" lines).
    void VerificaQuantidadeOrdem(OrdensProducao& ordens, AquisicaoPeso& aquisicao);

    // The quantity dialog is the screen's (none: a box with "Múltiplas Etiquetas" is not printed).
    DialogoQuantidadeEtiquetas* dialogoQuantidade() { return dialogoQuantidade_.get(); }
    void usaDialogoQuantidade(std::unique_ptr<DialogoQuantidadeEtiquetas> parte) {
        dialogoQuantidade_ = std::move(parte);
    }

    db::Query* Q_SituacaoItem = nullptr;
    db::Query* Q_DiasLimite = nullptr;
    db::Query* Q_VerificaPrateleira = nullptr;

private:
    std::optional<RecusaConfirmacao> recusaProdutoEOrdem(const EntradaConfirmacao& entrada,
                                                         ResultadoConfirmacao& resultado);

    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao& parametros_;
    std::unique_ptr<DialogoQuantidadeEtiquetas> dialogoQuantidade_;
};

}  // namespace norix::station
