#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The one place where the station meets the operator and real time: every message box, every
// modal question, the error sound, the clock, the waits and the timers go through the current
// seam. Production shows real windows and spends real time; tests install a scripted seam that
// answers and moves a virtual clock. This header needs Qt Core only, so code without widgets can
// ask the operator; running a modal dialog is the window side's business (ProductionSeam.h).
//
// Any thread may ask: a message or question from a worker thread is carried to the screen thread
// and the worker waits there for the answer, while the screen thread keeps running its events.
namespace norix::seam {

// A modal dialog that is a message to the operator (the module's own message windows) carries its
// text in this dynamic property and offers `Q_INVOKABLE int answer(int button)`, which presses the
// button (a `Button` value) as the operator would and returns the dialog's result code, or -1 when
// the dialog does not offer that button. Scripted seams treat such a dialog as a message.
inline constexpr char messageTextProperty[] = "norixMessageText";

enum class Icon { None, Information, Warning, Error, Question };

// Standard buttons of a system message box; a message returns the one pressed.
enum Button : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    QString caption;
    QString text;
    Icon icon = Icon::None;
    QList<Button> buttons{Ok};
    Button defaultButton = Ok;
};

// Pick one of a list: the answer is the index of the item chosen, or -1 when the operator gives up.
struct Choice {
    QString caption;
    QString text;
    QStringList items;
    int current = 0;
};

// Type a number within bounds: no value when the operator gives up.
struct NumberQuestion {
    QString caption;
    QString text;
    double value = 0;
    double minimum = 0;
    double maximum = 1e9;
    int decimals = 0;
};

class Timer;

class Seam {
public:
    virtual ~Seam() = default;

    // The operator. Called on the screen thread (the shortcuts below carry worker calls there).
    // A system message box; returns the button pressed.
    virtual Button showMessage(const Message& message) = 0;
    // A yes/no question; true for yes.
    virtual bool askYesNo(const Message& question) = 0;
    virtual int pickOne(const Choice& choice) = 0;
    virtual std::optional<double> askNumber(const NumberQuestion& question) = 0;
    // Plays a sound file; an empty or missing file sounds the system beep. Never throws.
    virtual void playSound(const QString& file) = 0;
    // The system's default beep. Never throws.
    virtual void beep() { playSound(QString()); }

    // Time.
    virtual QDateTime now() = 0;
    // A clock that only moves forward (elapsed time, unaffected by changes of the wall clock).
    virtual qint64 monotonicMilliseconds();
    // A wait the station's logic names (confirmation panel, device waits): may process events.
    virtual void sleep(int milliseconds, bool processEvents) = 0;
    // Arms `timer` to fire once `milliseconds` from now (again and again unless single-shot);
    // arming an armed timer starts it over. `disarm` stops it; both are called by Timer itself.
    virtual void arm(Timer& timer, int milliseconds) = 0;
    virtual void disarm(Timer& timer) = 0;
};

// Real time for code without windows: the clock of the machine, real sleeps and QTimer. Messages
// and questions have nobody to ask, so they are logged and answered as the operator's "no".
class RealTimeSeam : public Seam {
public:
    Button showMessage(const Message& message) override;
    bool askYesNo(const Message& question) override;
    int pickOne(const Choice& choice) override;
    std::optional<double> askNumber(const NumberQuestion& question) override;
    void playSound(const QString& file) override;
    QDateTime now() override;
    void sleep(int milliseconds, bool processEvents) override;
    void arm(Timer& timer, int milliseconds) override;
    void disarm(Timer& timer) override;
};

// The seam in use: the one installed, else the default.
Seam& current();
// Installs a seam (null goes back to the default); the caller keeps ownership.
void install(Seam* seam);
// The seam used when none is installed (null: a RealTimeSeam). The window side sets the
// production seam here when the module loads.
void setDefault(Seam* seam);

// A timer whose time is the seam's: a real QTimer in production, a virtual one in tests. Fires
// `timeout` in its own thread, as QTimer does.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    ~Timer() override;

    void setInterval(int milliseconds) { interval_ = milliseconds; }
    int interval() const { return interval_; }
    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    bool isSingleShot() const { return singleShot_; }
    bool isActive() const { return armedBy_ != nullptr; }

    void start();
    void start(int milliseconds);
    void stop();

    // Runs `action` once after `milliseconds`, unless `context` is gone by then. Call it in
    // `context`'s thread, as timers are started in their own thread.
    static void singleShot(int milliseconds, QObject* context, std::function<void()> action);

    // For seams: marks the timer as fired (a single-shot one stops) and emits `timeout`.
    void fire();
    // For seams: what the seam that armed the timer keeps with it (a QTimer in production).
    std::unique_ptr<QObject>& engine() { return engine_; }
    // For seams: the timer no longer runs (its seam is going away).
    void forget() { armedBy_ = nullptr; }

signals:
    void timeout();

private:
    int interval_ = 0;
    bool singleShot_ = false;
    Seam* armedBy_ = nullptr;
    std::unique_ptr<QObject> engine_;
};

// Shortcuts: the funnel every caller uses. From a worker thread they wait for the screen thread.
Button message(const Message& message);
inline Button message(const QString& caption, const QString& text, Icon icon = Icon::None,
                      QList<Button> buttons = {Ok}, Button defaultButton = Ok) {
    return message(Message{caption, text, icon, buttons, defaultButton});
}
bool askYesNo(const QString& caption, const QString& text, bool defaultYes = true);
int pickOne(const QString& caption, const QString& text, const QStringList& items, int current = 0);
std::optional<double> askNumber(const NumberQuestion& question);
void playSound(const QString& file);
void beep();
QDateTime now();
qint64 monotonicMilliseconds();
void sleep(int milliseconds, bool processEvents = false);

// Without TZ the C library looks at /etc/localtime again at every local time conversion (a path
// lookup and a stat each, many per box: the clock, dates read from the database, file times).
// Naming that same file in TZ, when TZ is unset, makes it read once: the zone in force when the
// module loads holds until the process ends. Call it once at load, before any other thread runs.
void pinLocalTimeZone();

}  // namespace norix::seam
