/*
 * Implements the cycle benchmark's fake devices. The scale is a pseudo-terminal pair: frames are
 * written on the master end, and the station reads them through the slave's path. The printer is a
 * loopback TCP listener. Its own thread serves connections one by one, stores each connection's
 * bytes with the monotonic time of its last chunk, and wakes waiters. The destructor stops that
 * thread through a pipe before closing the descriptors.
 */
#include "BenchDevices.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <stdexcept>

namespace norix::bench {

qint64 agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

BalancaPty::BalancaPty() {
    char nome[256] = {};
    if (::openpty(&mestre_, &escravo_, nome, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Raw mode on the slave turns off echo, CR/LF translation and line buffering, so each frame
    // reaches the reader byte for byte.
    termios cru{};
    ::tcgetattr(escravo_, &cru);
    ::cfmakeraw(&cru);
    ::tcsetattr(escravo_, TCSANOW, &cru);
    path_ = QString::fromLocal8Bit(nome);
}

BalancaPty::~BalancaPty() {
    ::close(escravo_);
    ::close(mestre_);
}

void BalancaPty::escreve(const QByteArray& quadro) {
    if (::write(mestre_, quadro.constData(), size_t(quadro.size())) != quadro.size())
        throw std::runtime_error("the scale's frame was not written");
}

namespace {

// Three framed strings: no paper out, not paused, head closed, ribbon in.
const QByteArray kStatusPronto = QByteArrayLiteral(
    "\x02"
    "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n\x02"
    "000,0,0,0,0,2,6,0,00000000,1,000\x03\r\n\x02"
    "1234,0\x03\r\n");

}  // namespace

ImpressoraCaptura::ImpressoraCaptura() {
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    // The port is left at zero, so the kernel picks a free one, and getsockname reads it back into
    // `endereco`.
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    if (escuta_ < 0 || ::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::listen(escuta_, 16) != 0 ||
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0 ||
        ::pipe2(acorda_, O_CLOEXEC) != 0)
        throw std::runtime_error("the printer capture could not listen");
    porta_ = ntohs(endereco.sin_port);
    thread_ = std::thread([this] { atende(); });
}

ImpressoraCaptura::~ImpressoraCaptura() {
    // The byte on the pipe makes the poll in atende return with the wake end readable, ending its
    // loop so join returns.
    const char fim = 'x';
    (void)!::write(acorda_[1], &fim, 1);
    thread_.join();
    ::close(escuta_);
    ::close(acorda_[0]);
    ::close(acorda_[1]);
}

void ImpressoraCaptura::atende() {
    for (;;) {
        pollfd fds[2] = {{escuta_, POLLIN, 0}, {acorda_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente >= 0) {
            // Clients are served one after another on this thread; another client waits in the
            // backlog of 16 until this one closes.
            recebe(cliente);
            ::close(cliente);
        }
    }
}

// One connection, to its end: a status request first is answered and not kept.
void ImpressoraCaptura::recebe(int cliente) {
    QByteArray bytes;
    qint64 ultimo = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(cliente, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        // The time is taken on every chunk, so after the loop it is the arrival of the last byte,
        // not the first.
        ultimo = agoraNs();
        bytes.append(buffer, n);
        if (bytes == "~HS") {
            (void)!::send(cliente, kStatusPronto.constData(), size_t(kStatusPronto.size()), MSG_NOSIGNAL);
            bytes.clear();
        }
    }
    // A connection that only asked for status stores nothing, so labels and arrival times stay
    // index-aligned, one entry per label.
    if (bytes.isEmpty())
        return;
    {
        std::lock_guard trava(mutex_);
        etiquetas_.append(bytes);
        chegadas_.append(ultimo);
    }
    chegou_.notify_all();
    // A screen thread waiting for this label in its event loop wakes up to see it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

bool ImpressoraCaptura::aguarda(int quantidade, int limiteMs) const {
    std::unique_lock trava(mutex_);
    // The predicate is checked before sleeping, so a limit of 0 only checks the current count.
    return chegou_.wait_for(trava, std::chrono::milliseconds(limiteMs),
                            [&] { return etiquetas_.size() >= quantidade; });
}

qint64 ImpressoraCaptura::chegada(int i) const {
    std::lock_guard trava(mutex_);
    // An index that has not arrived yet gives 0, QList::value's default, instead of failing.
    return chegadas_.value(i);
}

QByteArray ImpressoraCaptura::etiqueta(int i) const {
    std::lock_guard trava(mutex_);
    return etiquetas_.value(i);
}

}  // namespace norix::bench
