#pragma once

#include "C_Filter5.h"

class QLabel;
class QLineEdit;

namespace norix::forms {

// Login dialog base: user name and password fields; Enter confirms and Esc cancels wherever the
// focus is. The dialogs built on it check the typed credentials with suite::checkPassword, which
// keeps nothing.
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    // Enter -> B_OkClick, Esc -> B_CancelClick; an error on the way goes to the error dialog.
    virtual bool FormKeyDown(QKeyEvent* event);
    // The dialog's OK and Cancel; here those of the tool bar.
    virtual void B_OkClick() { SpeedButton2Click(); }
    virtual void B_CancelClick() { SpeedButton1Click(); }
    bool FormKeyPress(QKeyEvent* event) override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
};

}  // namespace norix::forms
