/*
 * Stands in for the seam during tests: messages, questions, choices, number prompts, dialogs,
 * sounds, beeps, sleeps and timers come here instead of to the screen and the clock. Tests queue
 * expectations in order. Each prompt takes the front expectation and returns its scripted answer,
 * and a mismatch adds a test failure and falls back to a refusing answer. mutex_ guards the
 * recorded lists, the queue and the clock. With Virtual time, now_ counts milliseconds from
 * start_, and timers fire only when sleep or advance moves the clock forward; the other modes hand
 * time and timers to RealTimeSeam. The destructor uninstalls the seam, detaches the timers and
 * reports expectations that were never used.
 */
#include "ScriptedSeam.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

namespace norix::test {

ScriptedSeam::ScriptedSeam(Time time) : time_(time) {
    seam::install(this);
    // The offscreen platform says so whenever a window with size limits is shown.
    norix::test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
}

ScriptedSeam::~ScriptedSeam() {
    // The seam is uninstalled first, so that no new call reaches this object while it is being
    // torn down.
    seam::install(nullptr);
    QMutexLocker lock(&mutex_);
    for (seam::Timer* timer : realTimers_) {
        RealTimeSeam::disarm(*timer);
        timer->forget();
    }
    for (const auto& [timer, pending] : timers_)
        timer->forget();
    // The lock is released first because verify takes mutex_ itself.
    lock.unlock();
    verify();
}

ScriptedSeam& ScriptedSeam::queue(Expectation expectation) {
    QMutexLocker lock(&mutex_);
    expected_.push_back(std::move(expectation));
    return *this;
}

ScriptedSeam& ScriptedSeam::expectMessage(const QString& text, seam::Button answer) {
    return queue({Expectation::Message, text, answer, {}, {}, nullptr});
}

ScriptedSeam& ScriptedSeam::expectMessageContaining(const QString& fragment, seam::Button answer) {
    return queue({Expectation::MessageFragment, fragment, answer, {}, {}, nullptr});
}

ScriptedSeam& ScriptedSeam::expectQuestion(const QString& text, bool yes) {
    // A yes/no answer is stored as the Yes or No button, which askYesNo compares with Yes.
    return queue({Expectation::Question, text, yes ? seam::Yes : seam::No, {}, {}, nullptr});
}

ScriptedSeam& ScriptedSeam::expectChoice(const QString& text, int index) {
    return queue({Expectation::Choice, text, index, {}, {}, nullptr});
}

ScriptedSeam& ScriptedSeam::expectNumber(const QString& text, std::optional<double> value) {
    return queue({Expectation::Number, text, 0, value, {}, nullptr});
}

ScriptedSeam& ScriptedSeam::queueDialog(DialogAnswer answer, const QMetaObject* meta) {
    // A dialog queued with a meta-object matches that class or any subclass of it.
    return queue(
        {Expectation::Dialog, QString::fromLatin1(meta->className()), 0, {}, std::move(answer), meta});
}

ScriptedSeam& ScriptedSeam::expectDialogNamed(const QString& className, DialogAnswer answer) {
    return queue({Expectation::Dialog, className, 0, {}, std::move(answer), nullptr});
}

bool ScriptedSeam::done() const {
    QMutexLocker lock(&mutex_);
    return expected_.empty();
}

void ScriptedSeam::verify() {
    QMutexLocker lock(&mutex_);
    for (const Expectation& expectation : expected_)
        ADD_FAILURE() << "expected but never shown: " << describe(expectation).toStdString();
    // The queue is cleared, so expectations reported here are not reported a second time.
    expected_.clear();
}

QStringList ScriptedSeam::messages() const {
    QMutexLocker lock(&mutex_);
    return messages_;
}

QList<seam::Message> ScriptedSeam::shownMessages() const {
    QMutexLocker lock(&mutex_);
    return shownMessages_;
}

QStringList ScriptedSeam::dialogs() const {
    QMutexLocker lock(&mutex_);
    return dialogs_;
}

QStringList ScriptedSeam::sounds() const {
    QMutexLocker lock(&mutex_);
    return sounds_;
}

int ScriptedSeam::beeps() const {
    QMutexLocker lock(&mutex_);
    return beeps_;
}

QList<int> ScriptedSeam::sleeps() const {
    QMutexLocker lock(&mutex_);
    return sleeps_;
}

bool ScriptedSeam::isA(const QMetaObject* meta, const Expectation& dialog) {
    // When matching by name, a class matches if its own name or any base class name equals the
    // text.
    if (dialog.dialogClass)
        return meta->inherits(dialog.dialogClass);
    for (; meta; meta = meta->superClass())
        if (QLatin1String(meta->className()) == dialog.text)
            return true;
    return false;
}

QString ScriptedSeam::describe(const Expectation& expectation) {
    switch (expectation.kind) {
        case Expectation::Message:
            return QStringLiteral("message \"%1\"").arg(expectation.text);
        case Expectation::MessageFragment:
            return QStringLiteral("message containing \"%1\"").arg(expectation.text);
        case Expectation::Question:
            return QStringLiteral("yes/no question \"%1\"").arg(expectation.text);
        case Expectation::Choice:
            return QStringLiteral("choice \"%1\"").arg(expectation.text);
        case Expectation::Number:
            return QStringLiteral("number question \"%1\"").arg(expectation.text);
        case Expectation::Dialog:
            break;
    }
    return QStringLiteral("dialog %1").arg(expectation.text);
}

std::optional<ScriptedSeam::Expectation> ScriptedSeam::take(Expectation::Kind kind, const QString& text) {
    QMutexLocker lock(&mutex_);
    // Every message text is recorded, even one that matches nothing.
    messages_.append(text);
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected message: \"" << text.toStdString() << '"';
        return std::nullopt;
    }
    const Expectation& next = expected_.front();
    // Only the front expectation is considered. A message matches an exact Message or a contained
    // fragment, so expectMessageContaining("saldo") accepts "Sem saldo"; other kinds need the same
    // kind and the exact text.
    const bool matches = kind == Expectation::Message
                             ? (next.kind == Expectation::Message && next.text == text) ||
                                   (next.kind == Expectation::MessageFragment && text.contains(next.text))
                             : next.kind == kind && next.text == text;
    if (!matches) {
        ADD_FAILURE() << "unexpected message: \"" << text.toStdString() << "\"; expected "
                      << describe(next).toStdString();
        return std::nullopt;
    }
    Expectation taken = std::move(expected_.front());
    expected_.pop_front();
    return taken;
}

