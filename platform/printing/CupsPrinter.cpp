#include "CupsPrinter.h"

#include "PrinterChannel.h"

#include <cups/cups.h>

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
    const char* mime = format == JobFormat::Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.toUtf8().constData(), mime, 1) !=
        HTTP_STATUS_CONTINUE) {
        const QString error = lastError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw PrinterError(Stage::Write, error);
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) ==
                         HTTP_STATUS_CONTINUE;
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!written || finished > IPP_STATUS_OK_CONFLICTING) {
        const QString error = lastError();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw PrinterError(Stage::Write, error);
    }
    return job;
}

}  // namespace norix::printing
