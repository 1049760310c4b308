#pragma once

#include "C_Form5.h"

class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace norix::labels {

class ImpressaoGRF;

// "Selecionar Arquivos": the files of the chosen packages, sent one after another to `sPorta`
// with a line of the log for each.
class TF_ImpressaoEtiquetaInternaGRF_Enviar : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetaInternaGRF_Enviar(ImpressaoGRF& grf, QWidget* parent = nullptr);

    void btnConfirmarClick();

    QString sPorta;
    QPushButton* btnConfirmar = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

private:
    ImpressaoGRF& grf_;
};

}  // namespace norix::labels
