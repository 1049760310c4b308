#include "TcpPrinter.h"

#include "PrinterChannel.h"
#include "PrinterSettings.h"
#include "settings/TerminalSettings.h"

#include <QDeadlineTimer>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace norix::printing {

namespace {

QString where(const QString& host, quint16 port) {
    return host + u':' + QString::number(port);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns one socket descriptor.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Waits for `events` on the socket; false when the deadline passed.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int ms = int(std::min<qint64>(deadline.remainingTime(), INT32_MAX));
        const int n = ::poll(&p, 1, ms < 0 ? 0 : ms);
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return true;  // the following call reports the error
    }
}

int connectTo(const QString& host, quint16 port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (rc != 0)
        throw PrinterError(Stage::Open, where(host, port) + QStringLiteral(": ") +
                                            QString::fromLocal8Bit(::gai_strerror(rc)));
    const QDeadlineTimer deadline(timeoutMs);
    QString lastError = QStringLiteral("no address");
    for (addrinfo* a = found; a; a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (s.fd() < 0) {
            lastError = systemError(errno);
            continue;
        }
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastError = systemError(errno);
            continue;
        }
        if (!waitFor(s.fd(), POLLOUT, deadline)) {
            lastError = QStringLiteral("connection timed out");
            continue;
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) {
            lastError = systemError(error);
            continue;
        }
        ::freeaddrinfo(found);
        return s.release();
    }
    ::freeaddrinfo(found);
    throw PrinterError(Stage::Open, where(host, port) + QStringLiteral(": ") + lastError);
}

void writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline, const QString& name) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                throw PrinterError(Stage::Write,
                                   name + QStringLiteral(": %1 of %2 bytes sent before the deadline")
                                              .arg(done)
                                              .arg(bytes.size()));
            continue;
        }
        throw PrinterError(Stage::Write, name + QStringLiteral(": ") + systemError(n < 0 ? errno : EPIPE));
    }
}

// True when the peer has closed (or reset) the connection; whatever it sent is read into `into`.
bool drainAndCheckClosed(int fd, QByteArray* into) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            if (into)
                into->append(buffer, n);
            continue;
        }
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        return errno != EAGAIN && errno != EWOULDBLOCK;
    }
}

std::optional<HostStatus> askStatus(int fd, int timeoutMs, const QString& name) {
    const QDeadlineTimer deadline(timeoutMs);
    writeAll(fd, QByteArrayLiteral("~HS"), deadline, name);
    QByteArray answer;
    while (!deadline.hasExpired()) {
        if (!waitFor(fd, POLLIN, deadline))
            break;
        if (drainAndCheckClosed(fd, &answer))
            throw PrinterError(Stage::Write, name + QStringLiteral(": the printer closed the connection"));
        if (auto status = parseHostStatus(answer))
            return status;
    }
    return std::nullopt;
}

int settingMs(const QString& key, int fallback) {
    bool ok = false;
    const int value = settings::terminalSettings()->value(key).toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

}  // namespace

QStringList HostStatus::causes() const {
    QStringList list;
    if (paperOut)
        list << QStringLiteral("sem papel");
    if (ribbonOut)
        list << QStringLiteral("sem fita");
    if (headOpen)
        list << QStringLiteral("cabeça aberta");
    if (paused)
        list << QStringLiteral("em pausa");
    return list;
}

std::optional<HostStatus> parseHostStatus(const QByteArray& answer) {
    QList<QByteArrayList> strings;
    qsizetype from = 0;
    while (strings.size() < 3) {
        const qsizetype start = answer.indexOf('\x02', from);
        if (start < 0)
            return std::nullopt;
        const qsizetype end = answer.indexOf('\x03', start + 1);
        if (end < 0)
            return std::nullopt;
        strings.append(answer.mid(start + 1, end - start - 1).split(','));
        from = end + 1;
    }
    // String 1: comm, paper out, pause, ...; string 2: function, unused, head up, ribbon out, ...
    if (strings[0].size() < 3 || strings[1].size() < 4)
        return std::nullopt;
    const auto flag = [](const QByteArray& field) { return field.trimmed() == "1"; };
    HostStatus status;
    status.paperOut = flag(strings[0][1]);
    status.paused = flag(strings[0][2]);
    status.headOpen = flag(strings[1][2]);
    status.ribbonOut = flag(strings[1][3]);
    return status;
}

TcpDeadlines tcpDeadlines() {
    TcpDeadlines d;
    d.connectMs = settingMs(kTcpConnectTimeout, d.connectMs);
    d.writeMs = settingMs(kTcpWriteTimeout, d.writeMs);
    d.statusMs = settings::terminalSettings()->value(kTcpAskStatus, true).toBool()
                     ? settingMs(kTcpStatusTimeout, d.statusMs)
                     : 0;
    return d;
}

void sendTcp(const QString& host, quint16 port, const QByteArray& bytes, const TcpDeadlines& deadlines) {
    const QString name = where(host, port);
    Socket s(connectTo(host, port, deadlines.connectMs));
    if (deadlines.statusMs > 0) {
        if (const auto status = askStatus(s.fd(), deadlines.statusMs, name); status && !status->ready())
            throw PrinterError(Stage::NotReady, QStringLiteral("Impressora %1 não está pronta: %2.")
                                                    .arg(name, status->causes().join(QStringLiteral(", "))));
    }
    if (drainAndCheckClosed(s.fd(), nullptr))
        throw PrinterError(Stage::Write, name + QStringLiteral(": the printer closed the connection"));
    writeAll(s.fd(), bytes, QDeadlineTimer(deadlines.writeMs), name);
    // Every byte is in the socket; a reset that arrives now is reported by close's shutdown.
    if (::shutdown(s.fd(), SHUT_WR) != 0)
        throw PrinterError(Stage::Close, name + QStringLiteral(": ") + systemError(errno));
}

}  // namespace norix::printing
