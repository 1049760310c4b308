#pragma once

#include <QString>
#include <QTcpSocket>
#include <stdexcept>

// The network scale's connection: a TCP client with a host and a port that is opened without
// waiting; it is active once connected. The data arrives through QTcpSocket's readyRead.
namespace norix::net {

class ClientSocket : public QTcpSocket {
    Q_OBJECT
public:
    explicit ClientSocket(QObject* parent = nullptr) : QTcpSocket(parent) {}

    QString host() const { return host_; }
    void setHost(const QString& host) { host_ = host; }
    quint16 port() const { return port_; }
    void setPort(quint16 port) { port_ = port; }

    // Starts connecting; throws std::runtime_error when there is no address to connect to.
    void open();
    bool active() const { return state() == QAbstractSocket::ConnectedState; }

private:
    QString host_;
    quint16 port_ = 0;
};

}  // namespace norix::net