seam::Button ScriptedSeam::showMessage(const seam::Message& message) {
    {
        QMutexLocker lock(&mutex_);
        shownMessages_.append(message);
    }
    if (const auto expectation = take(Expectation::Message, message.text))
        return seam::Button(expectation->answer);
    // With no scripted answer, Cancel is returned if offered, otherwise No, otherwise the default
    // button.
    return message.buttons.contains(seam::Cancel) ? seam::Cancel
           : message.buttons.contains(seam::No)   ? seam::No
                                                  : message.defaultButton;
}

bool ScriptedSeam::askYesNo(const seam::Message& question) {
    const auto expectation = take(Expectation::Question, question.text);
    // An unmatched question is answered no.
    return expectation && expectation->answer == seam::Yes;
}

int ScriptedSeam::pickOne(const seam::Choice& choice) {
    const auto expectation = take(Expectation::Choice, choice.text);
    if (!expectation)
        return -1;
    // A scripted index beyond the list of items fails the test and gives -1, as if nothing had
    // been picked.
    if (expectation->answer >= choice.items.size()) {
        ADD_FAILURE() << "the choice \"" << choice.text.toStdString() << "\" has no item "
                      << expectation->answer;
        return -1;
    }
    return expectation->answer;
}

std::optional<double> ScriptedSeam::askNumber(const seam::NumberQuestion& question) {
    const auto expectation = take(Expectation::Number, question.text);
    return expectation ? expectation->number : std::nullopt;
}

int ScriptedSeam::execDialog(QDialog& dialog) {
    // dialogDriver_ is set only by runDialogs, in tests that link the window side.
    if (!dialogDriver_) {
        ADD_FAILURE() << "a dialog in a test that links no widgets";
        return 0;
    }
    return dialogDriver_(*this, dialog);
}

