#pragma once

#include <QString>
#include <QTcpSocket>
#include <stdexcept>

// The network scale's connection: a TCP client with a host and a port that is opened without
// waiting; it is active once connected. The data arrives through QTcpSocket's readyRead. A
// connected socket probes a silent peer (TCP keepalive), so a scale that lost its power or its
// cable ends the connection with an error within seconds instead of looking connected for hours.
namespace norix::net {

class ClientSocket : public QTcpSocket {
    Q_OBJECT
public:
    explicit ClientSocket(QObject* parent = nullptr);

    QString host() const { return host_; }
    void setHost(const QString& host) { host_ = host; }
    quint16 port() const { return port_; }
    void setPort(quint16 port) { port_ = port; }

    // Starts connecting; throws std::runtime_error when there is no address to connect to.
    void open();
    using QTcpSocket::open;  // the device's own open(mode) stays callable
    bool active() const { return state() == QAbstractSocket::ConnectedState; }

    // Keepalive: the first probe after this many seconds of silence, then one every interval;
    // the peer is dead after `count` unanswered probes.
    static constexpr int kKeepAliveIdleSeconds = 5;
    static constexpr int kKeepAliveIntervalSeconds = 2;
    static constexpr int kKeepAliveCount = 3;

private:
    void probeSilentPeer();

    QString host_;
    quint16 port_ = 0;
};

}  // namespace norix::net
