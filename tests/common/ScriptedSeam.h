#pragma once

#include <gtest/gtest.h>

#include "seam/Seam.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <type_traits>

namespace norix::test {

// The operator of a test: answers the messages and modal dialogs a test expects, in order, and
// fails the test on anything it did not expect. Sounds and waits are recorded, never played or
// spent. Create one on the stack; it installs itself and uninstalls itself when it goes out of
// scope, failing the test if an expectation was never met.
//
//     test::ScriptedSeam seam;
//     seam.expectMessage(QStringLiteral("Informe o produto que será produzido."), seam::Ok);
//     seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
//         d.Word_Search->setText(QStringLiteral("lombo"));
//         d.B_LocalizaClick();          // runs the real handlers; one row closes the dialog
//         return d.result();            // or return nothing: the dialog's result() is taken
//     });
//     screen.handlerUnderTest();       // shows the message, then the lookup
//     EXPECT_EQ(seam.beeps(), 1);      // and sounded the error once, without a sound file
//
// Messages: `expectMessage` matches a system message box (`seam::message`) and every module
// dialog that declares itself a message (`seam::messageTextProperty`, e.g. `TF_MensagemPadrao`,
// `TF_ImpressaoEtiquetasMensagem`): the text must be equal (or contain the fragment, with
// `expectMessageContaining`), and `answer` is the button pressed (Ok, Yes, No...).
//
// Dialogs: `expectDialog<T>(callback)` matches a dialog of class T (or derived). The dialog is
// shown, as exec() would, so its show handlers run; the callback fills fields and clicks buttons
// through the dialog's own members and returns the result code (or returns nothing, and the
// dialog's result() is used). `expectDialog<T>(int)` just returns that code without touching it.
//
// Anything unexpected fails the test (ADD_FAILURE) and is answered as a cancel, so the code under
// test goes on and more failures can show.
class ScriptedSeam : public seam::Seam {
public:
    using DialogAnswer = std::function<int(QDialog&)>;

    ScriptedSeam();
    ~ScriptedSeam() override;
    ScriptedSeam(const ScriptedSeam&) = delete;
    ScriptedSeam& operator=(const ScriptedSeam&) = delete;

    // Expectations, met in the order they are queued.
    ScriptedSeam& expectMessage(const QString& text, seam::Button answer = seam::Ok);
    ScriptedSeam& expectMessageContaining(const QString& fragment, seam::Button answer = seam::Ok);

    template <class D, class F>
    ScriptedSeam& expectDialog(F&& callback) {
        return queueDialog(
            D::staticMetaObject.className(),
            [cb = std::forward<F>(callback)](QDialog& d) {
                D* dialog = qobject_cast<D*>(&d);
                if constexpr (std::is_void_v<std::invoke_result_t<F&, D&>>) {
                    cb(*dialog);
                    return d.result();
                } else {
                    return int(cb(*dialog));
                }
            },
            &D::staticMetaObject);
    }
    template <class D>
    ScriptedSeam& expectDialog(int result) {
        return queueDialog(
            D::staticMetaObject.className(), [result](QDialog&) { return result; }, &D::staticMetaObject);
    }

    // True when every queued expectation has been met.
    bool done() const { return expected_.empty(); }
    // Fails the test for each expectation still queued, and forgets them.
    void verify();

    // What happened, in order.
    const QStringList& messages() const { return messages_; }  // texts of messages shown
    const QStringList& dialogs() const { return dialogs_; }    // class names of dialogs run
    const QStringList& sounds() const { return sounds_; }      // files played
    int beeps() const { return beeps_; }
    const QList<int>& sleeps() const { return sleeps_; }  // milliseconds of each wait

    // seam::Seam
    seam::Button showMessage(const seam::Message& message) override;
    int execDialog(QDialog& dialog) override;
    void playSound(const QString& file) override;
    void beep() override;
    void sleep(int milliseconds, bool processEvents) override;

private:
    struct Expectation {
        enum Kind { Message, MessageFragment, Dialog } kind;
        QString text;  // message text or fragment; dialog class name
        seam::Button answer = seam::Ok;
        DialogAnswer dialogAnswer;
        const QMetaObject* dialogClass = nullptr;
    };

    ScriptedSeam& queueDialog(const char* className, DialogAnswer answer, const QMetaObject* meta);
    // The next expectation if it is a message matching `text`; fails the test otherwise.
    bool takeMessage(const QString& text, seam::Button* answer);
    static QString describe(const Expectation& expectation);

    std::deque<Expectation> expected_;
    QStringList messages_;
    QStringList dialogs_;
    QStringList sounds_;
    int beeps_ = 0;
    QList<int> sleeps_;
};

}  // namespace norix::test
