#pragma once

#include <QByteArray>
#include <atomic>
#include <thread>

namespace norix::test {

// A loopback TCP proxy between a client and a server that cuts the client's connection, on cue,
// at the first message of the client holding `marker` (a COMMIT to PostgreSQL, for instance):
// either after passing it on (the server acts on it, the client never hears back) or instead of
// passing it on (the server never sees it). Connections made afterwards pass untouched.
class CuttingProxy {
public:
    enum class Cut { None, AfterForwarding, BeforeForwarding };

    explicit CuttingProxy(int serverPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int port() const { return port_; }
    void arm(Cut cut, const QByteArray& marker);
    bool cutDone() const { return done_; }

private:
    void acceptLoop();
    void relay(int client);

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<Cut> cut_{Cut::None};
    std::atomic<bool> done_{false};
    QByteArray marker_;
    std::thread acceptor_;
};

}  // namespace norix::test
