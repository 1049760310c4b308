#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace norix::labels::preview {
class PreviewPrinter;
}

// A raw TCP printer on a loopback port: keeps what each connection sends (and writes it to a
// folder when asked), answers "~HS" with a chosen state, and misbehaves on cue: it can refuse or
// reset connections, stall, never answer "~HS", or report the label still in its buffer for a
// number of status requests. Runs on its own thread, so a test can send to it from its own.
namespace norix::tools {

class PrinterCapture {
public:
    enum class Mode {
        Accept,      // take everything
        Refuse,      // close each connection at once, before reading anything
        Drop,        // read the first bytes, then reset the connection
        ResetAfter,  // reset the connection once it delivered `resetAfter` bytes of job data
        Stall,       // accept and read nothing (a small receive buffer: a printer that is full)
    };
    struct State {
        bool paperOut = false;
        bool paused = false;
        bool headOpen = false;
        bool ribbonOut = false;
        int formatsInBuffer = 0;
        int labelsRemaining = 0;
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
    // Bytes of job data after which a connection is reset (Mode::ResetAfter).
    void setResetAfter(qint64 bytes) { resetAfter_ = bytes; }
    void setState(State state);
    void setAnswersStatus(bool answers) { answersStatus_ = answers; }
    // Once a connection has sent job data, its next `polls` status requests report one format in
    // the buffer and one label remaining, the later ones the state as set; negative: never clear.
    void setBusyPolls(int polls) { busyPolls_ = polls; }

    // Bytes of each finished connection, in order (status requests left out). A connection reset
    // after its job data (Mode::ResetAfter) keeps what it received.
    QList<QByteArray> jobs() const;
    // Waits (at most `timeoutMs`) until `count` connections have finished.
    bool waitForJobs(int count, int timeoutMs = 10000) const;
    // Status requests ("~HS") received so far, answered or not.
    int statusRequests() const { return statusRequests_; }
    // The "~HS" answer for a state: three framed strings.
    static QByteArray statusAnswer(const State& state);

    // Splits what a connection sent into job data and status requests, in order: `pending` holds
    // what was received and not yet split. Returns the job data up to the first "~HS" request and
    // removes both from `pending`, setting `request`; without a request, returns the job data
    // there is, keeping a tail that may begin one ("~" or "~H") until more arrives or `final`.
    static QByteArray takeJobData(QByteArray& pending, bool& request, bool final = false);

    // One connection's stream as the capture frames it, however it was cut into reads: the job
    // data, and the status requests wherever they stand.
    class Framing {
    public:
        // The bytes of one read.
        void receive(const char* data, qsizetype size) { pending_.append(data, size); }
        // Adds the next job data to `job()`; true when it stopped at a status request (taken
        // out, to be answered now), false once what arrived is used up.
        bool next() {
            bool request = false;
            job_ += takeJobData(pending_, request);
            return request;
        }
        // The connection ended: what is left is job data.
        void finish() {
            bool request = false;
            job_ += takeJobData(pending_, request, true);
        }
        const QByteArray& job() const { return job_; }

    private:
        QByteArray pending_;
        QByteArray job_;
    };

    // Draws each job-N.prn's labels beside it as job-N.png (job-N-2.png, ... for more labels of one
    // job) at `dpi`, with the graphics earlier jobs stored, as the printer keeps them; 0 draws
    // nothing (the default). Drawing needs a QGuiApplication.
    void setPreviewDpi(int dpi);

    // Acknowledges every read at once (TCP_QUICKACK), as a printer whose network stack does not
    // delay its acknowledgements; by default the system's delayed acknowledgements apply.
    void setQuickAck(bool quick) { quickAck_ = quick; }

private:
    void run();
    void serve(int client);
    void stall(int client);
    void keep(const QByteArray& job);
    void writePreview(const QByteArray& job, const QString& base);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    quint16 port_ = 0;
    QString folder_;
    bool append_;
    std::atomic<Mode> mode_{Mode::Accept};
    std::atomic<qint64> resetAfter_{0};
    std::atomic<bool> answersStatus_{true};
    std::atomic<int> busyPolls_{0};
    std::atomic<bool> quickAck_{false};
    std::atomic<int> statusRequests_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    State state_;
    QList<QByteArray> jobs_;
    int fileNumber_ = 0;  // of the last job-N.prn written
    std::unique_ptr<labels::preview::PreviewPrinter> preview_;
    std::thread thread_;
};

}  // namespace norix::tools
