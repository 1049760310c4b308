/*
 * Decodes each barcode the renderer recorded for a label, using zxing-cpp on a crop of the
 * rendered image, and turns each mismatch into one line of text. CheckBarcodes walks
 * label.barcodes in order. For each one it cuts the barcode's area plus a white margin out of the
 * grayscale image and lets the reader try only the symbology the ZPL command implies. It then
 * compares the result with the field's data and with its human-readable line. BarcodeProblems
 * keeps only the non-empty problem strings of those readings.
 */
#include "BarcodeCheck.h"

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace norix::labels::preview {

namespace {

// ^BC, and any command not listed, falls through to Code 128.
ZXing::BarcodeFormats formatOf(const BarcodeField& field) {
    if (field.command == QStringLiteral("^BE"))
        return ZXing::BarcodeFormat::EAN13;
    if (field.command == QStringLiteral("^B2"))
        return ZXing::BarcodeFormat::ITF;
    if (field.command == QStringLiteral("^BQ"))
        return ZXing::BarcodeFormat::QRCode;
    if (field.command == QStringLiteral("^BX"))
        return ZXing::BarcodeFormat::DataMatrix;
    return ZXing::BarcodeFormat::Code128;
}

// GS1 data compared without its parentheses and group separators: readers and lines write them
// differently.
QString comparable(QString text, bool gs1) {
    if (gs1)
        text.remove(u'(').remove(u')').remove(u'\x1D');
    return text;
}

}  // namespace

QList<BarcodeReading> CheckBarcodes(const RenderedLabel& label) {
    QList<BarcodeReading> readings;
    for (const BarcodeField& field : label.barcodes) {
        BarcodeReading reading;
        reading.field = field;
        // The barcode with a quiet zone around it, as a scanner sees it on the label.
        const int margin = 20;
        // The margin is twenty dots on each side: an area at (100,50) of 200x80 becomes (80,30) of
        // 240x120.
        const QRect area = field.area.adjusted(-margin, -margin, margin, margin);
        QImage crop(area.size(), QImage::Format_Grayscale8);
        crop.fill(255);
        // Only the part of the widened area that lies on the image is copied, and the rest of the
        // crop stays white. The copy moves one byte per dot, so the label image must be 8-bit
        // grayscale, which is how the renderer makes it.
        const QRect inside = area.intersected(label.image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            memcpy(crop.scanLine(y - area.top()) + (inside.left() - area.left()),
                   label.image.constScanLine(y) + inside.left(), size_t(inside.width()));
        ZXing::DecodeHints hints;
        hints.setFormats(formatOf(field));
        hints.setTryHarder(true);
        // Rotation is tried because a field turned by its orientation letter is cropped as it was
        // drawn.
        hints.setTryRotate(true);
        const ZXing::ImageView view(crop.constBits(), crop.width(), crop.height(), ZXing::ImageFormat::Lum,
                                    int(crop.bytesPerLine()));
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        reading.decoded = result.isValid();
        reading.text = QString::fromStdString(result.text());
        const QString where = QStringLiteral("%1 at %2").arg(field.command).arg(field.position);
        // Only the first problem found is kept, in this order: no decode, a missing GS1 symbology
        // identifier, differing data, then a printed line that differs with spaces ignored.
        if (!reading.decoded)
            reading.problem = QStringLiteral("%1: does not read back (\"%2\")").arg(where, field.data);
        else if (field.gs1 && result.symbologyIdentifier() != "]C1")
            reading.problem =
                QStringLiteral("%1: reads \"%2\" without the GS1 mark").arg(where, reading.text);
        else if (comparable(reading.text, field.gs1) != comparable(field.data, field.gs1))
            reading.problem = QStringLiteral("%1: reads \"%2\" where the field gives \"%3\"")
                                  .arg(where, reading.text, field.data);
        else if (!field.humanReadable.isEmpty() && comparable(field.humanReadable, field.gs1).remove(u' ') !=
                                                       comparable(reading.text, field.gs1).remove(u' '))
            reading.problem = QStringLiteral("%1: the line under it reads \"%2\" and the barcode \"%3\"")
                                  .arg(where, field.humanReadable, reading.text);
        readings.append(reading);
    }
    return readings;
}

QStringList BarcodeProblems(const RenderedLabel& label) {
    QStringList problems;
    for (const BarcodeReading& reading : CheckBarcodes(label))
        if (!reading.problem.isEmpty())
            problems << reading.problem;
    return problems;
}

}  // namespace norix::labels::preview
