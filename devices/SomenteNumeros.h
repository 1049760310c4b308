#pragma once

#include <QString>

#include <optional>

namespace norix {

// The characters "0".."9" of the text, in order; everything else is dropped.
QString SomenteNumeros(const QString& texto);

// A number written as the scale routines read them: optional blanks, an optional sign, digits
// with an optional "." and fraction, an optional exponent, optional blanks. Nothing else.
std::optional<double> converteNumero(const QString& texto);

}  // namespace norix
