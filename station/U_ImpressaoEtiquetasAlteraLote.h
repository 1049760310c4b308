#pragma once

#include "C_Filter5.h"
#include "TrocaLote.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace norix::station {

// "Informe o Lote": the operator types (or looks up) the production lot for the next boxes and
// says whether it becomes the order item's for good. The lot is checked against the lots the
// session's user may use as the field is left and before OK closes; the station applies it.
class TF_ImpressaoEtiquetasAlteraLote : public forms::TFilter5 {
    Q_OBJECT
public:
    TF_ImpressaoEtiquetasAlteraLote(TrocaLote& troca, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;           // "Lote"
    QPushButton* SpeedButton3 = nullptr;  // lookup (also F3 in the field)
    QLabel* Label16 = nullptr;            // the lot's description
    QCheckBox* CheckBox1 = nullptr;       // "Alterar Definitivo"

    int botaoSaida = 0;                 // 1: OK, 2: Cancel
    std::optional<LoteInformado> lote;  // the lot validated last

    // False when the typed lot is no lot the user may use (the operator is told; the focus goes
    // back to the field).
    bool ValidaLoteInformado();
    void SpeedButton3Click();
    void OkClick();
    void CancelClick();
    bool FormKeyPress(QKeyEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TrocaLote& troca_;
    QString validado_;  // the text `lote` was found for
};

}  // namespace norix::station
