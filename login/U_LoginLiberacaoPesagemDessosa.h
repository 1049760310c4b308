#pragma once

#include "C_Login.h"
#include "ConfirmacaoUsuario.h"

namespace norix::login {

// A supervisor releases a change of lot: the dialog checks the typed credentials and closes
// without a word either way; the caller reads `Conected`, `Username` and `UserCode` and reports.
class TF_LoginLiberacaoPesagemDesossa : public forms::TCF_Login {
    Q_OBJECT
public:
    explicit TF_LoginLiberacaoPesagemDesossa(QWidget* parent = nullptr);

    void FormActivate();
    void B_OkClick() override;
    void B_CancelClick() override;

    bool Conected = false;
    QString Username;
    qint64 UserCode = 0;

protected:
    void showEvent(QShowEvent* event) override;
};

// The station's release login: this dialog, shown modally over `parent`; the user it checked.
class ConfirmacaoLiberacao : public station::ConfirmacaoUsuario {
public:
    explicit ConfirmacaoLiberacao(QWidget* parent) : parent_(parent) {}
    std::optional<QString> Confirma() override;

private:
    QWidget* parent_;
};

}  // namespace norix::login
