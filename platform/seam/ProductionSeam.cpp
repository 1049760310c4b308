#include "ProductionSeam.h"

#include "AudioPlayer.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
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
        default:
            return QMessageBox::Ok;
    }
}

DialogRunner* runner() {
    return dynamic_cast<DialogRunner*>(&current());
}

}  // namespace

int exec(QDialog& dialog) {
    Q_ASSERT_X(QThread::currentThread() == dialog.thread(), "seam::exec", "dialogs run on the screen thread");
    DialogRunner* seam = runner();
    return seam ? seam->execDialog(dialog) : dialog.exec();
}

void ProductionSeam::useAsDefault() {
    static ProductionSeam production;
    setDefault(&production);
}

Button ProductionSeam::showMessage(const Message& message) {
    QMessageBox box(toQt(message.icon), message.caption, message.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QHash<QAbstractButton*, Button> pressed;
    for (Button button : message.buttons)
        pressed.insert(static_cast<QAbstractButton*>(box.addButton(toQt(button))), button);
    for (auto it = pressed.cbegin(); it != pressed.cend(); ++it)
        if (it.value() == message.defaultButton)
            box.setDefaultButton(qobject_cast<QPushButton*>(it.key()));
    box.exec();
    return pressed.value(box.clickedButton(),
                         message.buttons.contains(Cancel) ? Cancel : message.defaultButton);
}

bool ProductionSeam::askYesNo(const Message& question) {
    Message yesNo = question;
    yesNo.buttons = {Yes, No};
    return showMessage(yesNo) == Yes;
}

int ProductionSeam::pickOne(const Choice& choice) {
    bool ok = false;
    const QString item = QInputDialog::getItem(QApplication::activeWindow(), choice.caption, choice.text,
                                               choice.items, choice.current, false, &ok);
    return ok ? int(choice.items.indexOf(item)) : -1;
}

std::optional<double> ProductionSeam::askNumber(const NumberQuestion& question) {
    bool ok = false;
    const double value =
        QInputDialog::getDouble(QApplication::activeWindow(), question.caption, question.text, question.value,
                                question.minimum, question.maximum, question.decimals, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

int ProductionSeam::execDialog(QDialog& dialog) {
    return dialog.exec();
}

void ProductionSeam::playSound(const QString& file) {
    // Played in the background; when no player can play it the operator hears the beep instead.
    if (file.isEmpty()) {
        beep();
        return;
    }
    auto* player = new AudioPlayer(qApp);
    QObject::connect(player, &AudioPlayer::failed, player, [] { QApplication::beep(); });
    QObject::connect(player, &AudioPlayer::finished, player, &QObject::deleteLater);
    player->play(file);
}

void ProductionSeam::beep() {
    QApplication::beep();
}

}  // namespace norix::seam
