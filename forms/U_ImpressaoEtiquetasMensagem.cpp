/*
 * A frameless modal message with up to three buttons, where each click stores a code in resultado
 * and ends the dialog: Sim and OK accept, while Não, Esc and any other reject produce Rejected.
 * ShowModal publishes the non-empty texts under seam::messageTextProperty, resets resultado,
 * resizes the dialog and runs it through seam::exec. answer presses a button for a caller. On each
 * non-spontaneous show, the first visible button in the order OK, Sim, Não takes focus and the
 * error sound plays.
 */
#include "U_ImpressaoEtiquetasMensagem.h"

#include "ErrorSound.h"
#include "FloorLook.h"
#include "seam/ProductionSeam.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace norix::forms {

namespace {
QPushButton* panelButton(const QString& caption, QWidget* parent, const QString& name) {
    QPushButton* button = look::messageButton(caption, parent, name, 150, 16);
    // Without this, a focused button would become the dialog's default for Enter.
    button->setAutoDefault(false);
    return button;
}
}  // namespace

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // 896 x 130 at least; it grows downwards for a long text at a large size.
    PanelFundo = new QFrame(this);
    PanelFundo->setObjectName(QStringLiteral("PanelFundo"));
    PanelFundo->setFrameShape(QFrame::Box);
    // Because the width is fixed and the labels wrap, long text grows the panel downward.
    PanelFundo->setFixedWidth(896);
    PanelFundo->setMinimumHeight(130);
    QPalette palette = PanelFundo->palette();
    palette.setColor(QPalette::Window, look::menuColour);
    PanelFundo->setPalette(palette);
    PanelFundo->setAutoFillBackground(true);
    outer->addWidget(PanelFundo);

    Label1 = new QLabel(PanelFundo);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setFont(look::timesNewRoman(20, true));
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, look::darkRed);
    Label1->setPalette(red);

    Panel1 = new QLabel(PanelFundo);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setWordWrap(true);
    Panel1->setFont(look::verdana(14, true));

    SpeedButton2 = panelButton(QStringLiteral("&Sim"), PanelFundo, QStringLiteral("SpeedButton2"));
    SpeedButton3 = panelButton(QStringLiteral("&Não"), PanelFundo, QStringLiteral("SpeedButton3"));
    SpeedButton1 = panelButton(QStringLiteral("&OK"), PanelFundo, QStringLiteral("SpeedButton1"));
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_ImpressaoEtiquetasMensagem::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_ImpressaoEtiquetasMensagem::SpeedButton3Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_ImpressaoEtiquetasMensagem::SpeedButton1Click);

    No2 = new QAction(QStringLiteral("&Não"), this);
    No2->setObjectName(QStringLiteral("No2"));
    // Esc reaches SpeedButton3Click through this action even when SpeedButton3 is hidden.
    No2->setShortcut(Qt::Key_Escape);
    No2->setShortcutContext(Qt::WindowShortcut);
    addAction(No2);
    connect(No2, &QAction::triggered, this, &TF_ImpressaoEtiquetasMensagem::SpeedButton3Click);

    auto* layout = new QVBoxLayout(PanelFundo);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(Label1);
    layout->addWidget(Panel1, 1);
    layout->addLayout(look::centredRow({SpeedButton2, SpeedButton3, SpeedButton1}));
}

void TF_ImpressaoEtiquetasMensagem::setButtons(bool sim, bool nao, bool ok) {
    SpeedButton2->setVisible(sim);
    SpeedButton3->setVisible(nao);
    SpeedButton1->setVisible(ok);
}

int TF_ImpressaoEtiquetasMensagem::ShowModal() {
    QStringList texts;
    // Empty texts are skipped, so Label1 "Erro" with an empty Panel1 publishes just "Erro".
    for (const QLabel* label : {Label1, Panel1})
        if (!label->text().isEmpty())
            texts.append(label->text());
    setProperty(seam::messageTextProperty, texts.join(u'\n'));
    // Reset so that a reused dialog does not report the previous answer.
    resultado = 0;
    adjustSize();
    return seam::exec(*this);
}

int TF_ImpressaoEtiquetasMensagem::answer(int button) {
    // Não is always answered: through No2 when its button is hidden, otherwise by clicking the
    // button. It therefore never returns -1.
    if (button == seam::No) {
        // Esc is always there, whichever buttons are shown.
        if (SpeedButton3->isHidden())
            No2->trigger();
        else
            SpeedButton3->click();
        // Returns the QDialog result (Accepted or Rejected), not resultado. For example, Yes with
        // Sim shown sets resultado to 6 and returns Accepted.
        return result();
    }
    // Any value other than Yes or Ok leaves pressed null, and the method returns -1.
    QPushButton* pressed = button == seam::Yes ? SpeedButton2 : button == seam::Ok ? SpeedButton1 : nullptr;
    if (!pressed || pressed->isHidden())
        return -1;
    pressed->click();
    return result();
}

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows that come from the window system skip the focus step and the sound.
    if (event->spontaneous())
        return;
    for (QPushButton* button : {SpeedButton1, SpeedButton2, SpeedButton3})
        if (!button->isHidden()) {
            button->setFocus();
            break;
        }
    FormShow();
}

void TF_ImpressaoEtiquetasMensagem::FormShow() {
    PlayerErro.Play();
}

// Only Sim and Não call this before closing; OK does not.
void TF_ImpressaoEtiquetasMensagem::clearActiveControl() {
    if (QWidget* active = focusWidget())
        active->clearFocus();
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton2Click() {
    clearActiveControl();
    resultado = Sim;
    done(Accepted);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton3Click() {
    clearActiveControl();
    resultado = Nao;
    done(Rejected);
}

void TF_ImpressaoEtiquetasMensagem::SpeedButton1Click() {
    resultado = Ok;
    done(Accepted);
}

void TF_ImpressaoEtiquetasMensagem::reject() {
    // Every rejection, including Esc and a close request, goes through SpeedButton3Click, which
    // sets resultado to Nao. That call ends in done(Rejected) rather than reject(), so there is no
    // recursion.
    SpeedButton3Click();
}

}  // namespace norix::forms
