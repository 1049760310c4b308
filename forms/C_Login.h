#pragma once

#include "C_Filter5.h"

class QLabel;
class QLineEdit;

namespace norix::forms {

// Login dialog base: user name and password fields. The dialogs built on it check the typed
// credentials with suite::checkPassword, which keeps nothing.
class TCF_Login : public TFilter5 {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
};

}  // namespace norix::forms
