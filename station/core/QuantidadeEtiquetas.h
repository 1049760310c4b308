#pragma once

#include "RecusaConfirmacao.h"
#include "StationState.h"
#include "U_GeraEtiquetaProducao.h"
#include "database/Query.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

// The label quantity of "Múltiplas Etiquetas": how many labels of one weighing the operator may
// ask for, whether a series may start, and the series' job from its start to its reported end.
// The dialog reads the field and the buttons, calls these and shows what they answer; it never
// waits for the job: it asks the job to stop and closes once the worker reports the job's end.
namespace norix::station {

class QuantidadeEtiquetas {
public:
    QuantidadeEtiquetas(StationState& estado, QObject* dono = nullptr);

    // Opening the dialog: the maximum of the company read (`codigoEmpresa`, the station parameter
    // record's company), the station in multiple-label mode, no job yet. Returns the quantity the
    // field opens with: the maximum, or none when there is no maximum.
    std::optional<int> Abre(const QVariant& codigoEmpresa, qint64 ordem);
    int maximo() const { return maximo_; }

    // Leaving the quantity field: a quantity over the maximum is refused.
    std::optional<RecusaConfirmacao> VerificaMaximo(double quantidade) const;
    // "&Imprimir": a refusal (over the maximum, a series still printing, no quantity), or none and
    // `qtde_etiquetas` holds the labels to print.
    std::optional<RecusaConfirmacao> Imprime(double quantidade);
    // The job the station sent for the series.
    void Acompanha(std::shared_ptr<labels::EstadoTrabalho> trabalho);
    // The series' job was sent and the worker has not reported its end yet.
    bool emAndamento() const { return trabalho_ && !fimRelatado_; }
    // The worker's reports belong to the series' job until its end is reported.
    bool acompanhando() const { return emAndamento(); }

    // "&Cancela": the running job stops after the label it is on. True when there was one.
    bool Cancela();
    // Closing asked: true when the dialog closes now; false when the series' job was asked to stop
    // and the dialog waits for its end (`aguardandoFim`).
    bool PedeFechamento();
    bool aguardandoFim() const { return aguardandoFim_; }
    // The worker reported a job's end: true when it is the series' job and the dialog, waiting for
    // it, closes now.
    bool TrabalhoTerminado(const std::shared_ptr<labels::EstadoTrabalho>& trabalho);
    // The dialog closed: the job forgotten, the station out of multiple-label mode.
    void Fecha();

    // The station's order changed while the dialog is open: it is to be cancelled and closed.
    bool OrdemMudou(qint64 ordem) const { return aberto_ && ordem != ordem_; }
    bool aberto() const { return aberto_; }

    static QString mensagemMaximo(int maximo);
    static QString mensagemEmAndamento();
    static QString mensagemSemQuantidade();

    int qtde_etiquetas = 0;
    db::Query* Q_Parametros = nullptr;

private:
    StationState& estado_;
    int maximo_ = 0;
    bool aberto_ = false;
    qint64 ordem_ = 0;
    std::shared_ptr<labels::EstadoTrabalho> trabalho_;
    bool fimRelatado_ = false;
    bool aguardandoFim_ = false;
};

}  // namespace norix::station
