#include "TcpPrinter.h"

#include "PrinterChannel.h"
#include "PrinterSettings.h"
#include "settings/TerminalSettings.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QScopeGuard>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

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
        // The status questions are a few bytes each: they must not wait behind the job's
        // unacknowledged bytes.
        const int on = 1;
        ::setsockopt(s.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return s.release();
    }
    ::freeaddrinfo(found);
    throw PrinterError(Stage::Open, where(host, port) + QStringLiteral(": ") + lastError);
}

// Writes every byte into the connection. A failure is "sent but unconfirmed" when `job` and some
// of its bytes were already handed over, "not sent" otherwise.
void writeAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline, const QString& name,
              bool job = false) {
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
                                              .arg(bytes.size()),
                                   job && done > 0);
            continue;
        }
        throw PrinterError(Stage::Write, name + QStringLiteral(": ") + systemError(n < 0 ? errno : EPIPE),
                           job && done > 0);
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

PrinterError unconfirmed(Stage stage, const QString& detail) {
    return PrinterError(stage, detail, true);
}

// The pending error of the connection (a reset that arrived), 0 when none.
int connectionError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

// Waits until the printer's network stack acknowledged every byte written (the send queue is
// empty); the job was written, so any failure is "sent but unconfirmed".
void waitAcknowledged(int fd, const QDeadlineTimer& deadline, const QString& name) {
    int pause = 1;
    for (;;) {
        int queued = 0;
        if (::ioctl(fd, SIOCOUTQ, &queued) != 0)
            throw unconfirmed(Stage::Write, name + QStringLiteral(": ") + systemError(errno));
        if (const int error = connectionError(fd))
            throw unconfirmed(Stage::Write, name + QStringLiteral(": ") + systemError(error));
        if (queued == 0)
            return;
        if (deadline.hasExpired())
            throw unconfirmed(Stage::Write,
                              name + QStringLiteral(": %1 bytes not acknowledged by the printer before the "
                                                    "deadline")
                                         .arg(queued));
        pollfd p{fd, 0, 0};  // only errors and hang-ups wake it
        ::poll(&p, 1, int(std::min<qint64>(pause, std::max<qint64>(deadline.remainingTime(), 0))));
        pause = std::min(pause * 2, 20);
    }
}

// Asks the status after the job until the printer shows the label out of its buffer.
void waitCleared(int fd, const TcpDeadlines& deadlines, const QString& name) {
    const QDeadlineTimer deadline(deadlines.confirmMs);
    int pause = 10;
    for (;;) {
        std::optional<HostStatus> status;
        try {
            status = askStatus(fd, deadlines.statusMs, name);
        } catch (const PrinterError& e) {
            throw unconfirmed(e.stage(), e.detail());
        }
        if (!status)
            throw unconfirmed(
                Stage::NotReady,
                QStringLiteral("Impressora %1 não respondeu ao estado depois da etiqueta.").arg(name));
        if (!status->labelPending())
            return;
        if (deadline.hasExpired()) {
            QString text = QStringLiteral("Impressora %1 não confirmou a etiqueta").arg(name);
            if (!status->ready())
                text += QStringLiteral(": ") + status->causes().join(QStringLiteral(", "));
            throw unconfirmed(Stage::NotReady, text + u'.');
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(
            std::min<qint64>(pause, std::max<qint64>(deadline.remainingTime(), 0))));
        pause = std::min(pause * 2, 200);
    }
}

// Printers (host:port) found in this process not to answer "~HS", with when they were last asked.
class LearntPrinters {
public:
    // Ask before the job; do not ask; do not ask, and have a probe ask after the label.
    enum class Plan { Ask, Skip, Probe };

    Plan plan(const QString& name, int retryMs) {
        const std::lock_guard lock(mutex_);
        const auto it = silentSince_.find(name);
        if (it == silentSince_.end())
            return Plan::Ask;
        if (now() - *it < retryMs)
            return Plan::Skip;
        *it = now();  // one probe per retry time, also with labels on other threads
        return Plan::Probe;
    }
    bool isSilent(const QString& name) {
        const std::lock_guard lock(mutex_);
        return silentSince_.contains(name);
    }
    void silent(const QString& name) {
        const std::lock_guard lock(mutex_);
        silentSince_.insert(name, now());
    }
    void answers(const QString& name) {
        const std::lock_guard lock(mutex_);
        silentSince_.remove(name);
    }
    void clear() {
        const std::lock_guard lock(mutex_);
        silentSince_.clear();
    }

private:
    static qint64 now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::mutex mutex_;
    QHash<QString, qint64> silentSince_;
};

