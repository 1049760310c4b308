#pragma once

#include "ErrorSound.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace norix::forms {

// The standard message: large, centred, red text on a window kept on top, with the error sound
// when asked. Buttons: "Ok" (result 1), "&Sim" (6), "&Não" (7).
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    // Shows the message modally through the seam; returns the result code.
    int ShowModal();
    // Presses a button as the operator would (seam::Button value); -1 when it is not offered.
    Q_INVOKABLE int answer(int button);

    void FormShow();
    void btnOkClick();
    void btnSimClick();
    void btnNaoClick();

    QLabel* lblMsg = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnSim = nullptr;
    QPushButton* btnNao = nullptr;
    TSoundPlayer PlayerErro;  // the configured error sound
    bool DisparaSomErro = false;

protected:
    void showEvent(QShowEvent* event) override;
};

// The station's blocking message: `mensagem` (trimmed) at `tamanhoFonte` points with only the
// "Ok" button, and the error sound when `disparaSomErro`.
void MostraMensagemPadrao(const QString& mensagem, int tamanhoFonte, bool disparaSomErro);

}  // namespace norix::forms
