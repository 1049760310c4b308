/*
 * Gives the device tests real endpoints: a raw pseudo-terminal driven from its master side, an
 * atomic symlink swap, the scale simulator as a child process that prints its address first, and a
 * private settings and cache folder exported through environment variables. Each fixture releases
 * what it holds in its destructor, so its descriptors and variables last only as long as the
 * object.
 */
#include "DeviceTestSupport.h"

#include "TestSupport.h"
#include "serial/PortNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace norix::test {

TestPty::TestPty() {
    char name[256] = {};
    // On failure the test is marked failed, but the object still exists with both descriptors at
    // -1 and an empty path.
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "openpty failed";
        return;
    }
    // Raw mode turns off echo, line buffering and newline translation, so bytes cross the pair
    // unchanged.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = QString::fromLocal8Bit(name);
}

TestPty::~TestPty() {
    hangUp();
}

void TestPty::hangUp() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
}

void pointLink(const QString& link, const QString& target) {
    // The link is built under a sibling .new name and then renamed over the old one; rename
    // replaces it in one step, so readers never see it missing. A leftover .new is removed first.
    const QByteArray novo = QFile::encodeName(link + QStringLiteral(".new"));
    ::unlink(novo.constData());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), novo.constData()), 0);
    ASSERT_EQ(::rename(novo.constData(), QFile::encodeName(link).constData()), 0);
}

void TestPty::write(const QByteArray& data) {
    ASSERT_EQ(::write(master_, data.constData(), size_t(data.size())), data.size());
}

QByteArray TestPty::readAvailable() {
    char buffer[1024];
    // This is one read of up to 1024 bytes. An error, including an empty non-blocking read, gives
    // an empty array.
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

ScaleSimulator::ScaleSimulator(const QStringList& arguments) {
    process_.setProgram(QStringLiteral(NORIX_SCALE_SIM));
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10000)) {
        ADD_FAILURE() << "the scale simulator did not start";
        return;
    }
    // Waits for a whole line, up to 10 s per wait. On timeout the address stays empty, and the
    // check below reports it.
    while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    EXPECT_FALSE(address_.isEmpty()) << "the scale simulator printed no address";
}

ScaleSimulator::~ScaleSimulator() {
    process_.kill();
    process_.waitForFinished(10000);
}

DeviceEnvironment::DeviceEnvironment() {
    // A random base-36 suffix keeps repeated runs from sharing a folder.
    folder_ = temporaryFolder() + QStringLiteral("/devices-") +
              QString::number(QRandomGenerator::global()->generate64(), 36);
    QDir().mkpath(folder_);
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(folder_ + QStringLiteral("/terminal.ini")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder_ + QStringLiteral("/cache")));
}

DeviceEnvironment::~DeviceEnvironment() {
    qunsetenv("NORIX_TERMINAL_SETTINGS");
    qunsetenv("XDG_CACHE_HOME");
}

void DeviceEnvironment::mapCom(int number, const QString& path) {
    QSettings settings(folder_ + QStringLiteral("/terminal.ini"), QSettings::IniFormat);
    settings.setValue(serial::comPortKey(number), path);
}

void DeviceEnvironment::mapAllComToNothing() {
    for (int number = 1; number <= 20; ++number)
        mapCom(number, folder_ + QStringLiteral("/no-such-tty%1").arg(number));
}

}  // namespace norix::test
