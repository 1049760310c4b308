/*
 * Sends print jobs to CUPS queues and confirms whether their bytes left the spooler. Each public
 * call takes its own Destinations snapshot, freed when it goes out of scope. submitJob checks that
 * the queue is ready, creates a job and streams the bytes as its single document. It then polls
 * the job's IPP state, with growing pauses, until the server hands the job to its backend.
 * Failures are thrown as PrinterError with a stage; the trailing true marks outcomes where the
 * bytes may already be at the printer.
 */
#include "CupsPrinter.h"

#include "PrinterChannel.h"
#include "PrinterSettings.h"
#include "settings/TerminalSettings.h"

#include <QDeadlineTimer>

#include <cups/cups.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace norix::printing {

namespace {

// The destinations of the server, freed with the object.
class Destinations {
public:
    Destinations() : count_(cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_)) {}
    ~Destinations() { cupsFreeDests(count_, dests_); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;
    cups_dest_t* begin() const { return dests_; }
    cups_dest_t* end() const { return dests_ + count_; }
    // Instances are skipped, so a name matches only a base destination, by exact, case-sensitive
    // comparison.
    const cups_dest_t* find(const QString& name) const {
        for (const cups_dest_t& d : *this)
            if (!d.instance && QString::fromUtf8(d.name) == name)
                return &d;
        return nullptr;
    }

private:
    cups_dest_t* dests_ = nullptr;
    int count_ = 0;
};

QString lastError() {
    return QString::fromUtf8(cupsLastErrorString());
}

void requireReady(const cups_dest_t& dest, const QString& queue) {
    // IPP printer-state 5 = stopped (disabled queue): its jobs would wait unprinted.
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    if (state && QByteArray(state) == "5")
        throw PrinterError(Stage::NotReady, QStringLiteral("Fila %1 parada.").arg(queue));
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    if (accepting && QByteArray(accepting) == "false")
        throw PrinterError(Stage::NotReady, QStringLiteral("Fila %1 não aceita impressões.").arg(queue));
}

// The job's IPP state (ipp_jstate_t); 0 when the server did not say.
int jobState(int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // Any failed request or missing attribute yields 0, which the waiting, ended and completed
    // tests all reject, so callers treat 0 as an unknown state.
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* const wanted[] = {"job-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    int state = 0;
    if (response) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = ippGetInteger(a, 0);
        ippDelete(response);
    }
    return state;
}

bool waiting(int state) {
    return state == IPP_JSTATE_PENDING || state == IPP_JSTATE_HELD;
}

bool ended(int state) {
    return state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED;
}

void pause(int& ms, const QDeadlineTimer& deadline) {
    // Sleeps the current step but never past the deadline, then doubles the step up to 250 ms: 20,
    // 40, 80, 160, 250, 250 and so on.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<qint64>(ms, std::max<qint64>(deadline.remainingTime(), 0))));
    ms = std::min(ms * 2, 250);
}

int jobTimeoutMs() {
    bool ok = false;
    const int value = settings::terminalSettings()->value(kCupsJobTimeout).toInt(&ok);
    // A missing, non-numeric or negative setting gives 30 seconds; 0 is accepted and leaves
    // exactly one poll before the deadline counts as expired.
    return ok && value >= 0 ? value : 30000;
}

// Cancels a job that never left the spooler and checks that it is cancelled: then nothing of it
// reached a printer. A job that went out meanwhile is confirmed; one that started is unconfirmed.
void cancelWaitingJob(const QByteArray& queue, int job, const QString& why) {
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
    const QDeadlineTimer deadline(5000);
    int ms = 20;
    for (;;) {
        const int state = jobState(job);
        if (ended(state))
            throw PrinterError(Stage::NotReady, why + QStringLiteral(" O trabalho foi cancelado."));
        if (state == IPP_JSTATE_COMPLETED)
            return;
        // A state that is neither waiting nor final, such as processing or the unknown 0, means
        // printing may have begun, so the error is marked unconfirmed.
        if (!waiting(state) || deadline.hasExpired())
            throw PrinterError(Stage::Write, why + QStringLiteral(" O cancelamento não se confirmou."), true);
        pause(ms, deadline);
    }
}

// Waits until the server handed the job to its backend ("completed"). At the deadline a job still
// pending or held is cancelled (not sent once the cancel shows); one being processed is
// unconfirmed: its bytes may be at the printer.
void waitHandedOver(const QString& queue, int job) {
    const QDeadlineTimer deadline(jobTimeoutMs());
    const QString where = QStringLiteral("Fila %1, trabalho %2:").arg(queue).arg(job);
    bool started = false;
    int ms = 20;
    for (;;) {
        const int state = jobState(job);
        if (state == IPP_JSTATE_COMPLETED)
            return;
        // started latches: a job seen processing or stopped even once is never cancelled as
        // waiting, even if a later poll reports it pending again.
        started = started || state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_STOPPED;
        if (ended(state))
            throw PrinterError(Stage::Write, where + QStringLiteral(" cancelado ou abortado no servidor."),
                               started);
        if (deadline.hasExpired()) {
            if (waiting(state) && !started) {
                // A confirmed cancel throws from cancelWaitingJob; if the job completed meanwhile,
                // that call returns and the job counts as handed over.
                cancelWaitingJob(queue.toUtf8(), job, where + QStringLiteral(" não saiu da fila no prazo."));
                return;
            }
            throw PrinterError(Stage::Write, where + QStringLiteral(" não concluído no prazo."), true);
        }
        pause(ms, deadline);
    }
}

}  // namespace

QString findQueue(const QString& fragment) {
    const Destinations dests;
    for (const cups_dest_t& d : dests)
        if (!d.instance && QString::fromUtf8(d.name).contains(fragment, Qt::CaseInsensitive))
            return QString::fromUtf8(d.name);
    return QString();
}

bool hasQueue(const QString& name) {
    const Destinations dests;
    return dests.find(name) != nullptr;
}

QString defaultQueue() {
    const Destinations dests;
    for (const cups_dest_t& d : dests)
        if (!d.instance && d.is_default)
            return QString::fromUtf8(d.name);
    return QString();
}

int submitJob(const QString& queue, const QByteArray& bytes, JobFormat format, const QString& title) {
    const Destinations dests;
    const cups_dest_t* dest = queue.isEmpty() ? nullptr : dests.find(queue);
    if (!dest)
        throw PrinterError(Stage::Open,
                           QStringLiteral("Fila de impressão \"%1\" não localizada.").arg(queue));
    requireReady(*dest, queue);
    const QByteArray name = queue.toUtf8();
    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.toUtf8().constData(), 0, nullptr);
    if (job == 0)
        throw PrinterError(Stage::Open, lastError());
    // Only Raw and Pdf have their own MIME type; any other format is sent as plain text.
    const char* mime = format == JobFormat::Raw   ? CUPS_FORMAT_RAW
                       : format == JobFormat::Pdf ? CUPS_FORMAT_PDF
                                                  : CUPS_FORMAT_TEXT;
    // The final 1 marks this as the job's last document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.toUtf8().constData(), mime, 1) !=
        HTTP_STATUS_CONTINUE) {
        const QString error = lastError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw PrinterError(Stage::Write, error);
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) ==
                         HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    // On a short write or a non-success finish status the job is cancelled, which throws unless
    // the job has already completed; in that case polling continues below.
    if (!written || finished > IPP_STATUS_OK_CONFLICTING)
        cancelWaitingJob(name, job, lastError());
    waitHandedOver(queue, job);
    // The server's job id is returned only after the job is confirmed handed over.
    return job;
}

}  // namespace norix::printing
