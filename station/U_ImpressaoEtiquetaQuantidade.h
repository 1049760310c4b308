#pragma once

#include "C_Filter5.h"
#include "DialogoQuantidadeEtiquetas.h"
#include "QuantidadeEtiquetas.h"

#include <QPointer>
#include <memory>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QSpinBox;
class QStatusBar;

namespace norix::station {

class TF_ImpressaoEtiquetas;

// "Múltiplas Etiquetas": the operator types how many labels of one weighing are printed; the
// dialog starts them as one label job of the station and shows the job's progress as the worker
// reports it. Closing while the job runs asks it to stop after its label and closes once the
// worker reports its end; the screen keeps running meanwhile (a message the job waits on can be
// answered). The rules are the core's (QuantidadeEtiquetas).
class TF_ImpressaoEtiquetaQuantidade : public forms::TFilter5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetaQuantidade(TF_ImpressaoEtiquetas& estacao);

    // Shows the dialog modally for the weighing whose weights the station keeps; returns once it
    // closed.
    void Mostra(const PesosReplicados& pesos);

    void FormShow();
    // False when the quantity is refused (the focus stays in the field).
    bool nedQtdEtqExit();
    void SpeedButton2Click();  // "&Imprimir"
    void SpeedButton1Click();  // "&Cancela"
    void B_SairClick();
    // The order changed under the dialog: "&Cancela", then "&Sair"; nothing new is printed.
    void CancelaESai();

    // The worker's reports, from the station's bridge (screen thread).
    void MostraStatus(const QString& texto);
    void IniciaProgresso(int maximo);
    void AvancaProgresso();
    void TrabalhoTerminado(const std::shared_ptr<labels::EstadoTrabalho>& trabalho);

    bool FormKeyPress(QKeyEvent* event) override;
    // Esc cancels as "&Cancela" does; it does not close.
    void reject() override;

    QSpinBox* nedQtdEtq = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QStatusBar* BarEtiquetas = nullptr;
    QPushButton* B_Sair = nullptr;
    QuantidadeEtiquetas quantidade;

    // What the status line shows while the dialog waits for the job's end.
    static QString mensagemAguardando();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void recusa(const RecusaConfirmacao& recusa);
    void termina();

    TF_ImpressaoEtiquetas& estacao_;
};

// The station's quantity dialog as the weighing confirmation asks for it.
class DialogoQuantidadeEstacao : public DialogoQuantidadeEtiquetas {
public:
    explicit DialogoQuantidadeEstacao(TF_ImpressaoEtiquetaQuantidade* dialogo) : dialogo_(dialogo) {}
    void Mostra(const PesosReplicados& pesos) override {
        if (dialogo_)
            dialogo_->Mostra(pesos);
    }

private:
    QPointer<TF_ImpressaoEtiquetaQuantidade> dialogo_;
};

}  // namespace norix::station
