// Fuzzes record/field rendering: the input is split at 0xFF into column texts of two rows of a
// compiled layout (a constant and a value per record, one value read as hexadecimal UTF-16LE).
// In a ZPL label the rendered text holds exactly the printer commands ("^", "~") of the layout's
// constants: a value never adds one. A text label keeps every value as it is.
#include "U_ImpressaoLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

qsizetype comandos(const QString& s) {
    qsizetype n = 0;
    for (QChar c : s)
        n += c == u'^' || c == u'~';
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArrayList parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\xff');
    while (parts.size() < 8)
        parts.append(QByteArray());
    const QStringList nomes{QStringLiteral("X1_1"), QStringLiteral("X1_2"), QStringLiteral("X2_1"),
                            QStringLiteral("X2_2UNICODE")};
    const QList<bool> valores{false, true, false, true};
    QList<QStringList> linhas;
    qsizetype esperados = 0;
    for (int linha = 0; linha < 2; ++linha) {
        QStringList colunas;
        for (int c = 0; c < 4; ++c)
            colunas << QString::fromUtf8(parts[linha * 4 + c]);
        esperados += comandos(colunas[0]) + comandos(colunas[2]);
        linhas << colunas;
    }
    const QStringList zpl = norix::labels::LinhasRegistroCampo(nomes, valores, linhas, true);
    if (zpl.size() != 4 || comandos(zpl.join(QString())) != esperados)
        std::abort();
    const QStringList texto = norix::labels::LinhasRegistroCampo(nomes, valores, linhas, false);
    if (texto.size() != 4 || !texto[0].endsWith(linhas[0][1]) || !texto[2].endsWith(linhas[1][1]))
        std::abort();
    return 0;
}
