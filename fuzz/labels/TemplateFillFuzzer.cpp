// Fuzzes template filling: the input is split at 0xFF into a template and two column values.
// However the values read, the filled text holds exactly the printer commands ("^" and "~") of
// the template: a value never adds one.
#include "PreencheModelo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArrayList parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xff');
    while (parts.size() < 3)
        parts.append(QByteArray());
    const QString modelo = QString::fromUtf8(parts[0]);
    const QStringList nomes{QStringLiteral("A"), QStringLiteral("b")};
    const QStringList valores{QString::fromUtf8(parts[1]), QString::fromUtf8(parts[2])};
    const QString texto = norix::labels::PreencheModelo(modelo, nomes, valores);
    const auto comandos = [](const QString& s) { return s.count(u'^') + s.count(u'~'); };
    if (comandos(texto) != comandos(modelo))
        std::abort();
    return 0;
}
