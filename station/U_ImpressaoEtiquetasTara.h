#pragma once

#include "C_Filter5.h"

class QDoubleSpinBox;

namespace norix::station {

// The tare dialog: created with the station and given the external packaging weight each time
// the tare is recomputed; the station never shows it.
class TF_ImpressaoEtiquetasTara : public forms::TFilter5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasTara(QWidget* parent = nullptr);
    // Enter is OK; Esc cancels (the base's).
    bool FormKeyPress(QKeyEvent* event) override;

    QDoubleSpinBox* Tara = nullptr;  // "Tara", three decimals with the thousands separator
};

}  // namespace norix::station
