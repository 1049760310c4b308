#pragma once

#include "ParametrosEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "database/Query.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

namespace norix::station {

// What the screen does after an order search: which messages were shown, how the order selector
// and the slaughter-date panel look, and whether the station goes idle.
struct ResultadoLocalizacao {
    bool reimpressao = false;   // a reprint is running: nothing was searched
    bool ordemInativa = false;  // the order in force is inactive: the station goes idle
    bool semOrdem = false;      // no order for the product: the station goes idle
    enum class PainelDataAbate { Mantem, Mostra, Esconde } painelDataAbate = PainelDataAbate::Mantem;
    std::optional<QDateTime> dataAbate;  // the item's slaughter date for the date box
    bool seletorHabilitado = false;
};

// The order an EAN or a typed code leads to (`LocalizaProximaOrdem`).
struct OrdemPrioritaria {
    QString codigoProduto;  // the product code the search used (translated from an EAN)
    qint64 idTabelaPcp = 0;
    qint64 idItemTabelaPcp = 0;
};

// The production orders of the station: the search for the order a product is produced under, the
// order selector's list (`Q_OrdemProducao`, candidates in CLAUSULA_IN key 9, private to the
// session), the last labels of this terminal (`Q_Resumo`), and closing an item that reached its
// quantity. Everything runs on "Data_Base".
class OrdensProducao {
public:
    OrdensProducao(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                   QObject* dono = nullptr);

    static QString mensagemSemOrdem(const QString& codigoProduto);
    static QString mensagemOrdemInativa(const QString& textoSeletor);
    static const QString mensagemProdutoEncerrado;
    // How many of the newest labels the summary shows.
    static constexpr int etiquetasNoResumo = 100;

    // The screen's side of the search.
    std::function<QString()> textoCaixaProduto;  // the product box's text
    // A code found for an EAN: the screen puts it into the product box and runs the box's exit
    // handling, which searches again with it.
    std::function<void(const QString& codigoProduto)> produtoTraduzido;
    // How the operator is told about orders; empty = a message through the seam.
    std::function<void(const QString& texto, int tamanhoFonte)> avisa;

    // The order selector: its key (Null, 0 or an order id) and whether the operator may choose.
    QVariant chaveSeletor;
    bool seletorHabilitado = false;
    QString textoSeletor() const;
    // The order chosen in the selector's list (Q_OrdemProducao's current row), 0 when none.
    qint64 ordemSelecionada() const;
    // The operator chose a row of the selector's list: that order and its item are in force, and
    // stay so (on a line that lets the operator choose) while the order is a candidate.
    void escolheOrdem(int linha);

    ResultadoLocalizacao LocalizaOrdemProducao(const QString& codigoProduto);
    std::optional<OrdemPrioritaria> LocalizaProximaOrdem();
    // Closes the item when it reached its quantity, and asks the server to close the order.
    void VerificaQuantidadeProduzida(qint64 idItemTabelaPcp, const QString& codigoProduto,
                                     qint64 idTabelaPcp);
    void BuscaResumoProducao(qint64 idTabelaPcp);

    // A new line or process: the selector goes back to key 0 and off, the candidates are
    // dropped, and the list is reopened for the product entered (empty without candidates).
    void LimpaCandidatos();
    // `agora`: the server's time when the caller has it already (else it is read).
    void ReabreOrdens(const QString& codigoProduto, const QDateTime& agora = {});
    // A pre-label fixes the order: the order list holds that order alone, its first item for the
    // product entered comes into force and the selector is off until the orders are searched again.
    // Without a pre-label row (`idTabelaPcp` none) the list is only emptied.
    void FixaOrdemPreEtiqueta(std::optional<qint64> idTabelaPcp);

    db::Query* Q_OrdemProducao = nullptr;
    db::Query* Q_OrdemProducaoDefault = nullptr;
    db::Query* Q_Prioridade_OP = nullptr;
    db::Query* Q_Resumo = nullptr;

private:
    void abreDefault(const QString& codigoProduto);
    void abrePrioridade(const QString& codigoProduto);
    void tomaOrdem(const db::Query& busca);
    void atualizaCandidatos(const db::Query& busca, const QString& itemAnterior);
    void posicionaLista();
    qint64 ordemPreferida() const;
    void mostra(const QString& texto, int tamanhoFonte);

    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao& parametros_;
    qint64 escolhaOperador_ = 0;  // the order the operator chose in the selector (0: none)
    QString itemEmVigor_;         // the item of the order last in force (a search finding none keeps it)
};

}  // namespace norix::station
