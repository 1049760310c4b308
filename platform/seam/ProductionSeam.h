#pragma once

#include "Seam.h"

namespace norix::seam {

// Real windows, the real beep, real waits.
class ProductionSeam : public Seam {
public:
    Button showMessage(const Message& message) override;
    int execDialog(QDialog& dialog) override;
    void playSound(const QString& file) override;
    void beep() override;
    void sleep(int milliseconds, bool processEvents) override;
};

// Makes the real windows the seam's production side (once per process; idempotent).
void installProductionSeam();

}  // namespace norix::seam
