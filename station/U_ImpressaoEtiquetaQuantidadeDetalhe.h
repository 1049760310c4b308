#pragma once

#include <QDialog>

namespace norix::station {

// "Detalhe Impressão Etiqueta": a form of the quantity dialog's family that no control of the
// station opens.
class TF_ImpressaoEtiquetaQuantidadeDetalhe : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaQuantidadeDetalhe(QWidget* parent = nullptr);
};

}  // namespace norix::station
