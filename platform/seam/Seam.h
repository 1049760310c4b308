#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;

// The one place where the module meets the operator and real time: every message box, every
// modal dialog, the error sound and the waits go through the current seam. Production shows real
// windows and really waits; tests install a scripted seam that answers and spends no time.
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

class Seam {
public:
    virtual ~Seam() = default;
    // A system message box; returns the button pressed.
    virtual Button showMessage(const Message& message) = 0;
    // Runs a modal dialog (the module's own dialogs); returns the dialog's result code.
    virtual int execDialog(QDialog& dialog) = 0;
    // Plays a sound file; an empty or missing file sounds the system beep. Never throws.
    virtual void playSound(const QString& file) = 0;
    // The system's default beep. Never throws.
    virtual void beep() { playSound(QString()); }
    // A wait the station's logic names (confirmation panel, device waits): may process events.
    virtual void sleep(int milliseconds, bool processEvents) = 0;
};

Seam& current();
// Installs a seam (null restores the production one); the caller keeps ownership.
void install(Seam* seam);
// The production seam, set by the window side (which this interface does not link) when the
// module loads. Without one, messages go to the log with their default answer and no dialog runs.
void setProduction(Seam* seam);

// Shortcuts
inline Button message(const QString& caption, const QString& text, Icon icon = Icon::None,
                      QList<Button> buttons = {Ok}, Button defaultButton = Ok) {
    return current().showMessage(Message{caption, text, icon, buttons, defaultButton});
}
inline int exec(QDialog& dialog) {
    return current().execDialog(dialog);
}
inline void sleep(int milliseconds, bool processEvents = false) {
    current().sleep(milliseconds, processEvents);
}
inline void playSound(const QString& file) {
    current().playSound(file);
}
inline void beep() {
    current().beep();
}

}  // namespace norix::seam
