#include "U_VerificaSenha.h"

#include "C_Form5.h"
#include "ConfereUsuario.h"
#include "FloorLook.h"
#include "U_RotinasBanco.h"
#include "seam/Seam.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace norix::login {

namespace {

// Keeps what is typed in one case, as the suite keeps user names and passwords.
void forcaCaixa(QLineEdit* edit, bool maiusculas) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maiusculas](const QString& texto) {
        const QString convertido = maiusculas ? texto.toUpper() : texto.toLower();
        if (convertido != texto) {
            const int cursor = edit->cursorPosition();
            edit->setText(convertido);
            edit->setCursorPosition(cursor);
        }
    });
}

}  // namespace

TF_VerificaSenha::TF_VerificaSenha(QWidget* parent) : forms::TFilter5(parent) {
    setObjectName(QStringLiteral("F_VerificaSenha"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(QStringLiteral("Digite o nome do usuário e a senha"), this);
    Label1->setFont(forms::look::body(true));
    Usuario = new QLineEdit(this);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Label2 = new QLabel(QStringLiteral("Usuário"), this);
    Label2->setBuddy(Usuario);
    Senha = new QLineEdit(this);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*', as the suite masks
    Label3 = new QLabel(QStringLiteral("Senha"), this);
    Label3->setBuddy(Senha);
    for (QLineEdit* edit : {Usuario, Senha})
        edit->setMinimumHeight(forms::look::buttonMinHeight);
    forcaCaixa(Usuario, true);
    forcaCaixa(Senha, false);
    Usuario->installEventFilter(this);

    auto* grade = new QGridLayout;
    grade->addWidget(Label1, 0, 0, 1, 2);
    grade->addWidget(Label2, 1, 0);
    grade->addWidget(Usuario, 1, 1);
    grade->addWidget(Label3, 2, 0);
    grade->addWidget(Senha, 2, 1);
    clientLayout()->addLayout(grade);

    Query1 = new db::Query(db::kDataBase, this);
    Query1->setSql(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));

    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_VerificaSenha::SpeedButton2Click);
}

void TF_VerificaSenha::showEvent(QShowEvent* event) {
    forms::TFilter5::showEvent(event);
    // Not when the window system shows it again after a restore: the names typed stay.
    if (!event->spontaneous())
        FormShow();
}

void TF_VerificaSenha::FormShow() {
    Usuario->setText(module::UsuarioAtual());
    Conectou = false;
    Senha->setFocus();
}

void TF_VerificaSenha::UsuarioExit() {
    Usuario->setText(NomeUsuario(Usuario->text()));
}

bool TF_VerificaSenha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Usuario && event->type() == QEvent::FocusOut)
        UsuarioExit();
    return forms::TFilter5::eventFilter(watched, event);
}

bool TF_VerificaSenha::FormKeyPress(QKeyEvent* event) {
    QWidget* foco = focusWidget();
    const bool enter = forms::isEnterKey(event);
    const bool esc = event->key() == Qt::Key_Escape;
    if (foco == Usuario && enter) {
        UsuarioExit();
        Senha->setFocus();
        return true;
    }
    // Esc in either box confirms as Enter in the password does; only the Cancel button cancels.
    if ((foco == Senha && enter) || ((foco == Usuario || foco == Senha) && esc)) {
        SpeedButton2Click();
        return true;
    }
    return forms::TFilter5::FormKeyPress(event);
}

void TF_VerificaSenha::SpeedButton2Click() {
    commitActiveControl();
    UsuarioExit();  // the name is checked, and reported to the caller, as the suite writes it
    try {
        // The shared connection must answer before a second check is worth trying.
        Query1->close();
        Query1->open();
        Query1->close();
        Conectou = SenhaConfere(Usuario->text(), Senha->text());
    } catch (...) {
        Conectou = false;
    }
    Senha->clear();  // the password goes no further than the check
    if (Conectou) {
        done(Accepted);
        return;
    }
    seam::message(QStringLiteral("Erro"), QStringLiteral("Senha e usuário não combinam !"),
                  seam::Icon::Error);
    Senha->setFocus();
}

bool VerificacaoSenhaDialogo::Verifica() {
    TF_VerificaSenha dialogo(pai_);
    dialogo.ShowModal();
    return dialogo.Conectou;
}

}  // namespace norix::login
