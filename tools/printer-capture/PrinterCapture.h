#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A raw TCP printer on a loopback port: keeps what each connection sends (and writes it to a
// folder when asked), answers "~HS" with a chosen state, and can refuse or drop connections.
// Runs on its own thread, so a test can send to it from its own.
namespace norix::tools {

class PrinterCapture {
public:
    enum class Mode {
        Accept,  // take everything
        Refuse,  // close each connection at once, before reading anything
        Drop,    // read the first bytes, then reset the connection
    };
    struct State {
        bool paperOut = false;
        bool paused = false;
        bool headOpen = false;
        bool ribbonOut = false;
    };

    // Listens on 127.0.0.1:port (0 = any free port). `folder` non-empty: each connection is also
    // written to "job-N.prn" there, or appended to "capture.prn" when `append`.
    explicit PrinterCapture(quint16 port = 0, QString folder = QString(), bool append = false);
    ~PrinterCapture();
    PrinterCapture(const PrinterCapture&) = delete;
    PrinterCapture& operator=(const PrinterCapture&) = delete;

    quint16 port() const { return port_; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    void setMode(Mode mode) { mode_ = mode; }
    void setState(State state);
    void setAnswersStatus(bool answers) { answersStatus_ = answers; }

    // Bytes of each finished connection, in order (status requests left out).
    QList<QByteArray> jobs() const;
    // Waits (at most `timeoutMs`) until `count` connections have finished.
    bool waitForJobs(int count, int timeoutMs = 10000) const;
    // The "~HS" answer for a state: three framed strings.
    static QByteArray statusAnswer(const State& state);

private:
    void run();
    void serve(int client);
    void keep(const QByteArray& job);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    quint16 port_ = 0;
    QString folder_;
    bool append_;
    std::atomic<Mode> mode_{Mode::Accept};
    std::atomic<bool> answersStatus_{true};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    State state_;
    QList<QByteArray> jobs_;
    int fileNumber_ = 0;  // of the last job-N.prn written
    std::thread thread_;
};

}  // namespace norix::tools
