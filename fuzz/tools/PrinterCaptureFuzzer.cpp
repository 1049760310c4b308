// Fuzzes the printer capture's framing, as its connections use it: each input is one connection's
// bytes, cut into reads (a 0xFF byte ends a read). The capture keeps the connection's bytes as the
// job, less the host status requests ("~HS") wherever they stand, whichever way the stream was
// cut, and answers each of those requests as it completes, in order.
#include "PrinterCapture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayList reads =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xff');
    norix::tools::PrinterCapture::Framing framing;
    QByteArray sent;
    qsizetype answered = 0;
    for (const QByteArray& piece : reads) {
        framing.receive(piece.constData(), piece.size());
        sent += piece;
        while (framing.next()) {
            ++answered;
            // A request is answered once its three bytes arrived, never before.
            if (sent.count("~HS") < answered)
                std::abort();
        }
    }
    framing.finish();
    // Status requests are taken out wherever they stand, left to right, each answered once.
    qsizetype requests = 0;
    QByteArray job;
    for (qsizetype from = 0;;) {
        const qsizetype at = sent.indexOf("~HS", from);
        if (at < 0) {
            job += sent.mid(from);
            break;
        }
        job += sent.mid(from, at - from);
        from = at + 3;
        ++requests;
    }
    if (answered != requests || framing.job() != job)
        std::abort();
    return 0;
}
