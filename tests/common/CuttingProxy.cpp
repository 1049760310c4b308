/*
 * Relays loopback TCP connections to a server port and cuts one of them on cue, for tests. The
 * constructor listens on a free port and starts an accept thread, and each accepted client gets
 * its own relay thread, which connects to the server and copies bytes both ways. arm sets the
 * marker and the cut mode. The first relay that finds the marker in a client chunk performs the
 * cut, sets cut_ back to None and raises done_. The destructor raises stop_, which every loop
 * checks at least every 100 ms, and then joins the accept thread, which in turn joins the relays.
 */
#include "CuttingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace norix::test {

namespace {
sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose, and the constructor reads the chosen port back with
    // getsockname.
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process. Partial sends loop until all data has gone.
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}
}  // namespace

CuttingProxy::CuttingProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("proxy: cannot listen on the loopback");
    port_ = ntohs(address.sin_port);
    // The thread starts last, once the socket is listening and port_ is known.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

CuttingProxy::~CuttingProxy() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
}

void CuttingProxy::arm(Cut cut, const QByteArray& marker) {
    marker_ = marker;
    done_ = false;
    // cut_ is stored last, so a relay that reads the new cut also sees the new marker and the
    // cleared done_.
    cut_ = cut;
}

void CuttingProxy::acceptLoop() {
    std::vector<std::thread> relays;
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        // The 100 ms timeout keeps stop_ being checked while no client connects.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        relays.emplace_back([this, client] { relay(client); });
    }
    for (std::thread& relay : relays)
        relay.join();
}

void CuttingProxy::relay(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(serverPort_);
    if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    char buffer[65536];
    while (!stop_) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 100) <= 0)
            continue;
        if (ends[0].revents) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            const Cut cut = cut_;
            // The marker is searched within one received chunk only.
            const bool marked = cut != Cut::None && QByteArray::fromRawData(buffer, got).contains(marker_);
            if (marked && cut == Cut::BeforeForwarding) {
                cut_ = Cut::None;
                done_ = true;
                break;
            }
            if (!sendAll(server, buffer, got))
                break;
            if (marked) {
                // The server acts on the message; its answer is read and never reaches the client.
                cut_ = Cut::None;
                done_ = true;
                ::shutdown(client, SHUT_RDWR);
                pollfd answer{server, POLLIN, 0};
                if (::poll(&answer, 1, 5000) > 0)
                    (void)::recv(server, buffer, sizeof buffer, 0);
                break;
            }
        }
        if (ends[1].revents) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(client, buffer, got))
                break;
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace norix::test
