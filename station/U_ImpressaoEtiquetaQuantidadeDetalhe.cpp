/*
 * Builds a plain dialog that has only its object name and title, with no controls.
 */
#include "U_ImpressaoEtiquetaQuantidadeDetalhe.h"

namespace norix::station {

TF_ImpressaoEtiquetaQuantidadeDetalhe::TF_ImpressaoEtiquetaQuantidadeDetalhe(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaQuantidadeDetalhe"));
    setWindowTitle(QStringLiteral("Detalhe Impressão Etiqueta"));
}

}  // namespace norix::station
