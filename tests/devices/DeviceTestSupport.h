#pragma once

// Real parts for the device tests: pseudo-terminals mapped as COM ports through a private terminal
// settings file, and the scale simulator.
#include <gtest/gtest.h>

#include "ScriptedSeam.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <vector>

namespace norix::test {

// A Toledo indicator's frame: `marcador` tells the state (E settled, O zero), the weight in grams.
inline QByteArray toledo(char marcador, int gramas) {
    return QByteArray("\x02") + "0" + marcador + ' ' + QByteArray::number(gramas).rightJustified(6, '0') +
           "000000\x03";
}

// A pseudo-terminal whose other side the test holds: what the test writes, the port reads.
class TestPty {
public:
    TestPty();
    ~TestPty();
    const QString& path() const { return path_; }
    void write(const QByteArray& data);
    QByteArray readAvailable();
    // The device goes away, as a USB adapter pulled out: both sides closed, the path gone.
    void hangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

// Points the link `link` at `target` at once (a new link renamed over the old), as udev moves a
// by-id link or an installer a link the terminal settings map a COM port to.
void pointLink(const QString& link, const QString& target);

// The scale simulator as a child process; `address()` is the pty path or 127.0.0.1:port it printed.
class ScaleSimulator {
public:
    explicit ScaleSimulator(const QStringList& arguments);
    ~ScaleSimulator();
    const QString& address() const { return address_; }
    quint16 tcpPort() const { return quint16(address_.section(u':', 1).toUInt()); }
    void writeInput(const QByteArray& data) { process_.write(data); }

private:
    QProcess process_;
    QString address_;
};

// A private terminal settings file and cache folder for the running test; COM ports map to paths.
class DeviceEnvironment {
public:
    DeviceEnvironment();
    ~DeviceEnvironment();
    void mapCom(int number, const QString& path);
    // COM1..COM20 to paths that do not exist, so that nothing of the machine is probed.
    void mapAllComToNothing();
    QString folder() const { return folder_; }

private:
    QString folder_;
};

}  // namespace norix::test
