#pragma once

#include "database/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The pallets of an order item that builds pallets: the open pallet of a terminal, what is on
// it, opening and closing. Every change of an item's pallets (a box put on one, opening, closing,
// reopening) runs in a write transaction that first locks the item (`trava`): two terminals that
// share a pallet never both close it or both open the next, and no box goes onto a pallet that is
// being closed. A box's pallet is chosen inside its own registration transaction.
namespace norix::labels {

// A pallet label that was not printed: the pallet stays closed, and its label can be printed
// again from the station ("Etq. Pallet").
QString MensagemEtiquetaPalletNaoImpressa(qint64 idPallet);

// An order item's pallet settings.
struct ItemPallet {
    double programada = 0;  // QUANTIDADE_PRODUZIDA_PALLET
    bool porCaixa = true;   // UNIDADE_PRODUZIDA_PALLET 'C': counted in boxes, else in kilograms
    bool distinto = false;  // PALLET_DISTINTO 1: each terminal builds its own pallets
    bool endereca = false;  // ENDERECAR_AUTOMATICAMENTE 1: a closed pallet is stored at the address
    QVariant idEndereco;    // ID_ENDERECO_ALMOXARIFADO
};

// An open pallet and its produced quantity (boxes, or kilograms).
struct PalletAberto {
    qint64 id = 0;
    double produzida = 0;
};

// What a new pallet is opened with.
struct AberturaPallet {
    QVariant sequencialProduto;
    QVariant codigoAlmoxarifado;
    int desmontarAutomatico = 0;
};

class PalletsItem {
public:
    PalletsItem(db::Database& database, QVariant idItemTabelaPcp, QString nomeTerminal);

    // Inside a write transaction: locks the item's pallets until the transaction ends and reads
    // the item's settings; false when there is no such item.
    bool trava();
    const ItemPallet& item() const { return item_; }
    // Who owns the terminal's open pallet: the terminal, or '*' when the item's terminals share.
    QString dono() const;

    // The terminal's open pallet with its produced quantity; none when none is open.
    std::optional<PalletAberto> aberto();
    // A new open pallet of the terminal; its id.
    qint64 abre(const AberturaPallet& abertura, const QDateTime& agora);
    // Stores the pallet at the item's address when the item asks, and closes it; false (and
    // nothing changed) when it was not open any more.
    bool fecha(qint64 idPallet);
    // Discards the terminal's open pallet `atual` ('E') when it is still empty and open, and
    // opens the closed pallet `anterior` again; false (and nothing changed) otherwise.
    bool reabre(qint64 atual, qint64 anterior);

    // What a box of `peso` kilograms adds to a pallet.
    double quantidade(double peso) const { return item_.porCaixa ? 1 : peso; }
    // A pallet with this produced quantity is full.
    bool cheio(double produzida) const { return produzida > 0 && item_.programada - produzida <= 0; }

private:
    db::Database& database_;
    QVariant idItem_;
    QString terminal_;
    ItemPallet item_;
};

}  // namespace norix::labels
