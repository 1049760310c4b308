#pragma once

#include <gtest/gtest.h>

#include "seam/ProductionSeam.h"

#include <QMetaObject>
#include <QObject>

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

namespace norix::test {

// The operator and the clock of a test: answers the messages, questions and modal dialogs a test
// expects, in order, and fails the test on anything it did not expect. Sounds are recorded, never
// played. Time is virtual: it stands still until a wait or `advance` moves it, and timers fire
// when it passes their time. Create one on the stack; it installs itself and uninstalls itself
// when it goes out of scope, failing the test if an expectation was never met.
//
//     test::ScriptedSeam seam;
//     seam.expectMessage(QStringLiteral("Informe o produto que será produzido."), seam::Ok);
//     seam.expectQuestion(QStringLiteral("Confirma o estorno?"), true);
//     seam.expectDialog<TF_PesquisaGlobal5>([](TF_PesquisaGlobal5& d) {
//         d.Word_Search->setText(QStringLiteral("lombo"));
//         d.B_LocalizaClick();          // runs the real handlers; one row closes the dialog
//         return d.result();            // or return nothing: the dialog's result() is taken
//     });
//     screen.handlerUnderTest();       // shows the message, the question, then the lookup
//     seam.advance(800);               // the confirmation panel's timer fires
//     EXPECT_EQ(seam.beeps(), 1);      // and sounded the error once, without a sound file
//
// Messages: `expectMessage` matches a system message box (`seam::message`) and every module
// dialog that declares itself a message (`seam::messageTextProperty`, e.g. `TF_MensagemPadrao`,
// `TF_ImpressaoEtiquetasMensagem`): the text must be equal (or contain the fragment, with
// `expectMessageContaining`), and `answer` is the button pressed (Ok, Yes, No...).
//
// Questions: `expectQuestion` (yes/no), `expectChoice` (the index picked, -1 to give up) and
// `expectNumber` (the value typed, or none to give up) match the question's text exactly.
//
// Dialogs: `expectDialog<T>(callback)` matches a dialog of class T (or derived). The dialog is
// shown, as exec() would, so its show handlers run; the callback fills fields and clicks buttons
// through the dialog's own members and returns the result code (or returns nothing, and the
// dialog's result() is used). `expectDialog<T>(int)` just returns that code without touching it.
//
// Anything unexpected fails the test (ADD_FAILURE) and is answered as a cancel, so the code under
// test goes on and more failures can show. Workers' messages arrive on the screen thread (the
// seam carries them), so expectations are met in the order the operator would see them.
class ScriptedSeam : public seam::RealTimeSeam, public seam::DialogRunner {
public:
    using DialogAnswer = std::function<int(QDialog&)>;
    // Virtual: waits and timers move the test's clock. Real: they take real time (device tests,
    // where data from a pseudo-terminal or a socket must be able to arrive during a wait).
    // RealWithoutPauses: as Real, but the deliberate pauses (`seam::sleep`) return at once, still
    // recorded (long runs of the weighing cycle).
    enum class Time { Virtual, Real, RealWithoutPauses };

    explicit ScriptedSeam(Time time = Time::Virtual);
    ~ScriptedSeam() override;
    ScriptedSeam(const ScriptedSeam&) = delete;
    ScriptedSeam& operator=(const ScriptedSeam&) = delete;

    // Expectations, met in the order they are queued.
    ScriptedSeam& expectMessage(const QString& text, seam::Button answer = seam::Ok);
    ScriptedSeam& expectMessageContaining(const QString& fragment, seam::Button answer = seam::Ok);
    ScriptedSeam& expectQuestion(const QString& text, bool yes);
    ScriptedSeam& expectChoice(const QString& text, int index);
    ScriptedSeam& expectNumber(const QString& text, std::optional<double> value);

