#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ClientSocket.h"
#include "ComPort.h"

namespace norix::seam {
class Timer;
}

// Keeps a scale's or a reader's device open while the station runs. It watches one device, a
// serial port or a network scale's socket, once its routine has opened it (line settings, address):
// a device that fails (unplugged, hung up, a read error, the connection reset or closed by the
// scale, a dead peer found by keepalive) is reported with `lost`, and reopened by itself, the
// first time after half a second, then after twice as long each time up to ten seconds, until it
// answers again (`restored`). The waits are the seam's timers. A serial port is also checked every
// second for a device that hung up or a name that now leads elsewhere while the port still looks
// open. A device its owner closes on purpose is let go.
namespace norix::serial {

class DeviceSupervisor : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Connected, Lost };

    static constexpr int kFirstRetryMs = 500;
    static constexpr int kLastRetryMs = 10000;
    static constexpr int kCheckIntervalMs = 1000;
    // A network scale that sent nothing for this long is taken as dead when verified.
    static constexpr int kSilenceMs = 3000;

    explicit DeviceSupervisor(QObject* parent = nullptr);
    ~DeviceSupervisor() override;

    // Watches a device (replacing the one watched before). A device that is not open is reopened
    // as a lost one.
    void supervise(ComPort* port);
    void supervise(net::ClientSocket* socket);
    // Lets the device go: nothing is reopened any more.
    void stop();

    State state() const { return state_; }
    bool deviceLost() const { return state_ == State::Lost; }
    // Why the device is lost (the last failure or failed reopening); empty while connected.
    QString problem() const { return problem_; }
    // The wait before the next reopening, when one is armed; else 0.
    int retryDelay() const;
    // Makes sure the device still answers, as when the operator starts production: a lost device
    // is reopened at once, and so is one that looks connected but is dead (a serial device hung up
    // or replaced under its name, a network scale silent for kSilenceMs).
    void verify();

signals:
    void lost(const QString& reason);
    void restored();

private:
    void watch();
    void release();
    void fail(const QString& reason);
    void attempt();
    void armRetry();
    void becomeConnected();
    void check();
    void socketError();
    QString socketName() const;

    QPointer<ComPort> port_;
    QPointer<net::ClientSocket> socket_;
    QList<QMetaObject::Connection> connections_;
    seam::Timer* retry_ = nullptr;
    seam::Timer* check_ = nullptr;
    State state_ = State::Idle;
    QString problem_;
    int nextDelay_ = kFirstRetryMs;
    int armedDelay_ = 0;
    qint64 lastHeard_ = 0;
};

}  // namespace norix::serial
