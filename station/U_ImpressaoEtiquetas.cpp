#include "U_ImpressaoEtiquetas.h"

#include "errors/UnexpectedErrors.h"

#include <QComboBox>
#include <QListView>
#include <QShowEvent>

namespace norix::station {

QString UltimaLinhaSelecionada;
TF_ImpressaoEtiquetas* F_ImpressaoEtiquetas = nullptr;

TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(QWidget* parent, StationContext* contexto)
    : forms::TF_Single_Form5(parent), contexto_(contexto) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    objBalanca = std::make_unique<TBalanca>();
    CriaControles();
    resize(larguraComEtapas, 740);
    if (contexto_)
        LigaEventos();
    LigaPesagem();
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas() {
    // The connections belong to the login, which outlives the station: they are closed here.
    if (balancas)
        balancas->fechaConexoes();
}

void TF_ImpressaoEtiquetas::showEvent(QShowEvent* event) {
    forms::TF_Single_Form5::showEvent(event);
    if (contexto_ && !event->spontaneous())
        errors::guarded([this] { FormShow(); });
}

void TF_ImpressaoEtiquetas::resizeEvent(QResizeEvent* event) {
    forms::TF_Single_Form5::resizeEvent(event);
    FormResize();
}

}  // namespace norix::station
