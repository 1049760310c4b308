#pragma once

#include "ErrorSound.h"

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QPushButton;

namespace norix::forms {

// The station's message: a borderless panel with a large dark-red text (`Label1`), a second text
// area (`Panel1`) and up to three buttons; it always sounds the error. The caller sets the texts,
// chooses the buttons, shows it and reads `resultado`: 6 "Sim", 7 "Não" (also Esc), 1 "OK".
class TF_ImpressaoEtiquetasMensagem : public QDialog {
    Q_OBJECT
public:
    static constexpr int Sim = 6;
    static constexpr int Nao = 7;
    static constexpr int Ok = 1;

    explicit TF_ImpressaoEtiquetasMensagem(QWidget* parent = nullptr);

    // Which buttons the operator gets.
    void setButtons(bool sim, bool nao, bool ok);
    // Shows the panel modally through the seam; returns the result code (read `resultado`).
    int ShowModal();
    // Presses a button as the operator would (seam::Button value: Yes, No or Ok); "Não" is always
    // there as Esc. -1 when the button is not offered.
    Q_INVOKABLE int answer(int button);

    void FormShow();
    void SpeedButton2Click();  // Sim
    void SpeedButton3Click();  // Não
    void SpeedButton1Click();  // OK
    void reject() override;    // the window closed otherwise: as "Não"

    QFrame* PanelFundo = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Panel1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QAction* No2 = nullptr;
    TSoundPlayer PlayerErro;  // the configured error sound
    int resultado = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clearActiveControl();
};

}  // namespace norix::forms
