/*
 * Opens the scale's TCP connection once a host and a port are set. Every connection then gets
 * kernel keepalive with the class's timings. With 5 s idle, 2 s between probes and 3 probes, a
 * peer that falls silent is dropped about 11 s after its last traffic.
 */
#include "ClientSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace norix::net {

ClientSocket::ClientSocket(QObject* parent) : QTcpSocket(parent) {
    connect(this, &QAbstractSocket::connected, this, &ClientSocket::probeSilentPeer);
}

void ClientSocket::open() {
    // The host is trimmed, so a host of only spaces counts as missing, and the trimmed host is the
    // one connected.
    if (host_.trimmed().isEmpty())
        throw std::runtime_error("Endereço do servidor não informado.");
    if (port_ == 0)
        throw std::runtime_error("Porta do servidor não informada.");
    connectToHost(host_.trimmed(), port_);
}

void ClientSocket::probeSilentPeer() {
    // Runs on `connected`. Without a descriptor, no option is set.
    const int fd = int(socketDescriptor());
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds,
                 sizeof kKeepAliveIntervalSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveCount, sizeof kKeepAliveCount);
}

}  // namespace norix::net
