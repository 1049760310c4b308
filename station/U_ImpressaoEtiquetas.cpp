#include "U_ImpressaoEtiquetas.h"

namespace norix::station {

QString UltimaLinhaSelecionada;
TF_ImpressaoEtiquetas* F_ImpressaoEtiquetas = nullptr;

TF_ImpressaoEtiquetas::TF_ImpressaoEtiquetas(QWidget* parent) : forms::TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetas"));
    setWindowTitle(QStringLiteral("Saída da Produção"));
    objBalanca = std::make_unique<TBalanca>();
    CriaControles();
    resize(larguraComEtapas, 740);
}

TF_ImpressaoEtiquetas::~TF_ImpressaoEtiquetas() = default;

}  // namespace norix::station
