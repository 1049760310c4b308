/*
 * Decodes hexadecimal digits into text by cutting the input to an even length, turning it into
 * bytes and joining each byte pair into one code unit, low byte first.
 */
#include "HexText.h"

namespace norix::text {

QString fromUtf16LeHex(const QByteArray& hexadecimal) {
    const QByteArray even = hexadecimal.left(hexadecimal.size() - hexadecimal.size() % 2);
    const QByteArray bytes = QByteArray::fromHex(even);
    QString texto;
    texto.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        texto += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return texto;
}

}  // namespace norix::text
