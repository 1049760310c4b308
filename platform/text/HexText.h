#pragma once

#include <QByteArray>
#include <QString>

namespace norix::text {

// Text stored as hexadecimal digits of UTF-16LE code units (four digits a character, low byte
// first): two digits give a byte, an odd last digit is ignored, and so is a last lone byte.
QString fromUtf16LeHex(const QByteArray& hexadecimal);

}  // namespace norix::text
