/*
 * Turns termination signals into an orderly close. The handler writes the signal number as one
 * byte into a non-blocking pipe. A notifier on the pipe's read end then runs on the event loop: it
 * drains the pipe, closes all windows and ends the loop with 0.
 */
#include "SinaisDoHost.h"

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

namespace norix::host {
namespace {

int sinais[2] = {-1, -1};

// Only what is safe in a signal handler: one byte to the pipe the event loop watches.
void aoSinal(int sinal) {
    const unsigned char byte = static_cast<unsigned char>(sinal);
    [[maybe_unused]] const ssize_t n = ::write(sinais[1], &byte, 1);
}

}  // namespace

void instalaSinais(QApplication& app) {
    // The pipe is created only once. If it cannot be created, no handler is installed and the
    // signals keep their default action.
    if (sinais[0] < 0 && ::pipe2(sinais, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notificador = new QSocketNotifier(sinais[0], QSocketNotifier::Read, &app);
    QObject::connect(notificador, &QSocketNotifier::activated, &app, [] {
        unsigned char byte = 0;
        // Every queued byte is read so that several signals give one close; on the non-blocking
        // pipe, read stops returning 1 once it is empty.
        while (::read(sinais[0], &byte, 1) == 1) {
        }
        QApplication::closeAllWindows();
        QApplication::exit(0);
    });
    struct sigaction acao {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    // System calls interrupted by the handler are restarted instead of failing.
    acao.sa_flags = SA_RESTART;
    for (const int sinal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sinal, &acao, nullptr);
}

}  // namespace norix::host
