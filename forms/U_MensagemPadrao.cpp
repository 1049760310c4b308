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

namespace {
QPushButton* messageButton(const QString& caption, QWidget* parent, const QString& name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumSize(140, 56);
    button->setFont(look::verdana(14, true));
    return button;
}
}  // namespace

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Mensagem"));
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

    btnOk = messageButton(QStringLiteral("Ok"), this, QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnSim = messageButton(QStringLiteral("&Sim"), this, QStringLiteral("btnSim"));
    btnNao = messageButton(QStringLiteral("&Não"), this, QStringLiteral("btnNao"));
    connect(btnOk, &QPushButton::clicked, this, &TF_MensagemPadrao::btnOkClick);
    connect(btnSim, &QPushButton::clicked, this, &TF_MensagemPadrao::btnSimClick);
    connect(btnNao, &QPushButton::clicked, this, &TF_MensagemPadrao::btnNaoClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnSim, btnNao, btnOk})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(lblMsg, 1);
    layout->addLayout(buttons);
}

int TF_MensagemPadrao::ShowModal() {
    setProperty(seam::messageTextProperty, lblMsg->text());
    adjustSize();
    return seam::exec(*this);
}

int TF_MensagemPadrao::answer(int button) {
    QPushButton* pressed = button == seam::Yes ? btnSim : button == seam::No ? btnNao : btnOk;
    if ((button != seam::Ok && button != seam::Yes && button != seam::No) || pressed->isHidden())
        return -1;
    pressed->click();
    return result();
}

void TF_MensagemPadrao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_MensagemPadrao::FormShow() {
    if (DisparaSomErro)
        PlayerErro.Play();
}

void TF_MensagemPadrao::btnOkClick() {
    done(seam::Ok);
}

void TF_MensagemPadrao::btnSimClick() {
    done(seam::Yes);
}

void TF_MensagemPadrao::btnNaoClick() {
    done(seam::No);
}

void MostraMensagemPadrao(const QString& mensagem, int tamanhoFonte, bool disparaSomErro) {
    TF_MensagemPadrao dialog;
    QFont font = dialog.lblMsg->font();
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
