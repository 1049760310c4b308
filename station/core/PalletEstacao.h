#pragma once

#include "OrdensProducao.h"
#include "ParametrosEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "TEtiqueta.h"
#include "database/Query.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

// Pallet building: the boxes of an order item that prints pallet labels go onto its open pallet
// (chosen by each box's registration, see PalletsItem), a full pallet is closed and labelled and
// the next one opens; the operator may close the pallet ("Encerrar"), reopen the previous one
// while the new one is still empty ("Reabrir") and print a closed pallet's label again. The
// screen shows `painel()` and asks the questions; the statements and rules are here.
namespace norix::station {

// What the pallet panel shows.
struct PainelPallet {
    bool visivel = false;
    QString unidade;  // "Cx" or "Kg"
    QString pallet, programado, produzido, saldo;
    double produzida = 0;
    double saldoPallet = 0;
    bool reabrirVisivel = false;
    QString reabrirTexto;  // "<F6> Reabrir " + the previous pallet
};

// The order item whose pallets the station builds, as the order list gave it.
struct ItemPalletOrdem {
    qint64 id = 0;
    double programada = 0;
    bool porCaixa = true;
    int distinto = 0;
    QVariant layout;  // ID_LAYOUT_ETIQUETA_PALLET
    QVariant almoxarifado;
};

class PalletEstacao {
public:
    PalletEstacao(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                  OrdensProducao& ordens, QObject* dono = nullptr);

    static QString mensagemSemLayout();
    static QString mensagemLayoutInativo(const QVariant& idLayout);
    static QString mensagemEncerrarVazio();
    static QString mensagemReabrirRecusado(qint64 idPallet);

    // What the order list's current row asks of the pallet panel (the order's after-open check).
    enum class Ativacao { Ativa, Desativa, SemLayout };
    Ativacao ativacaoDaOrdem();

    // `habilitarPallet`: 1 loads the panel for the order list's current item, finding or opening
    // its pallet; anything else hides it. `painelProcesso`: the process panel is shown (its
    // warehouse stores the pallets). Returns the pallets this station closed on the way (a full
    // one), whose labels are to be printed.
    QList<qint64> habilitarPallet(int ativa, bool painelProcesso);
    // The pallet read again (after each box and each reopening): the counters, the reopen
    // button, a full pallet closed and the next one opened. Same return.
    QList<qint64> atualiza();
    // Before a box: the open pallet the panel shows full is closed (its id returned for its label).
    // The box's registration checks the pallet again under its lock.
    QList<qint64> ConcluiPalletCheio();

    enum class Conclusao { Concluido, JaConcluido, Vazio };
    // Stores (when the item asks) and closes the pallet, unless it is empty or no longer open
    // (another terminal closed it: that terminal prints its label).
    Conclusao ConcluirPallet(qint64 idPallet);
    // The label request of a pallet; none (and the message in `erro`) when its layout is inactive.
    std::optional<labels::TEtiqueta> EtiquetaPallet(qint64 idPallet, QString* erro);
    // "Reabrir": the empty current pallet discarded, the previous one open again; false when the
    // current pallet has boxes by now or is no longer open.
    bool Reabrir();
    // The item's last closed pallet of this station (its label may be printed again).
    std::optional<qint64> UltimoPalletConcluido();

    const PainelPallet& painel() const { return painel_; }
    const ItemPalletOrdem& item() const { return item_; }

    db::Query* Q_BuscaPallet = nullptr;
    db::Query* Q_BuscaPalletAnterior = nullptr;
    db::Query* Q_LayoutPallet = nullptr;
    db::Query* Q_Arquivos = nullptr;

private:
    struct Anterior {
        qint64 id = 0;
        double produzida = 0;
    };
    bool carrega(QList<qint64>& concluidos);
    bool depoisDaBusca(QList<qint64>& concluidos);
    void abreBusca();
    std::optional<Anterior> buscaAnterior(qint64 idPallet);
    qint64 AbrePallet();
    QString formata(double valor) const;
    QVariant layoutDoItem();

    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao& parametros_;
    OrdensProducao& ordens_;
    ItemPalletOrdem item_;
    PainelPallet painel_;
};

}  // namespace norix::station
