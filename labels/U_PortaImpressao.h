#pragma once

#include "C_Form5.h"

class QComboBox;
class QGroupBox;

namespace norix::labels {

// "Porta Impressão": the port the printer graphics are sent to, kept in the terminal's graphics
// port file (never the production label port of the login).
class TF_PortaImpressao : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PortaImpressao(QWidget* parent = nullptr);

    void FormShow();
    void b_OKClick();

    QPushButton* b_OK = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace norix::labels