LearntPrinters& learntPrinters() {
    // Never destroyed: a probe may still be running while the process ends.
    static LearntPrinters* const printers = new LearntPrinters;
    return *printers;
}

// Asks a printer learnt without host status again, on its own connection and thread, once its
// label is done: the answer (or its absence) is learnt and no label ever waits for it.
void startProbe(const QString& host, quint16 port, const TcpDeadlines& deadlines) {
    std::thread([host, port, deadlines] {
        const QString name = where(host, port);
        try {
            const Socket s(connectTo(host, port, deadlines.connectMs));
            if (askStatus(s.fd(), deadlines.statusMs, name)) {
                learntPrinters().answers(name);
                return;
            }
        } catch (const PrinterError&) {
        }
        learntPrinters().silent(name);
    }).detach();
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
    // String 1 field 5: formats in the receive buffer, field 8: partial format; string 2 field 9:
    // labels remaining in the batch.
    const auto number = [](const QByteArrayList& fields, int index) {
        return index < fields.size() ? fields[index].trimmed().toInt() : 0;
    };
    status.formatsInBuffer = number(strings[0], 4);
    status.partialFormat = number(strings[0], 7) == 1;
    status.labelsRemaining = number(strings[1], 8);
    return status;
}

TcpDeadlines tcpDeadlines() {
    TcpDeadlines d;
    d.connectMs = settingMs(kTcpConnectTimeout, d.connectMs);
    d.writeMs = settingMs(kTcpWriteTimeout, d.writeMs);
    d.statusMs = settings::terminalSettings()->value(kTcpAskStatus, true).toBool()
                     ? settingMs(kTcpStatusTimeout, d.statusMs)
                     : 0;
    d.confirmMs = settingMs(kTcpConfirmTimeout, d.confirmMs);
    const int retrySeconds = settingMs(kTcpStatusRetry, d.statusRetryMs / 1000);
    d.statusRetryMs = int(std::min<qint64>(qint64(retrySeconds) * 1000, INT32_MAX));
    return d;
}

void sendTcp(const QString& host, quint16 port, const QByteArray& bytes, const TcpDeadlines& deadlines) {
    const QString name = where(host, port);
    Socket s(connectTo(host, port, deadlines.connectMs));
    const LearntPrinters::Plan plan = deadlines.statusMs > 0
                                          ? learntPrinters().plan(name, deadlines.statusRetryMs)
                                          : LearntPrinters::Plan::Skip;
    bool answersStatus = false;
    if (plan == LearntPrinters::Plan::Ask) {
        const auto status = askStatus(s.fd(), deadlines.statusMs, name);
        if (status && !status->ready())
            throw PrinterError(Stage::NotReady, QStringLiteral("Impressora %1 não está pronta: %2.")
                                                    .arg(name, status->causes().join(QStringLiteral(", "))));
        answersStatus = status.has_value();
        if (!answersStatus)
            learntPrinters().silent(name);
    }
    // Once this label is done (printed or not), a printer due to be asked again is probed.
    const auto probe = qScopeGuard([&] {
        if (plan == LearntPrinters::Plan::Probe)
            startProbe(host, port, deadlines);
    });
    if (drainAndCheckClosed(s.fd(), nullptr))
        throw PrinterError(Stage::Write, name + QStringLiteral(": the printer closed the connection"));
    try {
        const QDeadlineTimer writeDeadline(deadlines.writeMs);
        writeAll(s.fd(), bytes, writeDeadline, name, true);
        // A printer that answers its status is asked right away: its answer follows every byte of
        // the job on the connection and carries their acknowledgement, so the label does not wait
        // for the printer's delayed acknowledgement. Both conditions are still checked.
        if (answersStatus)
            waitCleared(s.fd(), deadlines, name);
        waitAcknowledged(s.fd(), writeDeadline, name);
    } catch (const PrinterError& e) {
        if (e.bytesSent()) {
            // Whatever is still queued is dropped at once rather than trickling out later.
            const linger reset{1, 0};
            ::setsockopt(s.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        throw;
    }
    // Confirmed: closing is only good manners now.
    ::shutdown(s.fd(), SHUT_WR);
}

bool learntWithoutStatus(const QString& host, quint16 port) {
    return learntPrinters().isSilent(where(host, port));
}

void forgetLearntPrinters() {
    learntPrinters().clear();
}

}  // namespace norix::printing
