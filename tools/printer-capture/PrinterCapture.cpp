/*
 * Implements the capture printer. The constructor binds a loopback listener and starts one thread
 * running run(), which polls the listener and the read end of a wake pipe and serves one
 * connection at a time. serve reads a connection in chunks through Framing and answers each ~HS
 * with statusAnswer built from the shared State. It also applies the current Mode's misbehaviour,
 * and when the connection closes it hands the job data to keep. keep appends the data to jobs_,
 * writes it to the folder and wakes waitForJobs. mutex_ guards state_, jobs_, fileNumber_ and
 * preview_, while the per-connection settings are atomics.
 */
#include "PrinterCapture.h"

#include <QDir>
#include <QFile>

#include "ZplPreview.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace norix::tools {

PrinterCapture::PrinterCapture(quint16 port, QString folder, bool append)
    : folder_(std::move(folder)), append_(append) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads the chosen one into port_.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        ::close(listener_);
        throw std::runtime_error("printer capture: cannot listen on the port");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, after listener_, wake_ and port_ are set, since run reads them.
    thread_ = std::thread([this] { run(); });
}

PrinterCapture::~PrinterCapture() {
    const char stop = 0;
    // One byte on the wake pipe ends run, serve and stall; the thread is joined before the
    // descriptors it polls are closed.
    [[maybe_unused]] const auto written = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void PrinterCapture::setState(State state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

QList<QByteArray> PrinterCapture::jobs() const {
    std::lock_guard lock(mutex_);
    return jobs_;
}

bool PrinterCapture::waitForJobs(int count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return jobs_.size() >= count; });
}

QByteArray PrinterCapture::statusAnswer(const State& s) {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // Counters are clamped and zero-padded: formatsInBuffer 7 becomes "007", labelsRemaining 1
    // becomes "00000001", and a negative value becomes all zeros.
    const QByteArray formats = QByteArray::number(qBound(0, s.formatsInBuffer, 999)).rightJustified(3, '0');
    const QByteArray labels =
        QByteArray::number(qBound(0, s.labelsRemaining, 99999999)).rightJustified(8, '0');
    QByteArray answer;
    // Each string sits between STX and ETX and ends with CR LF; only the four flags and the two
    // counters vary.
    answer += QByteArray("\x02") + "030," + flag(s.paperOut) + "," + flag(s.paused) + ",1245," + formats +
              ",0,0,0,000,0,0,0\x03\r\n";
    answer += QByteArray("\x02") + "001,0," + flag(s.headOpen) + "," + flag(s.ribbonOut) + ",1,2,6,0," +
              labels + ",1,000\x03\r\n";
    answer +=
        "\x02"
        "1234,0\x03\r\n";
    return answer;
}

QByteArray PrinterCapture::takeJobData(QByteArray& pending, bool& request, bool final) {
    request = false;
    // Example: "AB~HSCD" returns "AB", leaves "CD" and sets request.
    const qsizetype at = pending.indexOf("~HS");
    if (at >= 0) {
        QByteArray job = pending.left(at);
        pending.remove(0, at + 3);
        request = true;
        return job;
    }
    qsizetype end = pending.size();
    // Example: "AB~H" returns "AB" and keeps "~H" in case the next read brings "S"; with final the
    // tail is returned as job data.
    if (!final) {
        if (pending.endsWith("~H"))
            end -= 2;
        else if (pending.endsWith('~'))
            end -= 1;
    }
    QByteArray job = pending.left(end);
    pending.remove(0, end);
    return job;
}

void PrinterCapture::run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A failed poll, for instance one interrupted by a signal, is retried.
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        // Connections are served one after another on this thread; another client waits in the
        // listen backlog until serve returns.
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            serve(client);
    }
}

