// Fuzzes the printer capture's framing through its socket, as a label channel talks to it: each
// input is one connection's bytes, sent in pieces (a 0xFF byte ends a piece). The capture keeps
// the connection's bytes as the job, less the host status requests ("~HS") wherever they stand,
// and answers each of those with the three framed status strings.
#include "PrinterCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// One capture for many inputs; a new one now and then, since it keeps every job it took.
norix::tools::PrinterCapture& capture() {
    static std::unique_ptr<norix::tools::PrinterCapture> instance;
    static int uses = 0;
    if (!instance || ++uses % 10000 == 0)
        instance = std::make_unique<norix::tools::PrinterCapture>();
    return *instance;
}

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        std::abort();
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    norix::tools::PrinterCapture& printer = capture();
    const QByteArrayList pieces =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xff');
    const qsizetype before = printer.jobs().size();
    QByteArray sent;
    const int fd = connectTo(printer.port());
    for (const QByteArray& piece : pieces) {
        if (!piece.isEmpty() &&
            ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) != piece.size())
            std::abort();
        sent += piece;
    }
    ::shutdown(fd, SHUT_WR);
    // Read the answers until the capture closes its side.
    QByteArray answers;
    char buffer[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            std::abort();
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answers.append(buffer, n);
    }
    ::close(fd);
    // A connection that sent nothing but status requests is no job; the others are one each.
    // Status requests are taken out wherever they stand, left to right, each answered.
    qsizetype requests = 0;
    QByteArray job;
    for (qsizetype from = 0;;) {
        const qsizetype at = sent.indexOf("~HS", from);
        if (at < 0) {
            job += sent.mid(from);
            break;
        }
        job += sent.mid(from, at - from);
        from = at + 3;
        ++requests;
    }
    const QByteArray oneAnswer = norix::tools::PrinterCapture::statusAnswer({});
    if (answers != oneAnswer.repeated(requests))
        std::abort();
    if (!job.isEmpty()) {
        if (!printer.waitForJobs(int(before) + 1, 20000) || printer.jobs().value(before) != job)
            std::abort();
    }
    return 0;
}
