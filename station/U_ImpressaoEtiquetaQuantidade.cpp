/*
 * A modal dialog where the operator enters how many labels to print for one weighing. The rules
 * (the initial value, the maximum, refusals, cancelling, closing) belong to quantidade. The dialog
 * starts a job through the station's ImprimeEtiqueta and follows it only if that call created a
 * new job. The worker's reports reach MostraStatus, IniciaProgresso, AvancaProgresso and
 * TrabalhoTerminado, and they move the dialog only while quantidade is following that job. The
 * dialog closes through termina, either when PedeFechamento allows it at once or when the followed
 * job reports its end.
 */
#include "U_ImpressaoEtiquetaQuantidade.h"

#include "FiltroFoco.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_MensagemPadrao.h"

#include "errors/UnexpectedErrors.h"
#include "seam/ProductionSeam.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

namespace norix::station {

// quantidade works on the station's state and reports to this dialog. estacao_ is a reference, so
// the station must outlive the dialog.
TF_ImpressaoEtiquetaQuantidade::TF_ImpressaoEtiquetaQuantidade(TF_ImpressaoEtiquetas& estacao)
    : forms::TFilter5(&estacao), quantidade(estacao.estado, this), estacao_(estacao) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidade"));
    setWindowTitle(QStringLiteral("Informe a Quantidade de Etiquetas....."));
    // "&Imprimir" and "&Cancela" run this dialog's handlers; neither closes it.
    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    disconnect(SpeedButton1, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton1Click);
    SpeedButton2->setText(QStringLiteral("&Imprimir"));
    B_Sair = toolBar().addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Sair do programa"));
    // A click on a button takes no focus: pressing one is no exit of the quantity field.
    for (QPushButton* botao : {SpeedButton2, SpeedButton1, B_Sair})
        botao->setFocusPolicy(Qt::TabFocus);
    connect(SpeedButton2, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetaQuantidade::SpeedButton2Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click));
    connect(B_Sair, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetaQuantidade::B_SairClick));

    nedQtdEtq = new QSpinBox(this);
    nedQtdEtq->setObjectName(QStringLiteral("nedQtdEtq"));
    // The range is 0 to 999999 with no arrows, so the quantity is typed.
    nedQtdEtq->setRange(0, 999999);
    nedQtdEtq->setButtonSymbols(QAbstractSpinBox::NoButtons);
    QFont grande = nedQtdEtq->font();
    grande.setPointSize(20);
    grande.setBold(true);
    nedQtdEtq->setFont(grande);
    // FiltroFoco hooks nedQtdEtqExit to the field, so a refused quantity sends the focus back
    // there.
    new FiltroFoco(nedQtdEtq, {}, [this] { errors::guarded([this] { nedQtdEtqExit(); }); });
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setStyleSheet(QStringLiteral("color: blue;"));
    QFont status = Label2->font();
    status.setPointSize(14);
    status.setBold(true);
    Label2->setFont(status);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setMinimumHeight(32);
    BarEtiquetas = new QStatusBar(this);
    BarEtiquetas->setObjectName(QStringLiteral("BarEtiquetas"));
    BarEtiquetas->setSizeGripEnabled(false);

    auto* campos = new QFormLayout;
    auto* rotulo = new QLabel(QStringLiteral("Quantidade"), this);
    rotulo->setFont(grande);
    campos->addRow(rotulo, nedQtdEtq);
    clientLayout()->addLayout(campos);
    clientLayout()->addWidget(Label2);
    clientLayout()->addWidget(Gauge1);
    clientLayout()->addWidget(BarEtiquetas);
    resize(520, 260);
}

QString TF_ImpressaoEtiquetaQuantidade::mensagemAguardando() {
    return QStringLiteral("Aguardando o término da etiqueta em andamento...");
}

void TF_ImpressaoEtiquetaQuantidade::Mostra(const PesosReplicados& pesos) {
    (void)pesos;  // the station keeps them (`peso_bruto_repl`, `peso_liq_repl`, `tara_repl`)
    // FormShow resets the controls before ShowModal, which returns only once the dialog has
    // closed.
    FormShow();
    ShowModal();
    // A dialog closed from outside its own buttons (the window system) is left as "&Sair" leaves it;
    // a job still running goes on under the station's label worker.
    if (quantidade.aberto()) {
        quantidade.PedeFechamento();
        quantidade.Fecha();
        estacao_.v_gera_etiqueta.reset();
    }
}

void TF_ImpressaoEtiquetaQuantidade::FormShow() {
    Gauge1->setMaximum(100);
    Gauge1->setValue(0);
    BarEtiquetas->clearMessage();
    Label2->clear();
    for (QPushButton* botao : {SpeedButton2, B_Sair})
        botao->setEnabled(true);
    // "&Cancela" stays disabled until a job has started.
    SpeedButton1->setEnabled(false);
    // A non-positive order id is passed as 0. When Abre returns no initial quantity, the field
    // keeps its last value.
    const qint64 ordem = estacao_.estado.vIdTabelaPcP() > 0 ? qint64(estacao_.estado.vIdTabelaPcP()) : 0;
    if (const std::optional<int> inicial = quantidade.Abre(estacao_.contexto()->empresa(), ordem))
        nedQtdEtq->setValue(*inicial);
    nedQtdEtq->setFocus();
    nedQtdEtq->selectAll();
}

