/*
 * A modal message window kept on top, with wrapped red text and three buttons. Each button ends
 * the dialog with its seam code (Ok, Yes or No) as the result. Callers set the text and choose
 * which buttons are visible, then ShowModal publishes the text as a property and runs the dialog
 * through seam::exec. MostraMensagemPadrao does all of this for a message with only Ok. The error
 * sound plays on a non-spontaneous show when DisparaSomErro is set.
 */
#include "U_MensagemPadrao.h"

#include "ErrorSound.h"
#include "FloorLook.h"
#include "seam/ProductionSeam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace norix::forms {

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mensagem"));
    // CustomizeWindowHint with only WindowTitleHint leaves a title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // 710 x 295 as the operators know it; a long text makes it taller rather than cut.
    setFixedWidth(710);
    setMinimumHeight(295);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setFont(look::verdana(15, true));
    QPalette palette = lblMsg->palette();
    palette.setColor(QPalette::WindowText, look::red);
    lblMsg->setPalette(palette);

    btnOk = look::messageButton(QStringLiteral("Ok"), this, QStringLiteral("btnOk"), 140, 14);
    // Enter presses Ok as the dialog's default button.
    btnOk->setDefault(true);
    btnSim = look::messageButton(QStringLiteral("&Sim"), this, QStringLiteral("btnSim"), 140, 14);
    btnNao = look::messageButton(QStringLiteral("&Não"), this, QStringLiteral("btnNao"), 140, 14);
    connect(btnOk, &QPushButton::clicked, this, &TF_MensagemPadrao::btnOkClick);
    connect(btnSim, &QPushButton::clicked, this, &TF_MensagemPadrao::btnSimClick);
    connect(btnNao, &QPushButton::clicked, this, &TF_MensagemPadrao::btnNaoClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(lblMsg, 1);
    layout->addLayout(look::centredRow({btnSim, btnNao, btnOk}));
}

int TF_MensagemPadrao::ShowModal() {
    setProperty(seam::messageTextProperty, lblMsg->text());
    adjustSize();
    return seam::exec(*this);
}

int TF_MensagemPadrao::answer(int button) {
    QPushButton* pressed = button == seam::Yes ? btnSim : button == seam::No ? btnNao : btnOk;
    // An unknown value returns -1 even though pressed falls back to btnOk. A hidden button also
    // returns -1.
    if ((button != seam::Ok && button != seam::Yes && button != seam::No) || pressed->isHidden())
        return -1;
    pressed->click();
    // The result is the seam code passed to done() by the clicked button's handler.
    return result();
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows the application asks for play the sound.
    if (!event->spontaneous())
        FormShow();
}

void TF_MensagemPadrao::FormShow() {
    if (DisparaSomErro)
        PlayerErro.Play();
}

void TF_MensagemPadrao::btnOkClick() {
    // done() with a seam code makes result() report Ok/Yes/No rather than Accepted/Rejected.
    done(seam::Ok);
}

void TF_MensagemPadrao::btnSimClick() {
    done(seam::Yes);
}

void TF_MensagemPadrao::btnNaoClick() {
    done(seam::No);
}

void MostraMensagemPadrao(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) {
    // The dialog lives on the stack, and ShowModal blocks until it closes; its return value is
    // ignored.
    TF_MensagemPadrao dialog;
    QFont font = dialog.lblMsg->font();
    // Only the point size changes, so the bold Verdana set in the constructor is kept.
    font.setPointSize(tamanhoFonte);
    dialog.lblMsg->setFont(font);
    dialog.lblMsg->setText(mensagem.trimmed());
    dialog.DisparaSomErro = disparaSomErro;
    dialog.btnSim->hide();
    dialog.btnNao->hide();
    dialog.btnOk->show();
    dialog.ShowModal();
}

}  // namespace norix::forms
