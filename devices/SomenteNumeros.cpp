/*
 * Keeps only the digits of a text, and turns a plain decimal text into a double by checking its
 * whole shape by hand before std::from_chars parses it.
 */
#include "SomenteNumeros.h"

#include <charconv>
#include <cmath>

namespace norix {

QString SomenteNumeros(const QString& texto) {
    QString digits;
    digits.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

std::optional<double> converteNumero(const QString& texto) {
    const QString trimmed = texto.trimmed();
    // Only plain ASCII numbers; from_chars does not take a leading "+".
    QByteArray text = trimmed.toLatin1();
    if (text.isEmpty() || trimmed.size() != text.size())
        return std::nullopt;
    const bool plus = text.startsWith('+');
    if (plus)
        text.remove(0, 1);
    // The "+" was already removed, so "+-5" is rejected here rather than read as -5.
    if (text.startsWith('-') && plus)
        return std::nullopt;
    qsizetype i = text.startsWith('-') ? 1 : 0;
    qsizetype digits = 0;
    auto isDigit = [&](qsizetype at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    while (isDigit(i))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (isDigit(i))
            ++i, ++digits;
    }
    // At least one digit before or after the point is needed: "5." and ".5" pass, while ".", "-"
    // and "-." fail.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent needs a digit after its optional sign, so "1e" and "1e+" fail.
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != text.size())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // A value out of range, such as "1e400", makes from_chars report an error, so it gives no
    // value rather than infinity.
    if (error != std::errc() || end != text.constData() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace norix
