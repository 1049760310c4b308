#pragma once

#include "database/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// Cancelling a label, and the local journal that keeps a cancellation the database could not take
// (the connection was lost) until it can: written to disk before the job goes on, replayed at the
// next job or start-up. Nothing registered is left without its label or its coded cancellation.
namespace norix::labels {

// Everything needed to cancel one label, also after a restart.
struct Cancelamento {
    QVariant idLoteEntrada;  // null: the row was never written (only the reason is recorded)
    QString numeroCaixa;
    QString nomeTerminal;
    QString motivo;
    QDateTime quando;
    // The order item this label completed: active again.
    QVariant idItemConcluido;
    // A reprocessing to undo: the reprocessed label and the current-account row its registration
    // created.
    QVariant idLoteAnteriorRep;
    QVariant idContaCorrente;
    // Identifies the cancellation when no production row was written (the row's id does
    // otherwise); see ChaveCancelamento.
    QString chave;
};

// The key under which a cancellation is recorded once: "L" and the production row's id, else
// "C" and the cancellation's own key.
QString ChaveCancelamento(const Cancelamento& cancelamento);

// One transaction: frees the shelf position, deletes the production row under the cancel mark
// (which records it), undoes a reprocessing and reopens a completed item. A cancellation whose key
// is already recorded is not written again (a replay after a lost reply or a crash); returns
// false then.
bool GravaCancelamento(db::Database& database, const Cancelamento& cancelamento);

class DiarioCancelamentos {
public:
    explicit DiarioCancelamentos(QString arquivo) : arquivo_(std::move(arquivo)) {}

    // Appends and syncs to disk; false when even the file cannot be written.
    bool Anota(const Cancelamento& cancelamento);
    QList<Cancelamento> Pendentes() const;
    // Writes every pending cancellation; keeps the ones that still fail. Returns how many were
    // written.
    int Reaplica(db::Database& database);
    bool Vazio() const { return Pendentes().isEmpty(); }

private:
    bool regrava(const QList<Cancelamento>& restantes);

    QString arquivo_;
};

}  // namespace norix::labels
