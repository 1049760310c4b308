#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QMenu;

namespace norix::module {

// The application error dialog: every error that no handler catches ends here. It asks the
// database for the operator's message, shows it, and keeps the raw text for support staff.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The module's handler of unexpected errors.
    void Translate(const QString& mensagem);
    // An error of the on-line accounting (its text holds "CTB_ONLINE"): the inconsistencies the
    // server recorded, in their own window, instead of this dialog.
    void MostraInconsistenciasContabeis();
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    QString sMensagemTecnica;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;
};

}  // namespace norix::module
