#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// A preview of ZPL labels as a thermal printer prints them: the printer text is split into its
// commands (each with its byte position), and every label (^XA ... ^XZ) is drawn into a
// monochrome image at the printer's resolution and the label's size. Barcodes are drawn by zint.
// A command the preview does not draw is listed with its position, never dropped silently.
namespace norix::labels::preview {

// One command as the printer reads it: its name with the prefix ("^FO", "~DG", "^A" for a font
// whose name is the first character of `parameters`), what follows it up to the next command
// (line ends taken out) and the byte position of its prefix.
struct ZplCommand {
    QString name;
    QByteArray parameters;
    qsizetype position = 0;
};

// The commands of a printer text; the prefixes may be changed on the way (^CC, ~CC, ^CT, ~CT).
// At most `maxCommands` are returned (the rest of a larger text is one last "" command).
QList<ZplCommand> ParseZpl(const QByteArray& zpl, qsizetype maxCommands = 200000);

// A command the preview did not draw, or drew only in part, and why.
struct NotRendered {
    QString command;
    qsizetype position = 0;
    QString reason;
};

// A barcode as the label asks for it: its command, the data it must carry (after ^FH escapes and
// the code's own control sequences) and the human-readable line drawn with it (empty: none),
// where it was drawn on the label.
struct BarcodeField {
    QString command;  // "^BC", "^BE", "^B2", "^BQ", "^BX"
    QString data;
    QString humanReadable;
    bool gs1 = false;
    QRect area;
    qsizetype position = 0;
};

struct RenderedLabel {
    QImage image;  // QImage::Format_Grayscale8, black on white
    int dpi = 203;
    QList<NotRendered> notRendered;
    QList<BarcodeField> barcodes;
    qsizetype position = 0;  // of its ^XA
};

struct PreviewOptions {
    int dpi = 203;  // 203, 300 or 600
    // The label's size in dots when the label does not give it (^PW, ^LL); zero: 4 inches wide and
    // as long as what is drawn (at least 1 inch).
    int widthDots = 0;
    int heightDots = 0;
};

// The dots a printer resolution code of the terminal's settings gives ("1" 203, "2" 300, "3" 600).
int DpiOfResolutionCode(const QString& code);

// A printer's memory for the preview: graphics stored with ~DG stay for later labels and later
// texts, as the printer keeps them, and so do the encoding (^CI) and the label size (^PW, ^LL).
class PreviewPrinter {
public:
    explicit PreviewPrinter(PreviewOptions options = {});

    // Every label of the text, in order. Commands outside a label that the preview does not take
    // are in `notRenderedOutside()` afterwards.
    QList<RenderedLabel> render(const QByteArray& zpl);
    const QList<NotRendered>& notRenderedOutside() const { return outside_; }

    struct Graphic {
        int bytesPerRow = 0;
        int rows = 0;
        QByteArray bits;  // rows * bytesPerRow, most significant bit first, 1 = black
    };
    const QHash<QString, Graphic>& graphics() const { return graphics_; }

    // Bounds that keep any text cheap to render.
    static constexpr int kMaxDots = 4096;              // of a label's width or length
    static constexpr int kMaxLabels = 256;             // per text
    static constexpr int kMaxFieldsPerLabel = 4000;    // drawn fields
    static constexpr int kMaxGraphicBytes = 1 << 21;   // one stored graphic
    static constexpr int kMaxGraphicsBytes = 1 << 24;  // all of them

private:
    friend class LabelRenderer;
    // Stores the graphic of a ~DG command; why it was not stored, or empty.
    QString storeGraphic(const QByteArray& parameters);
    PreviewOptions options_;
    QHash<QString, Graphic> graphics_;
    qsizetype graphicsBytes_ = 0;
    int encoding_ = 0;  // the last ^CI
    int widthDots_ = 0;
    int heightDots_ = 0;
    QList<NotRendered> outside_;
};

// Renders every label of a printer text on a fresh printer.
QList<RenderedLabel> RenderZpl(const QByteArray& zpl, const PreviewOptions& options = {});

// The image as a small PNG (one bit a dot).
bool SavePng(const QImage& image, const QString& path);

}  // namespace norix::labels::preview
