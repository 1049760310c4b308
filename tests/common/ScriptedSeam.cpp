#include "ScriptedSeam.h"

#include "TestSupport.h"

#include <QApplication>

namespace norix::test {

ScriptedSeam::ScriptedSeam() {
    seam::install(this);
    // The offscreen platform says so whenever a window with size limits is shown.
    norix::test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
}

ScriptedSeam::~ScriptedSeam() {
    seam::install(nullptr);
    verify();
}

ScriptedSeam& ScriptedSeam::expectMessage(const QString& text, seam::Button answer) {
    expected_.push_back({Expectation::Message, text, answer, {}, nullptr});
    return *this;
}

ScriptedSeam& ScriptedSeam::expectMessageContaining(const QString& fragment, seam::Button answer) {
    expected_.push_back({Expectation::MessageFragment, fragment, answer, {}, nullptr});
    return *this;
}

ScriptedSeam& ScriptedSeam::queueDialog(const char* className, DialogAnswer answer, const QMetaObject* meta) {
    expected_.push_back(
        {Expectation::Dialog, QString::fromLatin1(className), seam::Ok, std::move(answer), meta});
    return *this;
}

void ScriptedSeam::verify() {
    for (const Expectation& expectation : expected_)
        ADD_FAILURE() << "expected but never shown: " << describe(expectation).toStdString();
    expected_.clear();
}

QString ScriptedSeam::describe(const Expectation& expectation) {
    switch (expectation.kind) {
        case Expectation::Message:
            return QStringLiteral("message \"%1\"").arg(expectation.text);
        case Expectation::MessageFragment:
            return QStringLiteral("message containing \"%1\"").arg(expectation.text);
        case Expectation::Dialog:
            break;
    }
    return QStringLiteral("dialog %1").arg(expectation.text);
}

bool ScriptedSeam::takeMessage(const QString& text, seam::Button* answer) {
    messages_.append(text);
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected message: \"" << text.toStdString() << '"';
        return false;
    }
    const Expectation& next = expected_.front();
    const bool matches = (next.kind == Expectation::Message && next.text == text) ||
                         (next.kind == Expectation::MessageFragment && text.contains(next.text));
    if (!matches) {
        ADD_FAILURE() << "unexpected message: \"" << text.toStdString() << "\"; expected "
                      << describe(next).toStdString();
        return false;
    }
    *answer = next.answer;
    expected_.pop_front();
    return true;
}

seam::Button ScriptedSeam::showMessage(const seam::Message& message) {
    seam::Button answer = seam::Ok;
    if (takeMessage(message.text, &answer))
        return answer;
    return message.buttons.contains(seam::Cancel) ? seam::Cancel
           : message.buttons.contains(seam::No)   ? seam::No
                                                  : message.defaultButton;
}

int ScriptedSeam::execDialog(QDialog& dialog) {
    const QMetaObject* meta = dialog.metaObject();
    dialogs_.append(QString::fromLatin1(meta->className()));
    const QVariant messageText = dialog.property(seam::messageTextProperty);
    const bool dialogExpected = !expected_.empty() && expected_.front().kind == Expectation::Dialog &&
                                meta->inherits(expected_.front().dialogClass);
    if (!dialogExpected && !messageText.isValid()) {
        ADD_FAILURE() << "unexpected dialog " << meta->className()
                      << (expected_.empty() ? std::string()
                                            : "; expected " + describe(expected_.front()).toStdString());
        return QDialog::Rejected;
    }

    // As exec() does: a fresh result, the window shown (its show handlers run) and active.
    dialog.setResult(0);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    int result = QDialog::Rejected;
    if (dialogExpected) {
        DialogAnswer answer = std::move(expected_.front().dialogAnswer);
        expected_.pop_front();
        result = answer(dialog);
    } else {
        seam::Button button = seam::Ok;
        if (!takeMessage(messageText.toString(), &button))
            button = seam::Cancel;
        QMetaObject::invokeMethod(&dialog, "answer", Qt::DirectConnection, Q_RETURN_ARG(int, result),
                                  Q_ARG(int, int(button)));
        if (result == -1) {
            ADD_FAILURE() << "the message \"" << messageText.toString().toStdString()
                          << "\" does not offer button " << int(button);
            result = QDialog::Rejected;
        }
    }
    if (dialog.isVisible())
        dialog.hide();
    return result;
}

void ScriptedSeam::playSound(const QString& file) {
    sounds_.append(file);
}

void ScriptedSeam::beep() {
    ++beeps_;
}

void ScriptedSeam::sleep(int milliseconds, bool) {
    sleeps_.append(milliseconds);
}

}  // namespace norix::test