    template <class D, class F>
    requires std::is_invocable_v<F&, D&> ScriptedSeam& expectDialog(F&& callback) {
        return queueDialog(
            [cb = std::forward<F>(callback)](QDialog& d) {
                D* dialog = qobject_cast<D*>(&d);
                if constexpr (std::is_void_v<std::invoke_result_t<F&, D&>>) {
                    cb(*dialog);
                    return dialog->result();
                } else {
                    return int(cb(*dialog));
                }
            },
            &D::staticMetaObject);
    }
    template <class D>
    ScriptedSeam& expectDialog(int result) {
        return queueDialog([result](QDialog&) { return result; }, &D::staticMetaObject);
    }
    // A dialog matched by its class name (or a base's): the windows of a plug-in the test loaded,
    // whose classes are not the test's own.
    ScriptedSeam& expectDialogNamed(const QString& className, DialogAnswer answer);

    // True when every queued expectation has been met.
    bool done() const;
    // Fails the test for each expectation still queued, and forgets them.
    void verify();

    // What happened, in order.
    QStringList messages() const;                // texts of messages and questions shown
    QList<seam::Message> shownMessages() const;  // system message boxes, whole
    QStringList dialogs() const;                 // class names of dialogs run
    QStringList sounds() const;                  // files played
    int beeps() const;
    QList<int> sleeps() const;  // milliseconds of each wait

    // The virtual clock: starts at the machine's time when the seam is made (so it agrees with a
    // database server's clock) and stands still; `advance` moves it, firing the timers that fall
    // due, in time order (in the thread each timer lives in).
    void setNow(const QDateTime& now);
    void advance(int milliseconds);
    int activeTimers() const;

    // seam::Seam
    seam::Button showMessage(const seam::Message& message) override;
    bool askYesNo(const seam::Message& question) override;
    int pickOne(const seam::Choice& choice) override;
    std::optional<double> askNumber(const seam::NumberQuestion& question) override;
    void playSound(const QString& file) override;
    void beep() override;
    QDateTime now() override;
    qint64 monotonicMilliseconds() override;
    void sleep(int milliseconds, bool processEvents) override;
    void arm(seam::Timer& timer, int milliseconds) override;
    void disarm(seam::Timer& timer) override;
    // seam::DialogRunner: the dialogs run where the test links the window side (ScriptedDialogs.cpp,
    // switched on by the test main of screen tests); a core test that meets one fails.
    int execDialog(QDialog& dialog) override;
    static void runDialogs();

private:
    struct Expectation {
        enum Kind { Message, MessageFragment, Question, Choice, Number, Dialog } kind;
        QString text;  // message or question text, or fragment
        int answer = seam::Ok;
        std::optional<double> number;
        DialogAnswer dialogAnswer;
        const QMetaObject* dialogClass = nullptr;
    };
    struct Pending {
        qint64 due;
        int interval;
        quint64 order;
    };

    using DialogDriver = int (*)(ScriptedSeam& seam, QDialog& dialog);
    static inline DialogDriver dialogDriver_ = nullptr;
    int runDialog(QDialog& dialog);

    ScriptedSeam& queue(Expectation expectation);
    ScriptedSeam& queueDialog(DialogAnswer answer, const QMetaObject* meta);
    // The next expectation if it is of `kind` and matches `text`; fails the test otherwise.
    std::optional<Expectation> take(Expectation::Kind kind, const QString& text);
    static QString describe(const Expectation& expectation);
    static bool isA(const QMetaObject* meta, const Expectation& dialog);
    // The earliest armed timer due at or before `until`, taken off the list (re-armed if it repeats).
    seam::Timer* takeDue(qint64 until);

    const Time time_;
    mutable QMutex mutex_;
    std::deque<Expectation> expected_;
    QStringList messages_;
    QList<seam::Message> shownMessages_;
    QStringList dialogs_;
    QStringList sounds_;
    int beeps_ = 0;
    QList<int> sleeps_;
    const QDateTime start_ = QDateTime::currentDateTime();
    qint64 now_ = 0;  // milliseconds since start_
    quint64 armings_ = 0;
    std::map<seam::Timer*, Pending> timers_;
    std::set<seam::Timer*> realTimers_;
};

}  // namespace norix::test
