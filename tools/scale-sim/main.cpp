// norix-scale-sim: behaves like a scale indicator for the station, its tests and the demo.
//
//   norix-scale-sim [--model generic|toledo|lider|libratek|digitron] (--pty | --tcp PORT)
//                   [--interval MS] [--on-demand CODE] [--weights LIST] [--stdin]
//                   [--settle N] [--hold N] [--frames N]
//                   [--link PATH] [--unplug-every N] [--away MS]
//
// Prints the pseudo-terminal's path, or 127.0.0.1:PORT, on the first line of standard output.
// Continuous mode sends one frame every interval; with --on-demand it sends one frame each time
// it receives the character CODE (a number, or one character). Weights come from --weights
// ("0,12.345,0": load, settle, unload) and, with --stdin, from the lines of standard input.
//
// A scale that goes away: with --unplug-every N, after every N frames a pseudo-terminal scale is
// pulled out (its terminal closed) and, --away ms later, plugged back on a new pseudo-terminal; a
// TCP scale resets every connection and refuses new ones for --away ms. --link keeps a symbolic
// link at PATH on the current pseudo-terminal (as udev keeps a /dev/serial/by-id name), and it is
// what the first line prints.
#include "ScaleFrames.h"
#include "WeightProgram.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

using namespace norix::sim;

namespace {

// A scale on a new pseudo-terminal. The simulator keeps the terminal side open too, so the
// device stays there while the station closes and reopens it.
class PtyLink {
public:
    ~PtyLink() { close(); }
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
    void close() {
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
        slave_ = master_ = -1;
    }
    // A full terminal buffer (nobody reading) drops the frame, as a real line would.
    void send(const QByteArray& data) {
        if (master_ >= 0)
            (void)!::write(master_, data.constData(), size_t(data.size()));
    }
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

// Points the symbolic link `link` at `target` at once (a new link renamed over the old one).
bool pointLink(const QString& link, const QString& target) {
    const QByteArray fresh = QFile::encodeName(link + QStringLiteral(".new"));
    ::unlink(fresh.constData());
    return ::symlink(QFile::encodeName(target).constData(), fresh.constData()) == 0 &&
           ::rename(fresh.constData(), QFile::encodeName(link).constData()) == 0;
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
    const QCommandLineOption linkPath("link", "Keep a symbolic link here on the pseudo-terminal.", "path");
    const QCommandLineOption unplugEvery("unplug-every", "Go away after every N frames (0 = never).", "n",
                                         "0");
    const QCommandLineOption away("away", "Milliseconds away before coming back.", "ms", "1000");
    parser.addOptions({model, pty, tcp, interval, onDemand, weights, fromStdin, settle, hold, frames,
                       linkPath, unplugEvery, away});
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
    const qint64 unplugAfter = parser.value(unplugEvery).toLongLong();
    const int awayMs = std::max(0, parser.value(away).toInt());
    bool gone = false;
    quint16 listening = 0;
    QSocketNotifier* notifier = nullptr;
    std::function<void(const QByteArray&)> received;
    // Plugs a pseudo-terminal scale (back) in: a new terminal, the link moved onto it.
    auto plugIn = [&](QString& path) {
        if (!link.open(path))
            return false;
        notifier = new QSocketNotifier(link.master(), QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, [&] { received(link.receive()); });
        if (parser.isSet(linkPath) && !pointLink(parser.value(linkPath), path))
            return false;
        return true;
    };
    auto goAway = [&] {
        gone = true;
        if (parser.isSet(pty)) {
            notifier->setEnabled(false);
            notifier->deleteLater();  // it may be the one reporting now
            notifier = nullptr;
            link.close();
        } else {
            listening = server.serverPort();
            server.close();  // refused while away
            for (const auto& client : std::as_const(clients))
                if (client) {
                    const linger reset{1, 0};  // a restarting indicator drops its connections
                    ::setsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                                 sizeof reset);
                    client->abort();
                }
        }
        QTimer::singleShot(awayMs, &app, [&] {
            QString path;
            if (parser.isSet(pty) && !plugIn(path)) {
                std::perror("norix-scale-sim: plugging back");
                QCoreApplication::exit(1);
                return;
            }
            if (!parser.isSet(pty) && !server.listen(QHostAddress::LocalHost, listening)) {
                std::fprintf(stderr, "norix-scale-sim: cannot listen again on 127.0.0.1:%u\n",
                             unsigned(listening));
                QCoreApplication::exit(1);
                return;
            }
            gone = false;
        });
    };
    auto sendFrame = [&] {
        if (gone)
            return;
        const Reading reading = program.next();
        broadcast(frame(*chosen, reading.weight, reading.stable));
        ++sent;
        if (maxFrames > 0 && sent >= maxFrames)
            QCoreApplication::quit();
        else if (unplugAfter > 0 && sent % unplugAfter == 0)
            goAway();
    };
    received = [&](const QByteArray& data) {
        if (command >= 0 && data.contains(char(command)))
            sendFrame();
    };
    if (parser.isSet(pty)) {
        QString path;
        if (!plugIn(path)) {
            std::perror("norix-scale-sim: pseudo-terminal");
            return 1;
        }
        std::printf("%s\n", qPrintable(parser.isSet(linkPath) ? parser.value(linkPath) : path));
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
