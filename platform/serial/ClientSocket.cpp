#include "ClientSocket.h"

namespace norix::net {

void ClientSocket::open() {
    if (host_.trimmed().isEmpty())
        throw std::runtime_error("Endereço do servidor não informado.");
    if (port_ == 0)
        throw std::runtime_error("Porta do servidor não informada.");
    connectToHost(host_.trimmed(), port_);
}

}  // namespace norix::net
