#include "Seam.h"

#include <QAtomicPointer>
#include <QDebug>
#include <QThread>

namespace norix::seam {

namespace {

// Before the window side is loaded: nothing can be shown, so a message is logged and answered
// with its default button, and a dialog is not run (rejected).
class HeadlessSeam : public Seam {
public:
    Button showMessage(const Message& message) override {
        qInfo().noquote() << message.caption << ":" << message.text;
        return message.defaultButton;
    }
    int execDialog(QDialog&) override { return 0; }
    void playSound(const QString&) override {}
    void sleep(int milliseconds, bool) override { QThread::msleep(milliseconds); }
};

QAtomicPointer<Seam> installed;
QAtomicPointer<Seam> production;

}  // namespace

Seam& current() {
    if (Seam* seam = installed.loadAcquire())
        return *seam;
    if (Seam* seam = production.loadAcquire())
        return *seam;
    static HeadlessSeam headless;
    return headless;
}

void install(Seam* seam) {
    installed.storeRelease(seam);
}

void setProduction(Seam* seam) {
    production.storeRelease(seam);
}

}  // namespace norix::seam
