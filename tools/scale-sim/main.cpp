// norix-scale-sim: behaves like a scale indicator for the station, its tests and the demo.
//
//   norix-scale-sim [--model generic|toledo|lider|libratek|digitron] (--pty | --tcp PORT)
//                   [--interval MS] [--on-demand CODE] [--weights LIST] [--stdin]
//                   [--settle N] [--hold N] [--frames N]
//
// Prints the pseudo-terminal's path, or 127.0.0.1:PORT, on the first line of standard output.
// Continuous mode sends one frame every interval; with --on-demand it sends one frame each time
// it receives the character CODE (a number, or one character). Weights come from --weights
// ("0,12.345,0": load, settle, unload) and, with --stdin, from the lines of standard input.
#include "ScaleFrames.h"
#include "WeightProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <memory>

using namespace norix::sim;

namespace {

// A scale on a new pseudo-terminal. The simulator keeps the terminal side open too, so the
// device stays there while the station closes and reopens it.
class PtyLink {
public:
    bool open(QString& path) {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return false;
        termios raw{};
        ::tcgetattr(slave_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
        return true;
    }
    int master() const { return master_; }
    // A full terminal buffer (nobody reading) drops the frame, as a real line would.
    void send(const QByteArray& data) { (void)!::write(master_, data.constData(), size_t(data.size())); }
    QByteArray receive() {
        char buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

int commandCode(const QString& text) {
    bool ok = false;
    const int code = text.toInt(&ok);
    if (ok)
        return code;
    return text.size() == 1 ? text[0].unicode() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norix-scale-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Scale indicator simulator"));
    parser.addHelpOption();
    const QCommandLineOption model({"m", "model"}, "generic, toledo, lider, libratek or digitron.", "model",
                                   "generic");
    const QCommandLineOption pty("pty", "Serve on a new pseudo-terminal.");
    const QCommandLineOption tcp("tcp", "Serve on 127.0.0.1:PORT (0 = any free port).", "port");
    const QCommandLineOption interval({"i", "interval"}, "Milliseconds between frames.", "ms", "100");
    const QCommandLineOption onDemand("on-demand", "Send a frame only when this character arrives.", "code");
    const QCommandLineOption weights({"w", "weights"}, "Target weights in kg, e.g. 0,12.345,0.", "list");
    const QCommandLineOption fromStdin("stdin", "Read further target weights from standard input.");
    const QCommandLineOption settle("settle", "Moving frames on each change of weight.", "n", "3");
    const QCommandLineOption hold("hold", "Stable frames before the next target.", "n", "10");
    const QCommandLineOption frames("frames", "Stop after this many frames (0 = never).", "n", "0");
    parser.addOptions({model, pty, tcp, interval, onDemand, weights, fromStdin, settle, hold, frames});
    parser.process(app);

    const auto chosen = modelFromName(parser.value(model));
    if (!chosen || parser.isSet(pty) == parser.isSet(tcp)) {
        std::fprintf(stderr, "norix-scale-sim: choose a known --model and one of --pty or --tcp\n");
        return 2;
    }
    const int command = parser.isSet(onDemand) ? commandCode(parser.value(onDemand)) : -1;
    if (parser.isSet(onDemand) && command < 0) {
        std::fprintf(stderr, "norix-scale-sim: --on-demand needs a character or its code\n");
        return 2;
    }
    WeightProgram program(parser.value(settle).toInt(), parser.value(hold).toInt());
    if (parser.isSet(weights) && !program.addList(parser.value(weights))) {
        std::fprintf(stderr, "norix-scale-sim: bad weight list\n");
        return 2;
    }
    const qint64 maxFrames = parser.value(frames).toLongLong();
    qint64 sent = 0;

    PtyLink link;
    QTcpServer server;
    QList<QPointer<QTcpSocket>> clients;

    auto broadcast = [&](const QByteArray& data) {
        if (parser.isSet(pty)) {
            link.send(data);
            return;
        }
        for (const auto& client : std::as_const(clients))
            if (client && client->state() == QAbstractSocket::ConnectedState)
                client->write(data);
    };
    auto sendFrame = [&] {
        const Reading reading = program.next();
        broadcast(frame(*chosen, reading.weight, reading.stable));
        if (maxFrames > 0 && ++sent >= maxFrames)
            QCoreApplication::quit();
    };
    auto received = [&](const QByteArray& data) {
        if (command >= 0 && data.contains(char(command)))
            sendFrame();
    };

    if (parser.isSet(pty)) {
        QString path;
        if (!link.open(path)) {
            std::perror("norix-scale-sim: openpty");
            return 1;
        }
        auto* notifier = new QSocketNotifier(link.master(), QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&] { received(link.receive()); });
        std::printf("%s\n", qPrintable(path));
    } else {
        bool ok = false;
        const quint16 port = quint16(parser.value(tcp).toUInt(&ok));
        if (!ok || !server.listen(QHostAddress::LocalHost, port)) {
            std::fprintf(stderr, "norix-scale-sim: cannot listen on 127.0.0.1:%s\n",
                         qPrintable(parser.value(tcp)));
            return 1;
        }
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* client = server.nextPendingConnection()) {
                clients.append(client);
                QObject::connect(client, &QTcpSocket::readyRead,
                                 [&, client] { received(client->readAll()); });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        std::printf("127.0.0.1:%u\n", unsigned(server.serverPort()));
    }
    std::fflush(stdout);

    if (parser.isSet(fromStdin)) {
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(input, &QSocketNotifier::activated, [&, input, pending] {
            char buffer[512];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0)
                pending->append(buffer, int(n));
            // Whole lines only: a weight may arrive in two reads.
            const qsizetype end = n > 0 ? pending->lastIndexOf('\n') + 1 : pending->size();
            if (end > 0 && !program.addList(QString::fromLocal8Bit(pending->left(end))))
                std::fprintf(stderr, "norix-scale-sim: ignored a bad weight\n");
            pending->remove(0, end);
            if (n <= 0)
                input->setEnabled(false);  // end of input: the scale stays on its last weight
        });
    }

    QTimer timer;
    if (command < 0) {
        QObject::connect(&timer, &QTimer::timeout, sendFrame);
        timer.start(std::max(1, parser.value(interval).toInt()));
    }
    return app.exec();
}
