#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The frames a scale indicator sends, per model, as the station's readers expect them. Every
// frame runs from STX (2) to ETX (3); stable and moving weights carry the marker 'E' or 'O'
// (Lider: 'E' or 'I'). Field positions (1-based, STX included) for a station's settings:
//   generic   STX m ' ' "%8.3f" " kg" ETX      marker at 2, weight at 4, 8 characters, 3 decimals
//   toledo    STX '0' m ' ' dddddd tttttt ETX  weight in thousandths (3 decimals), tare zero
//   lider     STX "%7.3f" m ETX                status is the last character before ETX
//   libratek  STX m ... (25 characters, weight "%7.3f" in the last 7) ETX
//   digitron  STX m ' ' dddddd ETX             marker at 2, weight at 4, 6 digits, 3 decimals
namespace norix::sim {

enum class Model { Generic, Toledo, Lider, LibraTek, Digitron };

std::optional<Model> modelFromName(const QString& name);
QString modelName(Model model);

// One frame; the weight is clamped to what the model's field holds (0 .. 999.999 kg).
QByteArray frame(Model model, double weight, bool stable);

}  // namespace norix::sim
