#pragma once

#include "PendenciasEtiquetas.h"
#include "TrabalhoEtiquetas.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

// The pending-box dialog: the boxes the terminal's label journal still holds, resolved against
// the database, listed in one dialog (number, product, weight, time, what became of it). The
// operator picks a box and what to do with it; each choice is done and recorded at once and the
// box leaves the list. Nothing is done to a box without the operator's choice: a box left
// undecided when the dialog closes stays for the next start.
namespace norix::labels {

inline const QString kTituloPendencias = QStringLiteral("Caixas pendentes");

class TF_CaixasPendentes : public QDialog {
    Q_OBJECT
public:
    // `pendencias` works on the station's connection (screen thread); "Imprimir" sends the box's
    // label through `executor`.
    TF_CaixasPendentes(PendenciasEtiquetas& pendencias, QList<Pendencia> lista, ExecutorEtiquetas& executor,
                       QWidget* parent = nullptr);

    // Applies the operator's choice to the box of the current row.
    void Decide(DecisaoPendencia decisao);
    // The boxes still listed, and the labels sent so far.
    const QList<Pendencia>& caixas() const { return lista_; }
    const QList<std::shared_ptr<EstadoTrabalho>>& enviadas() const { return enviadas_; }

    static QString Situacao(SituacaoPendencia situacao);
    // The button of a decision.
    QPushButton* botao(DecisaoPendencia decisao) const;

    QLabel* lblInstrucao = nullptr;
    QTableWidget* Grade = nullptr;
    QPushButton* btnImprimir = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnJaEtiquetada = nullptr;
    QPushButton* btnPesarNovamente = nullptr;
    QPushButton* btnFechar = nullptr;

private:
    void preencheGrade();
    void atualizaBotoes();

    PendenciasEtiquetas& pendencias_;
    QList<Pendencia> lista_;
    ExecutorEtiquetas& executor_;
    QList<std::shared_ptr<EstadoTrabalho>> enviadas_;
};

// At the station's start (and once its connection is back): resolves the journal and, when a box
// needs the operator, shows the dialog. Returns the states of the labels sent.
QList<std::shared_ptr<EstadoTrabalho>> MostraPendenciasEtiquetas(db::Database& database,
                                                                 ExecutorEtiquetas& executor);

}  // namespace norix::labels
