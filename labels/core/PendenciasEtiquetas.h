#pragma once

#include "DiarioEtiquetas.h"
#include "database/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What a label's outcome leaves in the database, and the boxes a process left unfinished: at the
// station's start every entry of the terminal's label journal is resolved against the database
// and each box that needs the operator is shown to the operator, who decides what becomes of it.
namespace norix::labels {

// The journal could not be written (the reason in `text`).
struct FalhaDiario {
    QString text;
};

QString MensagemSemDiario(const QString& erro);
QString MensagemCaixaNaoConfirmada(const QString& numeroCaixa, const QString& detalhe);

// Who confirmed the label that is on the box.
enum class OrigemConfirmacao { Impressora, Reimpressao, Operador };

// The print-confirmation row of a registered box (written once; a second call changes nothing).
void GravaConfirmacaoImpressao(db::Database& database, const QVariant& idLoteEntrada,
                               const QString& numeroCaixa, const QString& nomeTerminal,
                               OrigemConfirmacao origem);

// PostgreSQL: the outcome of a transaction whose COMMIT reply was lost, from its recorded id
// (pg_xact_status: "committed", "aborted", "in progress"; empty when the server cannot tell or on
// SQLite).
QString SituacaoTransacao(db::Database& database, const QVariant& idTransacao);

enum class SituacaoPendencia {
    NaoRegistrada,  // queued and never registered (or its registration never committed)
    NaoEnviada,     // registered, its label never sent
    NaoConfirmada,  // registered, its label sent and never confirmed
    Resolvida,      // nothing left to decide (confirmed, or cancelled before the process ended)
};

enum class DecisaoPendencia { Imprimir, Cancelar, JaEtiquetada, Ciente };

struct Pendencia {
    EntradaDiario entrada;
    SituacaoPendencia situacao = SituacaoPendencia::Resolvida;
    QString produto;  // the product's code and description
};

class PendenciasEtiquetas {
public:
    // `pastaDiario`: the terminal's label journal; `diarioCancelamentos`: the journal of
    // cancellations the database could not take (replayed first).
    PendenciasEtiquetas(db::Database& database, QString pastaDiario, QString diarioCancelamentos);

    // Replays the kept cancellations, then resolves every entry of this database: the ones that
    // need nothing (resolved, or printed and only waiting for their confirmation row, which is
    // written) are cleared; the others are returned, oldest first, for the operator.
    QList<Pendencia> Levanta();

    // The operator's options for a box, in the order shown, and their names.
    static QList<DecisaoPendencia> Opcoes(const Pendencia& pendencia);
    static QString NomeDecisao(DecisaoPendencia decisao);

    // Records the operator's choice and does it: Cancelar writes the coded cancellation,
    // JaEtiquetada the confirmation row, Ciente nothing; each clears the entry. Imprimir only
    // records the choice: the caller sends the label through the station's label worker, whose
    // job clears the entry once the label's outcome is known.
    void Aplica(const Pendencia& pendencia, DecisaoPendencia decisao);

    static constexpr const char* kMotivoCancelamento =
        "04-Falha na impressão: caixa pendente cancelada pelo operador";

private:
    SituacaoPendencia resolve(EntradaDiario& entrada);
    void registraDecisao(const Pendencia& pendencia, DecisaoPendencia decisao);

    db::Database& database_;
    DiarioEtiquetas diario_;
    QString diarioCancelamentos_;
};

}  // namespace norix::labels
