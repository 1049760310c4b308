/*
 * Relays PostgreSQL connections between clients that connect to a Unix socket in a temporary
 * folder and the server's own socket, and counts the client messages that end a round trip. The
 * constructor binds the listener, opens the stop pipe and only then starts the relay thread. The
 * relay thread alone owns the links and their descriptors, and it polls the stop pipe, the
 * listener and both sockets of every link. The destructor writes one byte to the stop pipe to end
 * that loop and joins the thread. roundTrips_ is the only state shared between the relay thread
 * and callers of roundTrips().
 */
#include "RoundTripCounter.h"

#include <QByteArray>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Builds the address of a Unix socket. The path must leave room for the terminating zero, which
// the value-initialised address already holds, so one that fills sun_path throws instead of being
// cut.
sockaddr_un socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    if (size_t(bytes.size()) >= sizeof(address.sun_path))
        throw std::runtime_error("socket path too long");
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    return address;
}

// Loops over partial writes until every byte is sent. It returns false as soon as a write reports
// an error or writes nothing, so the caller can drop the link.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// One client connection and its connection to the server, with the client's bytes not yet
// framed into whole messages.
struct Link {
    int client = -1;
    int server = -1;
    QByteArray pending;
    bool started = false;  // past the start-up message, whose frame has no type byte

    // Frames the client's bytes; returns how many messages that end a round trip they hold.
    int countRoundTrips(const char* data, ssize_t size) {
        pending.append(data, size);
        int count = 0;
        for (;;) {
            // Before start-up, a frame is a 4-byte length followed by a 4-byte code, so 8 bytes
            // are needed to read both. After start-up, a frame is a type byte followed by the
            // 4-byte length.
            const qsizetype header = started ? 5 : 8;
            if (pending.size() < header)
                break;
            const quint32 length = qFromBigEndian<quint32>(pending.constData() + (started ? 1 : 0));
            // After start-up, the length counts itself but not the type byte. For example, a 'Q'
            // with length 13 takes 14 bytes. Before start-up, the length covers the whole frame.
            const qsizetype total = started ? 1 + qsizetype(length) : qsizetype(length);
            if (pending.size() < total)
                break;
            if (started) {
                count += pending[0] == 'Q' || pending[0] == 'S';
            } else {
                // An SSL or GSS encryption request comes before the start-up message.
                const quint32 code = qFromBigEndian<quint32>(pending.constData() + 4);
                // An encryption request leaves started false, because the real start-up message
                // still follows. Any other code is the start-up message itself.
                started = code != 80877103 && code != 80877104;
            }
            // Drops the whole frame, so the next loop pass starts at the next message's first
            // byte. Incomplete tails wait in pending until more bytes arrive.
            pending.remove(0, total);
        }
        return count;
    }
};

}  // namespace

RoundTripCounter::RoundTripCounter(const QString& serverSocketFolder, int port)
    : server_(serverSocketFolder + QStringLiteral("/.s.PGSQL.%1").arg(port)) {
    // The listener takes the same file name inside its own temporary folder, so a client needs to
    // change only the host to go through the relay. folder_ is declared before server_, so it
    // exists here.
    const sockaddr_un address = socketAddress(folder_.filePath(QStringLiteral(".s.PGSQL.%1").arg(port)));
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::pipe(stop_) != 0)
        throw std::runtime_error("cannot listen for the round-trip counter");
    // Started last, so the thread never sees a descriptor that is not yet open.
    thread_ = std::thread([this] { relay(); });
}

RoundTripCounter::~RoundTripCounter() {
    if (thread_.joinable()) {
        // Makes the stop pipe readable, which wakes the relay's poll and ends its loop.
        writeAll(stop_[1], "x", 1);
        thread_.join();
    }
    for (int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0)
            ::close(fd);
}

void RoundTripCounter::relay() {
    std::vector<Link> links;
    char buffer[65536];
    for (;;) {
        // The poll set is rebuilt on every pass. Entry 0 is the stop pipe, entry 1 the listener,
        // and link i uses entry 2 + 2i for the client and entry 3 + 2i for the server.
        std::vector<pollfd> fds{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Link& link : links) {
            fds.push_back({link.client, POLLIN, 0});
            fds.push_back({link.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds[0].revents)
            break;
        for (size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            bool open = true;
            for (const bool fromClient : {true, false}) {
                if (!open || !fds[2 + 2 * i + (fromClient ? 0 : 1)].revents)
                    continue;
                const ssize_t size = ::read(fromClient ? link.client : link.server, buffer, sizeof buffer);
                // Counted before the bytes are forwarded, so by the time the reply reaches the
                // client the counter already includes the message.
                if (size > 0 && fromClient)
                    roundTrips_ += link.countRoundTrips(buffer, size);
                // A read of zero (peer closed), a read error or a failed write closes both sides
                // of the link.
                open = size > 0 && writeAll(fromClient ? link.server : link.client, buffer, size);
            }
            if (!open) {
                ::close(link.client);
                ::close(link.server);
                // Only marks the link here. Erasing it inside the loop would shift links and break
                // the link-to-poll-entry mapping for the rest of the pass.
                link.client = -1;
            }
        }
        std::erase_if(links, [](const Link& link) { return link.client < 0; });
        // A new client is accepted after the erase and joins the poll set on the next pass. If the
        // accept or the connect to the server fails, both sockets are closed and the link is
        // dropped.
        if (fds[1].revents) {
            Link link;
            link.client = ::accept(listener_, nullptr, nullptr);
            link.server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = socketAddress(server_);
            if (link.client >= 0 && link.server >= 0 &&
                ::connect(link.server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                links.push_back(link);
            } else {
                for (int fd : {link.client, link.server})
                    if (fd >= 0)
                        ::close(fd);
            }
        }
    }
    for (const Link& link : links) {
        ::close(link.client);
        ::close(link.server);
    }
}
