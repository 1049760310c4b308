/*
 * Writes a box number through a digit mask: the number is padded to the mask's required digits,
 * then its digits fill the placeholders from the right, with any overflow going into the first
 * placeholder, and an optional three-digit plant code is appended.
 */
#include "NumeroCaixa.h"

namespace norix::labels {

namespace {
bool marcador(QChar c) {
    return c == u'0' || c == u'#';
}
}  // namespace

QString FormataNumeroCaixa(qint64 valor, const QString& formato, bool imprimeEmpresa,
                           const QString& codigoFabrica) {
    const QString mascara = formato.trimmed().isEmpty() ? kFormatoNumeroCaixa : formato.trimmed();
    QString digitos = QString::number(valor < 0 ? -valor : valor);
    // The digits from the first '0' on are always written.
    const qsizetype primeiroZero = mascara.indexOf(u'0');
    // Each placeholder from the first '0' on counts as required, so mask "#0.00" with 7 pads the
    // digits to "007" and gives "0.07".
    if (primeiroZero >= 0) {
        qsizetype obrigatorios = 0;
        for (qsizetype i = primeiroZero; i < mascara.size(); ++i)
            obrigatorios += marcador(mascara.at(i)) ? 1 : 0;
        if (digitos.size() < obrigatorios)
            digitos = QString(obrigatorios - digitos.size(), u'0') + digitos;
    }
    // With no '0' in the mask a zero prints no digits, so "##" with 0 gives an empty string.
    if (valor == 0 && primeiroZero < 0)
        digitos.clear();

    qsizetype primeiroMarcador = -1;
    for (qsizetype i = 0; i < mascara.size() && primeiroMarcador < 0; ++i)
        if (marcador(mascara.at(i)))
            primeiroMarcador = i;

    QString resultado;
    qsizetype resta = digitos.size();
    for (qsizetype i = mascara.size() - 1; i >= 0; --i) {
        const QChar c = mascara.at(i);
        if (!marcador(c)) {
            resultado.prepend(c);
            continue;
        }
        // The leftmost placeholder takes every digit still left: mask "00" with 12345 gives
        // "12345".
        if (i == primeiroMarcador) {
            resultado.prepend(digitos.left(resta));
            resta = 0;
        } else if (resta > 0) {
            resultado.prepend(digitos.at(--resta));
        }
    }
    if (primeiroMarcador < 0)
        resultado += digitos;
    if (valor < 0)
        resultado.prepend(u'-');
    if (imprimeEmpresa) {
        bool numero = false;
        const qint64 fabrica = codigoFabrica.trimmed().toLongLong(&numero);
        if (!numero)
            return QString();
        resultado += QStringLiteral("%1").arg(fabrica, 3, 10, QLatin1Char('0'));
    }
    return resultado;
}

}  // namespace norix::labels
