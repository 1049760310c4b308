#include "U_ImpressaoEtiquetasLogin.h"

namespace norix::login {

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Login"));
}

}  // namespace norix::login
