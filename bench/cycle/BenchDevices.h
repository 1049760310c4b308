#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// The devices of the cycle benchmark: a scale on a pseudo-terminal and a raw TCP label printer on
// a loopback port that notes when each label's last byte arrived.
namespace norix::bench {

// Nanoseconds of the machine's monotonic clock.
qint64 agoraNs();

// A pseudo-terminal: the station opens `path()`; what `escreve` writes, the station reads.
class BalancaPty {
public:
    BalancaPty();
    ~BalancaPty();
    BalancaPty(const BalancaPty&) = delete;
    BalancaPty& operator=(const BalancaPty&) = delete;
    const QString& path() const { return path_; }
    void escreve(const QByteArray& quadro);

private:
    int mestre_ = -1;
    int escravo_ = -1;  // kept open, so the line never hangs up between the station's opens
    QString path_;
};

// Answers a status request ("~HS") as a ready printer and keeps each connection's bytes and the
// time its last byte arrived. Runs on its own thread; a label that arrived wakes the application's
// thread, so a wait for it in the event loop sleeps until then.
class ImpressoraCaptura {
public:
    ImpressoraCaptura();
    ~ImpressoraCaptura();
    ImpressoraCaptura(const ImpressoraCaptura&) = delete;
    ImpressoraCaptura& operator=(const ImpressoraCaptura&) = delete;

    QString endereco() const { return QStringLiteral("127.0.0.1:%1").arg(porta_); }
    // Waits until `quantidade` labels have arrived; false after `limiteMs`.
    bool aguarda(int quantidade, int limiteMs) const;
    // The time (agoraNs) the last byte of label `i` arrived, and its bytes.
    qint64 chegada(int i) const;
    QByteArray etiqueta(int i) const;

private:
    void atende();
    void recebe(int cliente);

    int escuta_ = -1;
    int acorda_[2] = {-1, -1};
    quint16 porta_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable chegou_;
    QList<QByteArray> etiquetas_;
    QList<qint64> chegadas_;
    std::thread thread_;
};

}  // namespace norix::bench
