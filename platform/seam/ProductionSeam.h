#pragma once

#include "Seam.h"

class QDialog;

// The window side of the seam: running the module's own modal dialogs, and the production seam
// that shows real windows. Screens include this; code without widgets includes Seam.h only.
namespace norix::seam {

// A seam that runs modal dialogs (production, and the scripted seam of the tests).
class DialogRunner {
public:
    virtual ~DialogRunner() = default;
    // Runs a modal dialog; returns the dialog's result code.
    virtual int execDialog(QDialog& dialog) = 0;
};

// Runs a modal dialog through the current seam (on the screen thread only); the dialog's own
// exec() when the seam runs no dialogs.
int exec(QDialog& dialog);

// Real windows, the real sound, real time.
class ProductionSeam : public RealTimeSeam, public DialogRunner {
public:
    // The module's seam when no other is installed.
    static void useAsDefault();

    Button showMessage(const Message& message) override;
    bool askYesNo(const Message& question) override;
    int pickOne(const Choice& choice) override;
    std::optional<double> askNumber(const NumberQuestion& question) override;
    int execDialog(QDialog& dialog) override;
    void playSound(const QString& file) override;
    void beep() override;
};

}  // namespace norix::seam
