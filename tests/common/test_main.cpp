// One main for every test executable: the offscreen platform, one application object, and Qt
// warnings that nobody expected fail the running test. Tests of screens get a QApplication and
// the scripted seam runs their dialogs; core tests link no widgets and get a QGuiApplication.
#include <gtest/gtest.h>

#ifdef NORIX_TEST_WIDGETS
#include "ScriptedSeam.h"

#include <QApplication>
using Application = QApplication;
#else
#include <QGuiApplication>
using Application = QGuiApplication;
#endif
#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"

namespace {

QtMessageHandler previousHandler = nullptr;

void failOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    if (norix::test::isExpectedMessage(message))
        return;
    previousHandler(type, context, message);
    ADD_FAILURE() << "unexpected Qt message: " << message.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen always; a test may give it a screen of its own ("offscreen:configfile=...").
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QByteArray("/tmp/norix-runtime-") + QByteArray::number(getuid());
        mkdir(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    ::testing::InitGoogleTest(&argc, argv);
    Application app(argc, argv);
#ifdef NORIX_TEST_WIDGETS
    norix::test::ScriptedSeam::runDialogs();
#endif
    previousHandler = qInstallMessageHandler(failOnWarning);
    return RUN_ALL_TESTS();
}
