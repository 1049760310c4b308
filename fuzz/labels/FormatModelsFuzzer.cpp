// Fuzzes the format-model formatter: the input is split at 0xFF into a value, a model and an NLS
// setting. A bad model or value may be refused (FormatModelError); anything else must not happen.
#include "routines/FormatModels.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArrayList parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xff');
    while (parts.size() < 3)
        parts.append(QByteArray());
    const QString valor = QString::fromLatin1(parts[0].left(64));
    const QString modelo = QString::fromLatin1(parts[1].left(64));
    const QString nls = QString::fromLatin1(parts[2].left(64));
    try {
        norix::suite::formatNumber(valor, modelo, nls);
    } catch (const norix::suite::FormatModelError&) {
    }
    try {
        norix::suite::formatDate(QDateTime(QDate(2026, 1 + int(size % 12), 1 + int(size % 28)),
                                           QTime(int(size % 24), int(size % 60), int(size % 59))),
                                 modelo);
    } catch (const norix::suite::FormatModelError&) {
    }
    return 0;
}
