/*
 * The production side of the seam. Messages run as modal Qt message boxes over the active window,
 * and sounds go to a detached command-line player, falling back to the system beep. Sleeps either
 * block the thread or keep the event loop turning until the time is up. `installProductionSeam`
 * passes one static instance to `setProduction`.
 */
#include "ProductionSeam.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QThread>

namespace norix::seam {

namespace {

QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        // `Icon::None` gets no icon.
        default:
            return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton toQt(Button button) {
    switch (button) {
        case Cancel:
            return QMessageBox::Cancel;
        case Abort:
            return QMessageBox::Abort;
        case Retry:
            return QMessageBox::Retry;
        case Ignore:
            return QMessageBox::Ignore;
        case Yes:
            return QMessageBox::Yes;
        case No:
            return QMessageBox::No;
        // `Ok`, and any value outside the enum, maps to Qt's Ok.
        default:
            return QMessageBox::Ok;
    }
}

}  // namespace

Button ProductionSeam::showMessage(const Message& message) {
    QMessageBox box(toQt(message.icon), message.caption, message.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // Maps each added Qt button back to its `Button`, so the answer can be read from
    // `clickedButton`.
    QHash<QAbstractButton*, Button> pressed;
    for (Button button : message.buttons)
        pressed.insert(static_cast<QAbstractButton*>(box.addButton(toQt(button))), button);
    // When no button matches `defaultButton`, none is set as default here.
    for (auto it = pressed.cbegin(); it != pressed.cend(); ++it)
        if (it.value() == message.defaultButton)
            box.setDefaultButton(qobject_cast<QPushButton*>(it.key()));
    box.exec();
    // Closing the box without a mapped button (Escape, the window's close button) answers `Cancel`
    // when it is offered, otherwise the default button.
    return pressed.value(box.clickedButton(),
                         message.buttons.contains(Cancel) ? Cancel : message.defaultButton);
}

int ProductionSeam::execDialog(QDialog& dialog) {
    return dialog.exec();
}

void ProductionSeam::playSound(const QString& file) {
    // A missing file, or a player that cannot start, falls back to the beep; nothing here may
    // stop the message that the sound accompanies.
    if (!file.isEmpty() && QFile::exists(file)) {
        // The first player that starts ends the call. The sound then plays on without being waited
        // for.
        for (const char* player : {"paplay", "aplay"}) {
            if (QProcess::startDetached(QString::fromLatin1(player), {QStringLiteral("-q"), file}))
                return;
        }
    }
    QApplication::beep();
}

void ProductionSeam::beep() {
    QApplication::beep();
}

void ProductionSeam::sleep(int milliseconds, bool processEvents) {
    if (!processEvents) {
        QThread::msleep(milliseconds);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // Each round processes events for at most 20 ms, then sleeps at most 10 ms, capped at the time
    // left. For example, a 25 ms wait with nothing pending sleeps 10, 10 and then 5 ms.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(0, milliseconds - timer.elapsed())));
    }
}

void installProductionSeam() {
    // One instance for the process's life: a second call installs the same object again.
    static ProductionSeam production;
    setProduction(&production);
}

}  // namespace norix::seam