namespace {

void resetConnection(int client) {
    // Linger on with a zero timeout makes close send a reset instead of an orderly close.
    const linger reset{1, 0};
    ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

}  // namespace

void PrinterCapture::stall(int client) {
    // A printer whose buffer is full: a small window, nothing read, until the sender gives up.
    const int small = 4096;
    ::setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    for (;;) {
        // Only POLLRDHUP is asked, not POLLIN: nothing is read, so the sender's window fills, and
        // only the peer closing, an error or the wake pipe ends the wait.
        pollfd fds[2] = {{client, POLLRDHUP, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno == EINTR)
            continue;
        if (fds[1].revents || (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR)))
            break;
    }
    resetConnection(client);
    ::close(client);
}

void PrinterCapture::serve(int client) {
    // Mode, reset limit and quick-ack are fixed for the whole connection; answersStatus_,
    // busyPolls_ and state_ are read live.
    const Mode mode = mode_;
    if (mode == Mode::Refuse) {
        ::close(client);
        return;
    }
    if (mode == Mode::Stall) {
        stall(client);
        return;
    }
    const qint64 resetAfter = resetAfter_;
    const bool quickAck = quickAck_;
    Framing framing;
    bool reset = false;
    int busyLeft = 0;  // busy answers still to give once the job data arrived
    char buffer[4096];
    const auto answer = [&] {
        // Every ~HS is counted, even when nothing is sent back.
        ++statusRequests_;
        if (!answersStatus_)
            return;
        State state;
        {
            std::lock_guard lock(mutex_);
            state = state_;
        }
        // While job data has arrived and busy answers remain, the reply shows at least one format
        // and one label; a negative busyLeft never counts down, so it stays busy.
        if (!framing.job().isEmpty() && busyLeft != 0) {
            state.formatsInBuffer = std::max(state.formatsInBuffer, 1);
            state.labelsRemaining = std::max(state.labelsRemaining, 1);
            if (busyLeft > 0)
                --busyLeft;
        }
        const QByteArray text = statusAnswer(state);
        ::send(client, text.constData(), size_t(text.size()), MSG_NOSIGNAL);
    };
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Ten seconds without data, a poll error or a wake ends the connection; a peer that closed
        // shows as recv returning 0.
        if (::poll(fds, 2, 10000) <= 0 || fds[1].revents)
            break;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        // Set again after every read, since the system can turn quick acknowledgements back off.
        if (quickAck) {
            const int yes = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_QUICKACK, &yes, sizeof yes);
        }
        // Drop resets after the first read whatever it held, and its bytes are never kept.
        if (mode == Mode::Drop) {
            reset = true;
            break;
        }
        framing.receive(buffer, n);
        // Each turn takes job data up to the next ~HS and answers it, so several requests in one
        // read are answered in order.
        for (;;) {
            const bool hadJob = !framing.job().isEmpty();
            const bool request = framing.next();
            // busyLeft starts when the first job byte appears, so status requests before any job
            // data report the state as set.
            if (!hadJob && !framing.job().isEmpty())
                busyLeft = busyPolls_;
            // Nothing after the bytes it resets on is looked at, a status request neither.
            if (mode == Mode::ResetAfter && !framing.job().isEmpty() && framing.job().size() >= resetAfter) {
                // With resetAfter 100, a read that brings the job to 120 bytes resets the
                // connection and all 120 are kept.
                reset = true;
                break;
            }
            if (!request)
                break;
            answer();
        }
        if (reset)
            break;
    }
    // Whatever stayed pending, such as a trailing "~" held back for a possible request, becomes
    // job data now.
    framing.finish();
    if (reset)
        resetConnection(client);
    ::close(client);
    // A connection that sent only status requests adds no job.
    if (mode != Mode::Drop && !framing.job().isEmpty())
        keep(framing.job());
}

void PrinterCapture::setPreviewDpi(int dpi) {
    std::lock_guard lock(mutex_);
    // Zero or less removes the previewer, so keep writes only the .prn files.
    if (dpi <= 0)
        preview_.reset();
    else
        preview_ =
            std::make_unique<labels::preview::PreviewPrinter>(labels::preview::PreviewOptions{dpi, 0, 0});
}

void PrinterCapture::writePreview(const QByteArray& job, const QString& base) {
    // Runs with mutex_ held by keep; the one PreviewPrinter serves every job, keeping graphics
    // stored by earlier ones.
    const QList<labels::preview::RenderedLabel> labels = preview_->render(job);
    for (qsizetype i = 0; i < labels.size(); ++i)
        labels::preview::SavePng(
            labels[i].image,
            base + (i == 0 ? QString() : QStringLiteral("-%1").arg(i + 1)) + QStringLiteral(".png"));
}

void PrinterCapture::keep(const QByteArray& job) {
    std::lock_guard lock(mutex_);
    jobs_.append(job);
    // Without a folder the job stays in memory only.
    if (folder_.isEmpty()) {
        changed_.notify_all();
        return;
    }
    QDir().mkpath(folder_);
    if (append_) {
        // Append mode writes every job into one capture.prn with nothing between them and draws no
        // preview.
        QFile file(folder_ + QStringLiteral("/capture.prn"));
        if (file.open(QIODevice::Append))
            file.write(job);
    } else {
        // The next free number: the labels of an earlier run in the same folder are kept.
        for (;;) {
            // NewOnly fails on an existing file, so the number rises until a free one: with job-1
            // and job-2 left from an earlier run, the next job becomes job-3.
            QFile file(folder_ + QStringLiteral("/job-%1.prn").arg(++fileNumber_));
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                file.write(job);
                file.close();
                if (preview_)
                    writePreview(job, folder_ + QStringLiteral("/job-%1").arg(fileNumber_));
                break;
            }
            // An open that fails on a file that does not exist means the folder cannot be written;
            // the job is then kept in memory only.
            if (!file.exists())
                break;  // the folder cannot be written
        }
    }
    // Waiters wake after the file is written, so a test that sees the job can read its file.
    changed_.notify_all();
}

}  // namespace norix::tools
