#pragma once

#include <QString>

// Label numbers: the one formatter every label number goes through, so that every label of a
// job (and the station's first one) can be read back by the same barcode layout.
namespace norix::labels {

// The default mask: nine digits.
inline const QString kFormatoNumeroCaixa = QStringLiteral("000000000");

// `valor` written with `formato` (an empty mask is the default): each '0' is a digit that is
// always written, each '#' a digit written only when the number has it, anything else is copied;
// digits the mask has no room for go before the first placeholder. When `imprimeEmpresa`, the
// plant code, read as a number, follows in three digits; a plant code that is not a number gives
// an empty label number (a failed label).
QString FormataNumeroCaixa(qint64 valor, const QString& formato, bool imprimeEmpresa = false,
                           const QString& codigoFabrica = QString());

}  // namespace norix::labels
