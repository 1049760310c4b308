/*
 * Runs a release login: the dialog checks the session user's password, and
 * ConfirmacaoLiberacao::Confirma shows it modally and returns the confirmed user name, or nothing.
 */
#include "U_LoginLiberacaoPesagemDessosa.h"

#include "C_Form5.h"
#include "ConfereUsuario.h"
#include "U_RotinasBanco.h"
#include "errors/UnexpectedErrors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace norix::login {

TF_LoginLiberacaoPesagemDesossa::TF_LoginLiberacaoPesagemDesossa(QWidget* parent) : forms::TCF_Login(parent) {
    setObjectName(QStringLiteral("F_LoginLiberacaoPesagemDesossa"));
    setWindowTitle(QStringLiteral("Login para Liberação"));
    // The base handlers are disconnected so the buttons run only this dialog's Ok and Cancel.
    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    disconnect(SpeedButton1, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this,
            errors::guard(this, &TF_LoginLiberacaoPesagemDesossa::B_OkClick));
    connect(SpeedButton1, &QPushButton::clicked, this,
            errors::guard(this, &TF_LoginLiberacaoPesagemDesossa::B_CancelClick));
}

void TF_LoginLiberacaoPesagemDesossa::showEvent(QShowEvent* event) {
    forms::TCF_Login::showEvent(event);
    FormActivate();
}

void TF_LoginLiberacaoPesagemDesossa::FormActivate() {
    Edit1->setText(module::UsuarioAtual());
    Edit2->setFocus();
}

void TF_LoginLiberacaoPesagemDesossa::B_OkClick() {
    commitActiveControl();
    const bool confere = SenhaConfere(Edit1->text(), Edit2->text());
    Edit2->clear();  // the password goes no further than the check
    // Reset before the check, so a wrong password always reports failure even after an earlier
    // success.
    Conected = false;
    if (confere) {
        // Username is the name NomeUsuario gives for the typed login, and the user code is looked
        // up from that name.
        Username = NomeUsuario(Edit1->text());
        UserCode = CodigoUsuario(Username).toLongLong();
        Conected = true;  // only once the caller has everything it reads
    }
    done(Conected ? Accepted : Rejected);
}

void TF_LoginLiberacaoPesagemDesossa::B_CancelClick() {
    commitActiveControl();
    Conected = false;
    done(Rejected);
}

std::optional<QString> ConfirmacaoLiberacao::Confirma() {
    TF_LoginLiberacaoPesagemDesossa dialogo(parent_);
    dialogo.ShowModal();
    // A wrong password and Cancel both leave Conected false, so both give nothing.
    if (!dialogo.Conected)
        return std::nullopt;
    return dialogo.Username;
}

}  // namespace norix::login
