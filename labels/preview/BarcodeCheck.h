#pragma once

#include "ZplPreview.h"

#include <QList>
#include <QString>

// Reads every barcode of a rendered label back from its image (zxing-cpp) and compares it with
// the data its field asked for and with the human-readable line printed with it.
namespace norix::labels::preview {

struct BarcodeReading {
    BarcodeField field;
    bool decoded = false;
    QString text;     // what was read back, GS1 data written with its identifiers in parentheses
    QString problem;  // empty when the barcode reads back as asked
};

QList<BarcodeReading> CheckBarcodes(const RenderedLabel& label);

// The problems of a label's barcodes, one line each ("^BC at 123: ..."); empty when all read back.
QStringList BarcodeProblems(const RenderedLabel& label);

}  // namespace norix::labels::preview
