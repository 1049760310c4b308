/*
 * Builds the byte frames the simulated scale sends, one per call to frame. Each frame is STX, then
 * a body laid out for the chosen model with the weight and a stable or moving marker, then ETX.
 * modelFromName and modelName map between command-line names and Model values.
 */
#include "ScaleFrames.h"

#include <algorithm>
#include <cmath>

namespace norix::sim {

namespace {

constexpr char kStx = 2;
constexpr char kEtx = 3;

// Formats with three decimals and pads spaces on the left to width: 12.5 at width 8 gives "
// 12.500". The clamped maximum, 999.999, is 7 characters, so widths 7 and 8 always fit.
QByteArray fixed(double weight, int width) {
    return QByteArray::number(weight, 'f', 3).rightJustified(width, ' ');
}

// Rounds to whole thousandths and zero-pads to six digits: 12.345 gives "012345". 999.999 gives
// "999999", so clamped weights never exceed six digits.
QByteArray thousandths(double weight) {
    return QByteArray::number(qint64(std::llround(weight * 1000))).rightJustified(6, '0');
}

}  // namespace

std::optional<Model> modelFromName(const QString& name) {
    // Trimming and lowercasing let " Toledo " match "toledo".
    const QString n = name.trimmed().toLower();
    if (n == u"generic" || n == u"g")
        return Model::Generic;
    if (n == u"toledo")
        return Model::Toledo;
    if (n == u"lider")
        return Model::Lider;
    if (n == u"libratek")
        return Model::LibraTek;
    if (n == u"digitron")
        return Model::Digitron;
    return std::nullopt;
}

QString modelName(Model model) {
    switch (model) {
        case Model::Toledo:
            return QStringLiteral("toledo");
        case Model::Lider:
            return QStringLiteral("lider");
        case Model::LibraTek:
            return QStringLiteral("libratek");
        case Model::Digitron:
            return QStringLiteral("digitron");
        // Model::Generic is named here.
        default:
            return QStringLiteral("generic");
    }
}

QByteArray frame(Model model, double weight, bool stable) {
    // NaN and infinities become 0 and negative weights become 0, so the digit and width fields
    // above never overflow.
    weight = std::clamp(std::isfinite(weight) ? weight : 0.0, 0.0, 999.999);
    const char marker = stable ? 'E' : 'O';
    QByteArray f(1, kStx);
    switch (model) {
        case Model::Generic:
            f += marker;
            // A stable 12.345 kg gives STX "E   12.345 kg" ETX.
            f += ' ' + fixed(weight, 8) + " kg";
            break;
        case Model::Toledo:
            f += '0';
            f += marker;
            f += ' ' + thousandths(weight) + "000000";
            break;
        case Model::Lider:
            f += fixed(weight, 7);
            f += stable ? 'E' : 'I';
            break;
        case Model::LibraTek:
            // The marker plus 11 characters is padded to 18, and the 7-character weight follows,
            // giving the 25 characters between STX and ETX.
            f += (marker + QByteArray(" T  0.000 N")).leftJustified(18, ' ');
            f += fixed(weight, 7);
            break;
        case Model::Digitron:
            f += marker;
            f += ' ' + thousandths(weight);
            break;
    }
    f += kEtx;
    return f;
}

}  // namespace norix::sim
