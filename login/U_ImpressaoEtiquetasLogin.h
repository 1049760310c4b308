#pragma once

#include <QDialog>

namespace norix::login {

// The station login: the first screen of the station.
class TF_ImpressaoEtiquetasLogin : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasLogin(QWidget* parent = nullptr);
};

}  // namespace norix::login
