#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// Counts the round trips of the PostgreSQL connections that go through it: a relay on a Unix
// socket of its own (connect with host = folder(), the server's port) that passes every byte
// between client and server and counts each client message that the client then waits on: a
// simple query ('Q', what a prepare, a run and a release of the Qt driver are) or the Sync ('S')
// that ends an extended-protocol exchange. A message is counted before it reaches the server, so
// the count is complete once its reply has arrived.
class RoundTripCounter {
public:
    RoundTripCounter(const QString& serverSocketFolder, int port);
    ~RoundTripCounter();
    RoundTripCounter(const RoundTripCounter&) = delete;
    RoundTripCounter& operator=(const RoundTripCounter&) = delete;

    QString folder() const { return folder_.path(); }
    quint64 roundTrips() const { return roundTrips_.load(); }

private:
    void relay();

    QTemporaryDir folder_;
    QString server_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::atomic<quint64> roundTrips_{0};
    std::thread thread_;
};
