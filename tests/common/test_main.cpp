// One main for every test executable: the offscreen platform, one QApplication, and Qt warnings
// that nobody expected fail the running test.
#include <gtest/gtest.h>

#include <QApplication>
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = QByteArray("/tmp/norix-runtime-") + QByteArray::number(getuid());
        mkdir(runtime.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(failOnWarning);
    return RUN_ALL_TESTS();
}
