// The window side of the scripted seam: running the module's dialogs as exec() would. Linked by
// tests of screens only; core tests run no dialog.
#include "ScriptedSeam.h"

#include <QApplication>
#include <QDialog>
#include <QMutexLocker>

namespace norix::test {

void ScriptedSeam::runDialogs() {
    dialogDriver_ = [](ScriptedSeam& seam, QDialog& dialog) { return seam.runDialog(dialog); };
}

int ScriptedSeam::runDialog(QDialog& dialog) {
    const QMetaObject* meta = dialog.metaObject();
    const QVariant messageText = dialog.property(seam::messageTextProperty);
    std::optional<Expectation> expectedDialog;
    {
        QMutexLocker lock(&mutex_);
        dialogs_.append(QString::fromLatin1(meta->className()));
        if (!expected_.empty() && expected_.front().kind == Expectation::Dialog &&
            isA(meta, expected_.front())) {
            expectedDialog = std::move(expected_.front());
            expected_.pop_front();
        } else if (!messageText.isValid()) {
            ADD_FAILURE() << "unexpected dialog " << meta->className()
                          << (expected_.empty() ? std::string()
                                                : "; expected " + describe(expected_.front()).toStdString());
            return QDialog::Rejected;
        }
    }

    // As exec() does: a fresh result, the window shown (its show handlers run) and active.
    dialog.setResult(0);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    int result = QDialog::Rejected;
    if (expectedDialog) {
        result = expectedDialog->dialogAnswer(dialog);
    } else {
        const auto expectation = take(Expectation::Message, messageText.toString());
        const int button = expectation ? expectation->answer : int(seam::Cancel);
        QMetaObject::invokeMethod(&dialog, "answer", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(int, button));
        if (result == -1) {
            ADD_FAILURE() << "the message \"" << messageText.toString().toStdString()
                          << "\" does not offer button " << button;
            result = QDialog::Rejected;
        }
    }
    if (dialog.isVisible())
        dialog.hide();
    return result;
}

}  // namespace norix::test
