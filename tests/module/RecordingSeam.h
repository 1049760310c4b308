#pragma once

#include "seam/Seam.h"

#include <QDialog>
#include <QStringList>

namespace norix::test {

// Records messages and dialogs instead of showing them; dialogs are answered by `onDialog`
// (rejected when it is not set).
class RecordingSeam : public seam::Seam {
public:
    RecordingSeam() { seam::install(this); }
    ~RecordingSeam() override { seam::install(nullptr); }

    seam::Button showMessage(const seam::Message& message) override {
        messages << message.text;
        return message.defaultButton;
    }
    int execDialog(QDialog& dialog) override {
        dialogs << dialog.windowTitle();
        return onDialog ? onDialog(dialog) : QDialog::Rejected;
    }
    void playSound(const QString& file) override { sounds << file; }
    void sleep(int, bool) override {}

    QStringList messages, dialogs, sounds;
    std::function<int(QDialog&)> onDialog;
};

}  // namespace norix::test
