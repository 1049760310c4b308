/*
 * Picks the seam in use and sends every operator call through it. `current` prefers the installed
 * seam, then the default, then one process-wide RealTimeSeam. The shortcuts carry operator calls
 * to the application's thread with a blocking queued call, while `now` and `sleep` stay on the
 * calling thread. `Timer` remembers the seam that armed it, so a change of seam stops it there
 * before arming it on the new one. RealTimeSeam backs each Timer with a QTimer that is made on
 * first arming and kept in the timer's engine.
 */
#include "Seam.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <ctime>

namespace norix::seam {

namespace {

// Atomic, because any thread may call `current` while another installs a seam.
std::atomic<Seam*> installed{nullptr};
std::atomic<Seam*> fallback{nullptr};

// Runs `call` on the screen thread (the application's) and returns its result; the calling worker
// waits, the screen thread does not. Without an application, or on the screen thread, it runs here.
template <typename F>
auto onScreenThread(F call) -> decltype(call()) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return call();
    // The result is default-constructed so the lambda can assign it. This is why `playSound` and
    // `beep` wrap their calls to return 0.
    decltype(call()) result{};
    QMetaObject::invokeMethod(
        app, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

Seam& current() {
    if (Seam* seam = installed.load())
        return *seam;
    if (Seam* seam = fallback.load())
        return *seam;
    static RealTimeSeam realTime;
    return realTime;
}

void install(Seam* seam) {
    installed = seam;
}

void setDefault(Seam* seam) {
    fallback = seam;
}

qint64 Seam::monotonicMilliseconds() {
    // The machine's monotonic clock (since boot): never 0, which callers use for "not reached".
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

// RealTimeSeam

Button RealTimeSeam::showMessage(const Message& message) {
    qWarning("%s: %s", qPrintable(message.caption), qPrintable(message.text));
    // With nobody to answer, `Cancel` is returned if offered, else `No`, else the default. For
    // example, {Yes, No} with default Yes gives No.
    return message.buttons.contains(Cancel) ? Cancel
           : message.buttons.contains(No)   ? No
                                            : message.defaultButton;
}

bool RealTimeSeam::askYesNo(const Message& question) {
    qWarning("%s: %s (no one to answer: no)", qPrintable(question.caption), qPrintable(question.text));
    return false;
}

int RealTimeSeam::pickOne(const Choice& choice) {
    qWarning("%s: %s (no one to answer)", qPrintable(choice.caption), qPrintable(choice.text));
    return -1;
}

std::optional<double> RealTimeSeam::askNumber(const NumberQuestion& question) {
    qWarning("%s: %s (no one to answer)", qPrintable(question.caption), qPrintable(question.text));
    return std::nullopt;
}

void RealTimeSeam::playSound(const QString&) {}

QDateTime RealTimeSeam::now() {
    return QDateTime::currentDateTime();
}

void RealTimeSeam::sleep(int milliseconds, bool processEvents) {
    if (!processEvents) {
        // A negative wait becomes no wait.
        QThread::msleep(ulong(std::max(0, milliseconds)));
        return;
    }
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Sleeps at most 10 ms between rounds of events, and never past the deadline.
        QThread::msleep(ulong(std::min<qint64>(10, std::max<qint64>(0, deadline.remainingTime()))));
    }
}

void RealTimeSeam::arm(Timer& timer, int milliseconds) {
    auto& engine = timer.engine();
    // The QTimer is made on first arming, in the arming thread. It is owned by the Timer's engine,
    // so it goes with the Timer.
    if (!engine) {
        auto* qtimer = new QTimer;
        QObject::connect(qtimer, &QTimer::timeout, &timer, &Timer::fire);
        engine.reset(qtimer);
    }
    auto* qtimer = static_cast<QTimer*>(engine.get());
    // Copied at every arming, so a change of single-shot since the last start takes effect.
    qtimer->setSingleShot(timer.isSingleShot());
    qtimer->start(milliseconds);
}

void RealTimeSeam::disarm(Timer& timer) {
    if (auto* qtimer = static_cast<QTimer*>(timer.engine().get()))
        qtimer->stop();
}

// Timer

Timer::Timer(QObject* parent) : QObject(parent) {}

Timer::~Timer() {
    stop();
}

void Timer::start() {
    Seam& seam = current();
    // A timer armed by a seam that has since been replaced is disarmed there first, so two seams
    // never both fire it.
    if (armedBy_ && armedBy_ != &seam)
        stop();
    armedBy_ = &seam;
    seam.arm(*this, interval_);
}

void Timer::start(int milliseconds) {
    interval_ = milliseconds;
    start();
}

void Timer::stop() {
    if (Seam* seam = armedBy_) {
        // Cleared before disarming, so `isActive` is already false while the seam disarms.
        armedBy_ = nullptr;
        seam->disarm(*this);
    }
}

void Timer::fire() {
    // Stopping before emitting lets a `timeout` handler restart a single-shot timer and keep it
    // armed.
    if (singleShot_)
        stop();
    emit timeout();
}

void Timer::singleShot(int milliseconds, QObject* context, std::function<void()> action) {
    // A child of `context`: it goes with it, and never fires for a context that is gone.
    auto* timer = new Timer(context);
    timer->setSingleShot(true);
    // The timer itself is the connection's context, so the action goes with it. The timer deletes
    // itself after running the action once.
    QObject::connect(timer, &Timer::timeout, timer, [timer, action = std::move(action)] {
        action();
        timer->deleteLater();
    });
    timer->start(milliseconds);
}

// Shortcuts

Button message(const Message& message) {
    return onScreenThread([&] { return current().showMessage(message); });
}

bool askYesNo(const QString& caption, const QString& text, bool defaultYes) {
    const Message question{caption, text, Icon::Question, {Yes, No}, defaultYes ? Yes : No};
    return onScreenThread([&] { return current().askYesNo(question); });
}

int pickOne(const QString& caption, const QString& text, const QStringList& items, int currentItem) {
    const Choice choice{caption, text, items, currentItem};
    return onScreenThread([&] { return current().pickOne(choice); });
}

std::optional<double> askNumber(const NumberQuestion& question) {
    return onScreenThread([&] { return current().askNumber(question); });
}

void playSound(const QString& file) {
    onScreenThread([&] {
        current().playSound(file);
        return 0;
    });
}

void beep() {
    onScreenThread([&] {
        current().beep();
        return 0;
    });
}

QDateTime now() {
    // The clock and waits run on the calling thread: they are not carried to the screen thread.
    return current().now();
}

qint64 monotonicMilliseconds() {
    return current().monotonicMilliseconds();
}

void pinLocalTimeZone() {
    // An existing TZ, whatever it names, is left as it is.
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // `tzset` re-reads TZ now, so later local time conversions use the zone read from that file.
    qputenv("TZ", ":/etc/localtime");
    ::tzset();
}

void sleep(int milliseconds, bool processEvents) {
    current().sleep(milliseconds, processEvents);
}

}  // namespace norix::seam
