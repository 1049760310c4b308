#pragma once

#include "TEtiqueta.h"
#include "database/Database.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

// The terminal's label journal: one file per label job, written before each step that the
// database or the printer cannot take back, so that a box whose process ended (a crash, a power
// loss, a kill) is found again at the next start and shown to the operator. Without a writable
// journal no label is printed.
//
// An entry's file holds its states one after the other, each in blocks of its own (a state is
// padded to whole 4 KiB blocks, so writing the next never touches a block of an earlier one); the
// last complete state is the entry. A job's entry is started by `Inicia` when the box is queued
// (created and written, not yet synced: nothing of the box is in the database, and the screen does
// not wait for the disk), and every later `Grava` appends a state and syncs the file, and the
// folder too the first time, before it returns: the step that follows (the commit, the first
// byte to the printer) never happens before the entry and everything before it are on disk. A
// file that is not such a series (an older one) is rewritten whole: a temporary file synced,
// renamed over it, and the folder synced. Clearing an entry syncs the folder too.
namespace norix::labels {

// How far the current label of a job got.
enum class FaseEtiqueta {
    Enfileirada,  // confirmed and queued: nothing of it is in the database yet
    Registrada,   // its transaction is being committed (number, row id, transaction id known)
    Enviando,     // its bytes may be reaching the printer
    Impressa,     // the printer confirmed it; its confirmation row is still to be written
};

QString NomeFase(FaseEtiqueta fase);

struct EntradaDiario {
    QString chave;  // names the entry's file; unique per job
    FaseEtiqueta fase = FaseEtiqueta::Enfileirada;
    QString banco;  // the database the job writes to (see IdentidadeBanco)
    QDateTime criada;
    // The whole request, enough to print the label again.
    TEtiqueta etiqueta;
    bool etiquetaInterna = false;
    int quantidadeEtiquetasInternas = 0;
    int etiquetasConcluidas = 0;  // labels of the job already done (printed or cancelled)
    // The current label, once registered.
    QString numeroCaixa;
    QVariant idLoteEntrada;
    QVariant idTransacao;  // PostgreSQL: pg_current_xact_id() of the label's transaction
    // What a cancellation of the registered box must undo: the order item it completed and the
    // current-account row of a reprocessing.
    QVariant idItemConcluido;
    QVariant idContaCorrente;
};

// Names a database for the journal without its user or password: the entries of one terminal
// are resolved only against the database they were written for.
QString IdentidadeBanco(const db::ConnectionSettings& settings);

class DiarioEtiquetas {
public:
    explicit DiarioEtiquetas(QString pasta) : pasta_(std::move(pasta)) {}

    // The terminal's journal folder: the system's state folder when the station is installed
    // (NORIX_STATE_DIRECTORY, else /var/lib/norix when it exists and is writable), else the
    // user's data folder. Never a cache or runtime folder.
    static QString PastaPadrao();

    const QString& pasta() const { return pasta_; }

    // Creates the folder (0700) when missing and checks that entries can be written; the reason
    // in `erro` when not.
    bool Prepara(QString* erro = nullptr);
    // Starts a new entry: its file written (never one that exists), durable with the entry's
    // next `Grava`; the reason in `erro` when it could not.
    bool Inicia(const EntradaDiario& entrada, QString* erro = nullptr);
    // Writes the entry's new state durably (file and folder); the reason in `erro` when it could not.
    bool Grava(const EntradaDiario& entrada, QString* erro = nullptr);
    // Clears the entry, durably.
    bool Remove(const QString& chave, QString* erro = nullptr);
    // The entries left, oldest first; `banco` non-empty: only those of that database.
    QList<EntradaDiario> Pendentes(const QString& banco = QString()) const;

    static QString NovaChave();

private:
    bool regrava(const EntradaDiario& entrada, QString* erro);

    QString pasta_;
    QSet<QString> duraveis_;  // entries whose file and folder this journal synced
};

}  // namespace norix::labels