void ScriptedSeam::playSound(const QString& file) {
    QMutexLocker lock(&mutex_);
    sounds_.append(file);
}

void ScriptedSeam::beep() {
    QMutexLocker lock(&mutex_);
    ++beeps_;
}

QDateTime ScriptedSeam::now() {
    if (time_ != Time::Virtual)
        return RealTimeSeam::now();
    QMutexLocker lock(&mutex_);
    return start_.addMSecs(now_);
}

qint64 ScriptedSeam::monotonicMilliseconds() {
    if (time_ != Time::Virtual)
        return RealTimeSeam::monotonicMilliseconds();
    QMutexLocker lock(&mutex_);
    return now_;
}

void ScriptedSeam::setNow(const QDateTime& now) {
    QMutexLocker lock(&mutex_);
    // The time is stored as an offset from start_, and no timer fires here; only advance fires
    // them.
    now_ = start_.msecsTo(now);
}

void ScriptedSeam::sleep(int milliseconds, bool processEvents) {
    {
        QMutexLocker lock(&mutex_);
        // Every sleep is recorded, whatever the time mode.
        sleeps_.append(milliseconds);
    }
    if (time_ == Time::Real) {
        RealTimeSeam::sleep(milliseconds, processEvents);
        return;
    }
    if (time_ == Time::RealWithoutPauses) {
        if (processEvents)
            QCoreApplication::processEvents();
        return;
    }
    // In virtual time, pending events run first and then the clock moves forward, firing the
    // timers that fall due.
    if (processEvents)
        QCoreApplication::processEvents();
    advance(milliseconds);
}

seam::Timer* ScriptedSeam::takeDue(qint64 until) {
    QMutexLocker lock(&mutex_);
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        const Pending& p = it->second;
        // The earliest due timer wins, and among equal due times the one armed first wins, by
        // armings_.
        if (p.due <= until && (due == timers_.end() || p.due < due->second.due ||
                               (p.due == due->second.due && p.order < due->second.order)))
            due = it;
    }
    if (due == timers_.end())
        return nullptr;
    seam::Timer* timer = due->first;
    // The clock moves to the timer's due time before it fires, so a handler reading now() sees
    // that time.
    now_ = std::max(now_, due->second.due);
    if (timer->isSingleShot())
        timers_.erase(due);
    else
        due->second = {now_ + std::max(1, due->second.interval), due->second.interval, ++armings_};
    return timer;
}

void ScriptedSeam::advance(int milliseconds) {
    qint64 until = 0;
    {
        QMutexLocker lock(&mutex_);
        until = now_ + std::max(0, milliseconds);
    }
    // The lock is released between picks, so handlers can arm or disarm timers. A timer living in
    // another thread fires there, and this call blocks until that handler returns.
    while (seam::Timer* timer = takeDue(until)) {
        if (timer->thread() == QThread::currentThread())
            timer->fire();
        else
            QMetaObject::invokeMethod(timer, &seam::Timer::fire, Qt::BlockingQueuedConnection);
    }
    QMutexLocker lock(&mutex_);
    // The clock ends at the target time even when no timer was due, and a negative step counts as
    // 0.
    now_ = std::max(now_, until);
}

int ScriptedSeam::activeTimers() const {
    QMutexLocker lock(&mutex_);
    return int(timers_.size() + realTimers_.size());
}

void ScriptedSeam::arm(seam::Timer& timer, int milliseconds) {
    QMutexLocker lock(&mutex_);
    if (time_ != Time::Virtual) {
        realTimers_.insert(&timer);
        RealTimeSeam::arm(timer, milliseconds);
        return;
    }
    // Arming again replaces the timer's entry. A negative delay makes it due at once.
    timers_[&timer] = {now_ + std::max(0, milliseconds), milliseconds, ++armings_};
}

void ScriptedSeam::disarm(seam::Timer& timer) {
    QMutexLocker lock(&mutex_);
    // The timer is removed from both maps, whichever one holds it.
    if (realTimers_.erase(&timer))
        RealTimeSeam::disarm(timer);
    timers_.erase(&timer);
}

}  // namespace norix::test
