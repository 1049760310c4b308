#pragma once

#include "C_Filter5.h"
#include "VerificacaoSenha.h"
#include "database/Query.h"

class QLabel;
class QLineEdit;

namespace norix::login {

// Asks a user (the session's own, or a supervisor) to prove who they are again before an action
// runs. On OK the typed name and password are checked against the database; the caller then reads
// `Conectou` and the user name in `Usuario` and checks that user's rights itself.
class TF_VerificaSenha : public forms::TFilter5 {
    Q_OBJECT
public:
    explicit TF_VerificaSenha(QWidget* parent = nullptr);

    void FormShow();
    void UsuarioExit();
    void SpeedButton2Click();  // OK: check the credentials
    bool FormKeyPress(QKeyEvent* event) override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Usuario = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Senha = nullptr;
    db::Query* Query1 = nullptr;
    bool Conectou = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The station's password check: the dialog, shown modally over `pai`.
class VerificacaoSenhaDialogo : public station::VerificacaoSenha {
public:
    explicit VerificacaoSenhaDialogo(QWidget* pai = nullptr) : pai_(pai) {}
    bool Verifica() override;

private:
    QWidget* pai_;
};

}  // namespace norix::login
