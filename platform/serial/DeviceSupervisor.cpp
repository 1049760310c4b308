/*
 * Runs a three-state machine of Idle, Connected and Lost over one watched ComPort or ClientSocket.
 * fail moves to Lost, emits lost once and arms a single-shot retry whose delay doubles from
 * kFirstRetryMs up to kLastRetryMs. attempt reopens the device and either reaches becomeConnected
 * or arms the retry again. A periodic check timer watches a port for closing or a fault, while a
 * socket's own signals drive its state. release drops every connection and timer and returns to
 * Idle but keeps the watched device; stop also forgets it.
 */
#include "DeviceSupervisor.h"

#include "seam/Seam.h"

namespace norix::serial {

DeviceSupervisor::DeviceSupervisor(QObject* parent)
    : QObject(parent), retry_(new seam::Timer(this)), check_(new seam::Timer(this)) {
    retry_->setSingleShot(true);
    check_->setInterval(kCheckIntervalMs);
    connect(retry_, &seam::Timer::timeout, this, &DeviceSupervisor::attempt);
    connect(check_, &seam::Timer::timeout, this, &DeviceSupervisor::check);
}

DeviceSupervisor::~DeviceSupervisor() {
    release();
}

void DeviceSupervisor::supervise(ComPort* port) {
    stop();
    port_ = port;
    if (port_)
        watch();
}

void DeviceSupervisor::supervise(net::ClientSocket* socket) {
    stop();
    socket_ = socket;
    if (socket_)
        watch();
}

void DeviceSupervisor::watch() {
    lastHeard_ = seam::monotonicMilliseconds();
    if (port_) {
        connections_ << connect(port_, &ComPort::lost, this, &DeviceSupervisor::fail);
        if (port_->connected())
            becomeConnected();
        else
            fail(port_->port() + QStringLiteral(": not open"));
        return;
    }
    // For a socket, connected is what ends a reconnection, because attempt only starts the open
    // and arms the retry again.
    connections_ << connect(socket_, &QAbstractSocket::connected, this, &DeviceSupervisor::becomeConnected);
    connections_ << connect(socket_, &QAbstractSocket::errorOccurred, this, &DeviceSupervisor::socketError);
    connections_ << connect(socket_, &QAbstractSocket::readyRead, this,
                            [this] { lastHeard_ = seam::monotonicMilliseconds(); });
    connections_ << connect(socket_, &QAbstractSocket::disconnected, this, [this] {
        // UnknownSocketError means no error was recorded, so this disconnect is taken as
        // deliberate.
        if (state_ == State::Connected && socket_->error() == QAbstractSocket::UnknownSocketError)
            release();  // closed by its owner
    });
    if (socket_->state() == QAbstractSocket::ConnectedState)
        becomeConnected();
    else  // not connected, or still connecting: should that hang, it is started over
        fail(socketName() + QStringLiteral(": not connected"));
}

void DeviceSupervisor::release() {
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    retry_->stop();
    check_->stop();
    armedDelay_ = 0;
    state_ = State::Idle;
    problem_.clear();
    nextDelay_ = kFirstRetryMs;
}

void DeviceSupervisor::stop() {
    release();
    port_.clear();
    socket_.clear();
}

int DeviceSupervisor::retryDelay() const {
    return retry_->isActive() ? armedDelay_ : 0;
}

QString DeviceSupervisor::socketName() const {
    return socket_ ? socket_->host() + u':' + QString::number(socket_->port()) : QString();
}

void DeviceSupervisor::fail(const QString& reason) {
    problem_ = reason;
    if (state_ == State::Lost)
        return;  // a failed reopening: its retry is armed
    state_ = State::Lost;
    check_->stop();
    nextDelay_ = kFirstRetryMs;
    // lost is emitted before the retry is armed: a listener may call stop or supervise, which move
    // the state away from Lost, and then no retry is armed.
    emit lost(reason);
    if (state_ == State::Lost && !retry_->isActive())
        armRetry();
}

void DeviceSupervisor::armRetry() {
    armedDelay_ = nextDelay_;
    // Example: the delays run 500, 1000, 2000, 4000, 8000, then 10000 every time after.
    nextDelay_ = std::min(nextDelay_ * 2, kLastRetryMs);
    retry_->start(armedDelay_);
}

void DeviceSupervisor::attempt() {
    if (port_) {
        if (!port_->connected()) {
            try {
                port_->open();
                // Both buffers are cleared after a reopen to drop what the device held when it was
                // opened.
                port_->clearBuffers(true, true);
            } catch (const ComPortError& e) {
                problem_ = QString::fromStdString(e.what());
                armRetry();
                return;
            }
        }
        // A port already open again, reopened by its owner, counts as restored without a new open.
        becomeConnected();
    } else if (socket_) {
        // Started over each time: a connection that hangs is given up at the next attempt.
        socket_->abort();
        try {
            socket_->open();
        } catch (const std::exception& e) {
            problem_ = socketName() + QStringLiteral(": ") + QString::fromStdString(e.what());
        }
        // A socket attempt always arms the retry again: success is only known later through
        // connected, and becomeConnected then stops the retry.
        armRetry();
    }
}

void DeviceSupervisor::becomeConnected() {
    retry_->stop();
    armedDelay_ = 0;
    const bool wasLost = state_ == State::Lost;
    state_ = State::Connected;
    problem_.clear();
    nextDelay_ = kFirstRetryMs;
    lastHeard_ = seam::monotonicMilliseconds();
    if (port_)
        check_->start();
    if (wasLost)
        emit restored();
}

void DeviceSupervisor::check() {
    if (state_ != State::Connected || !port_)
        return;
    if (!port_->connected()) {
        if (port_->lostDevice())
            fail(port_->port() + QStringLiteral(": the device failed"));
        else
            release();  // closed by its owner
        return;
    }
    if (const QString fault = port_->fault(); !fault.isEmpty()) {
        // The port is closed here so that the next attempt opens it anew.
        port_->close();
        fail(port_->port() + QStringLiteral(": ") + fault);
    }
}

void DeviceSupervisor::socketError() {
    const QString reason = socketName() + QStringLiteral(": ") + socket_->errorString();
    if (state_ == State::Lost) {
        problem_ = reason;  // a failed reconnection: its retry is armed
        return;
    }
    if (state_ != State::Connected)
        return;
    fail(reason);
    // The abort comes after fail, so the disconnected handler finds the state Lost and does not
    // release.
    socket_->abort();
}

void DeviceSupervisor::verify() {
    if (state_ == State::Connected) {
        if (port_)
            check();
        else if (socket_ && (socket_->state() != QAbstractSocket::ConnectedState ||
                             seam::monotonicMilliseconds() - lastHeard_ >= kSilenceMs)) {
            fail(socketName() + QStringLiteral(": the scale sends nothing"));
            socket_->abort();
        }
    }
    if (state_ != State::Lost)
        return;
    // Stopping the timer and attempting at once skips any wait still left; a failed attempt arms
    // the next, longer delay.
    retry_->stop();
    attempt();
}

}  // namespace norix::serial