void TF_ImpressaoEtiquetaQuantidade::recusa(const RecusaConfirmacao& r) {
    forms::MostraMensagemPadrao(r.texto, r.tamanho, true);
}

bool TF_ImpressaoEtiquetaQuantidade::nedQtdEtqExit() {
    // A non-empty result from VerificaMaximo is a refusal: its message is shown and the focus
    // stays in the field.
    if (auto r = quantidade.VerificaMaximo(nedQtdEtq->value())) {
        recusa(*r);
        nedQtdEtq->setFocus();
        return false;
    }
    return true;
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton2Click() {
    // Once the dialog is waiting for a job's end, every button is ignored.
    if (quantidade.aguardandoFim())
        return;
    // interpretText commits digits not yet parsed, so value() reads what is on screen.
    nedQtdEtq->interpretText();
    if (auto r = quantidade.Imprime(nedQtdEtq->value())) {
        recusa(*r);
        return;
    }
    Label2->setText(QStringLiteral("Processando Impressão de Etiquetas..."));
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(true);
    // The job pointer is compared before and after the call. Only a new job is followed, so a call
    // that started nothing leaves the dialog following nothing.
    const std::shared_ptr<labels::EstadoTrabalho> anterior = estacao_.v_gera_etiqueta;
    estacao_.ImprimeEtiqueta(quantidade.qtde_etiquetas, QString(), false);
    if (estacao_.v_gera_etiqueta && estacao_.v_gera_etiqueta != anterior)
        quantidade.Acompanha(estacao_.v_gera_etiqueta);
}

void TF_ImpressaoEtiquetaQuantidade::SpeedButton1Click() {
    if (quantidade.aguardandoFim())
        return;
    B_Sair->setEnabled(true);
    SpeedButton1->setEnabled(false);
    // The status text changes only when Cancela reports that something was cancelled.
    if (quantidade.Cancela())
        Label2->setText(QStringLiteral("Processo Cancelado"));
}

void TF_ImpressaoEtiquetaQuantidade::B_SairClick() {
    if (quantidade.aguardandoFim())
        return;
    // If PedeFechamento returns true, the dialog closes now. Otherwise it waits for
    // TrabalhoTerminado with all buttons disabled.
    if (quantidade.PedeFechamento()) {
        termina();
        return;
    }
    // The job stops after the label it is on; the dialog closes when the worker says it ended.
    Label2->setText(mensagemAguardando());
    for (QPushButton* botao : {SpeedButton2, SpeedButton1, B_Sair})
        botao->setEnabled(false);
}

void TF_ImpressaoEtiquetaQuantidade::CancelaESai() {
    // Does nothing when quantidade is not open, for example after the dialog has closed.
    if (!quantidade.aberto())
        return;
    SpeedButton1Click();
    B_SairClick();
}

// quantidade is closed before done(Accepted) ends the modal loop that Mostra is waiting on.
void TF_ImpressaoEtiquetaQuantidade::termina() {
    quantidade.Fecha();
    estacao_.v_gera_etiqueta.reset();
    done(Accepted);
}

void TF_ImpressaoEtiquetaQuantidade::MostraStatus(const QString& texto) {
    // A report that arrives while no job is being followed changes nothing.
    if (quantidade.acompanhando())
        BarEtiquetas->showMessage(texto);
}

void TF_ImpressaoEtiquetaQuantidade::IniciaProgresso(int maximo) {
    if (!quantidade.acompanhando())
        return;
    Gauge1->setMaximum(maximo);
    Gauge1->setValue(0);
}

void TF_ImpressaoEtiquetaQuantidade::AvancaProgresso() {
    if (quantidade.acompanhando())
        Gauge1->setValue(Gauge1->value() + 1);
}

// The dialog closes only when quantidade recognises the ended job as the one it follows.
void TF_ImpressaoEtiquetaQuantidade::TrabalhoTerminado(
    const std::shared_ptr<labels::EstadoTrabalho>& trabalho) {
    if (quantidade.TrabalhoTerminado(trabalho))
        termina();
}

// Enter prints. Other keys are reported as not taken, and the base handler is not called.
bool TF_ImpressaoEtiquetaQuantidade::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        errors::guarded([this] { SpeedButton2Click(); });
        return true;
    }
    return false;
}

void TF_ImpressaoEtiquetaQuantidade::reject() {
    errors::guarded([this] { SpeedButton1Click(); });
}

void TF_ImpressaoEtiquetaQuantidade::closeEvent(QCloseEvent* event) {
    // While quantidade is open, a close from the window system is refused and handled as "&Sair",
    // and the dialog closes later through termina.
    if (quantidade.aberto()) {
        event->ignore();
        errors::guarded([this] { B_SairClick(); });
        return;
    }
    forms::TFilter5::closeEvent(event);
}

}  // namespace norix::station
