/*
 * Builds the production-output station window. The constructor creates the controls, dialogs,
 * readers and devices, and connects the screen's handlers only when a login context is given. The
 * destructor first removes the focus filters and cuts every child's signals to the station, then
 * frees the dialogs and stops the devices. `ligaFoco` wraps enter and exit handlers in the error
 * guard and records them in `eventosLigados`.
 */
#include "U_ImpressaoEtiquetas.h"

#include "FiltroFoco.h"
#include "U_ImpressaoEtiquetaQuantidade.h"
#include "U_ImpressaoEtiquetasTara.h"

#include "errors/UnexpectedErrors.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QShowEvent>

namespace norix::station {

// Created by the first station that finds it null and freed, then reset to null, by a station's
// destructor.
forms::TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem = nullptr;

TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(QWidget* parent, StationContext* contexto)
    : forms::TF_Single_Form5(parent), contexto_(contexto) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    objBalanca = std::make_unique<TBalanca>();
    CriaControles();
    CriaDialogos();
    CriaLeitores();
    LigaDispositivos();
    resize(larguraComEtapas, 740);
    // Without a context, as the layout tests run it, the screen's handlers stay unconnected;
    // weighing, second copy and reversal are connected either way.
    if (contexto_)
        LigaEventos();
    LigaPesagem();
    LigaSegundaVia();
    LigaEstorno();
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas() {
    // Controls lose their focus while the window goes away: that is no exit of theirs, and their
    // handlers must not run on a station half destroyed.
    qDeleteAll(findChildren<QObject*>(FiltroFoco::nome()));
    // Children are destroyed after this body runs, so any signal they emit then would otherwise
    // reach a station already half torn down.
    for (QObject* filho : findChildren<QObject*>())
        QObject::disconnect(filho, nullptr, this, nullptr);
    delete mensagemPadrao;
    mensagemPadrao = nullptr;
    delete F_ImpressaoEtiquetasMensagem;
    F_ImpressaoEtiquetasMensagem = nullptr;
    supervisorBalanca->stop();
    DataPacketLeitor->setComPort(nullptr);
    FechaLeitorSerial();  // its settings are kept for the next start
    // The connections belong to the login, which outlives the station: they are closed here.
    if (balancas)
        balancas->fechaConexoes();
}

void TF_ImpressaoEtiquetas::ligaFoco(QWidget* controle, const char* entrada, std::function<void()> aoEntrar,
                                     const char* saida, std::function<void()> aoSair) {
    // A null handler name gives an empty function, and only named handlers are recorded; both
    // records point to the same filter.
    auto* filtro = new FiltroFoco(
        controle,
        entrada ? [aoEntrar = std::move(aoEntrar)] { errors::guarded(aoEntrar); } : std::function<void()>(),
        saida ? [aoSair = std::move(aoSair)] { errors::guarded(aoSair); } : std::function<void()>());
    if (entrada)
        ligaFiltro(entrada, controle, filtro);
    if (saida)
        ligaFiltro(saida, controle, filtro);
}

void TF_ImpressaoEtiquetas::CriaDialogos() {
    saldoProducao = new TF_ImpressaoEtiquetaSaldoProducao(this);
    F_ImpressaoEtiquetasTara = new TF_ImpressaoEtiquetasTara(this);
    F_ImpressaoEtiquetaQuantidade = new TF_ImpressaoEtiquetaQuantidade(*this);
    mensagemPadrao = new forms::TF_MensagemPadrao(this);
    if (!F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem = new forms::TF_ImpressaoEtiquetasMensagem();
}

void TF_ImpressaoEtiquetas::MensagemEstacao(const QString& texto, int tamanhoFonte, bool noPainel) {
    forms::TF_ImpressaoEtiquetasMensagem& dialogo = *F_ImpressaoEtiquetasMensagem;
    QLabel* area = noPainel ? dialogo.Panel1 : dialogo.Label1;
    (noPainel ? dialogo.Label1 : dialogo.Panel1)->clear();
    QFont fonte = area->font();
    fonte.setPointSize(tamanhoFonte);
    area->setFont(fonte);
    area->setText(texto);
    dialogo.setButtons(false, false, true);
    dialogo.ShowModal();
}

void TF_ImpressaoEtiquetas::showEvent(QShowEvent* event) {
    forms::TF_Single_Form5::showEvent(event);
    // Show events coming from the window system do not run `FormShow` again.
    if (contexto_ && !event->spontaneous())
        errors::guarded([this] { FormShow(); });
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent* event) {
    forms::TF_Single_Form5::resizeEvent(event);
    FormResize();
}

}  // namespace norix::station
