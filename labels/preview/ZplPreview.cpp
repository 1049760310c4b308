/*
 * Turns ZPL text into preview images, one per ^XA...^XZ label, and records what it could not draw.
 * ParseZpl splits the bytes into named commands with their offsets. PreviewPrinter::render groups
 * them into labels and hands each range to a new LabelRenderer. State kept on the printer (stored
 * ~DG graphics, the ^CI encoding, ^PW and ^LL sizes) carries from one label to the next. Within a
 * label, field commands collect in one pending field until ^FS or a new origin. finishField then
 * draws that field as text with Qt fonts, as a barcode encoded by zint, or as a graphic, and
 * records each barcode with its area for the read-back check.
 */
#include "ZplPreview.h"

#include <zint.h>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <memory>

namespace norix::labels::preview {

namespace {

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// The characters 0x80-0x9F of Windows-1252; the others are Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Each byte becomes one character: 0x80-0x9F go through the table, and every other byte maps to
// the code point of the same value. No byte is dropped, so the result has as many characters as
// the input has bytes.
QString fromCp1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

// Both letter cases are accepted. The -1 marks a byte that is not a hex digit, and callers test
// for it before using the value.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = upper(c);
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parameters split at commas, each trimmed of blanks.
QList<QByteArray> split(const QByteArray& parameters) {
    QList<QByteArray> list = parameters.split(',');
    for (QByteArray& p : list)
        p = p.trimmed();
    return list;
}

// An out-of-range index yields an empty array, so the parameter readers below treat missing
// trailing parameters the same as empty ones.
QByteArray at(const QList<QByteArray>& list, qsizetype i) {
    return i < list.size() ? list[i] : QByteArray();
}

// An integer parameter, `fallback` when absent or not a number, clamped to [lo, hi].
int number(const QList<QByteArray>& list, qsizetype i, int fallback, int lo, int hi) {
    // The parameter is parsed as a double, so "12.7" is accepted and truncated to 12. With lo 1
    // and hi 10, "abc" or an empty parameter gives the clamped fallback, and "-3" gives 1.
    bool ok = false;
    const double v = at(list, i).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::clamp(fallback, lo, hi);
    return int(std::clamp(v, double(lo), double(hi)));
}

// Only the first character counts, upper-cased, so "yes" reads as 'Y'.
char letter(const QList<QByteArray>& list, qsizetype i, char fallback) {
    const QByteArray p = at(list, i);
    return p.isEmpty() ? fallback : upper(p[0]);
}

bool yesNo(const QList<QByteArray>& list, qsizetype i, bool fallback) {
    const char c = letter(list, i, fallback ? 'Y' : 'N');
    return c == 'Y';
}

char orientationOf(char c, char fallback) {
    return (c == 'N' || c == 'R' || c == 'I' || c == 'B') ? c : fallback;
}

// The name of a stored graphic: the device is not part of it, the extension defaults to ".GRF".
QString graphicName(QByteArray name) {
    // For example " r:logo " becomes "LOGO.GRF" and "E:SIGN.PNG" becomes "SIGN.PNG". Storing and
    // recalling both go through here, so they match regardless of device prefix and letter case.
    name = name.trimmed().toUpper();
    if (const qsizetype colon = name.indexOf(':'); colon >= 0)
        name = name.mid(colon + 1);
    if (!name.contains('.'))
        name += ".GRF";
    return QString::fromLatin1(name);
}

// The dots of a ~DG graphic's data: hexadecimal, with the printer's run-length compression
// (G-Y and g-z repeat the next digit; "," fills the row with zeros, "!" with ones, ":" repeats
// the previous row), or ":B64:"/":Z64:" base64 data.
QByteArray graphicBits(const QByteArray& data, int bytesPerRow, int rows) {
    // The result has exactly bytesPerRow * rows bytes, zero-filled, whatever the data holds. Short
    // data leaves the remaining rows blank, and surplus data is ignored.
    const qsizetype total = qsizetype(bytesPerRow) * rows;
    QByteArray bits(total, '\0');
    if (data.startsWith(":B64:") || data.startsWith(":Z64:")) {
        QByteArray payload = data.mid(5);
        if (const qsizetype colon = payload.indexOf(':'); colon >= 0)
            payload.truncate(colon);  // the CRC that follows
        QByteArray decoded = QByteArray::fromBase64(payload);
        if (data.startsWith(":Z64:")) {
            // qUncompress expects the expected size as four big-endian bytes before the zlib
            // stream, so the graphic's own byte count is put in front. If decompression fails, the
            // decoded data is empty and the graphic stays blank.
            QByteArray framed(4, '\0');
            framed[0] = char((total >> 24) & 0xFF);
            framed[1] = char((total >> 16) & 0xFF);
            framed[2] = char((total >> 8) & 0xFF);
            framed[3] = char(total & 0xFF);
            decoded = qUncompress(framed + decoded);
        }
        std::copy_n(decoded.constData(), std::min<qsizetype>(decoded.size(), total), bits.data());
        return bits;
    }
    // Hex data is collected as digit characters, one row at a time with two digits per byte, and
    // packed into bytes when the row closes.
    const qsizetype digitsPerRow = qsizetype(bytesPerRow) * 2;
    QByteArray row(digitsPerRow, '0');
    QByteArray previous(digitsPerRow, '0');
    qsizetype column = 0;
    int rowIndex = 0;
    int repeat = 0;
    // Closes the current row: unwritten columns get `fill`, digit pairs are packed into the row's
    // bytes, and the row becomes the one that ":" repeats.
    auto endRow = [&](char fill) {
        for (; column < digitsPerRow; ++column)
            row[column] = fill;
        for (qsizetype c = 0; c < bytesPerRow; ++c)
            bits[qsizetype(rowIndex) * bytesPerRow + c] =
                char(hexValue(row[2 * c]) * 16 + hexValue(row[2 * c + 1]));
        previous = row;
        row.fill('0');
        column = 0;
        ++rowIndex;
    };
    for (qsizetype i = 0; i < data.size() && rowIndex < rows; ++i) {
        const char c = data[i];
        // Counts add up before a digit: "J" is 4 and "h" is 40, so "hJF" writes 44 F digits.
        if (c >= 'G' && c <= 'Y') {
            repeat += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            repeat += (c - 'g' + 1) * 20;
        } else if (c == ',') {
            endRow('0');
            repeat = 0;
        } else if (c == '!') {
            endRow('F');
            repeat = 0;
        } else if (c == ':') {
            // A ":" copies the whole previous row and discards any digits already written in the
            // current one.
            row = previous;
            column = digitsPerRow;
            endRow('0');
            repeat = 0;
        } else if (hexValue(c) >= 0) {
            // A repeat runs on into the next rows, as the data is one stream of digits.
            for (int k = std::max(repeat, 1); k > 0 && rowIndex < rows; --k) {
                row[column++] = upper(c);
                if (column == digitsPerRow)
                    endRow('0');
            }
            repeat = 0;
        }
    }
    // Digits left in an unfinished row at the end of the data are kept, with the rest of that row
    // zero.
    if (column > 0 && rowIndex < rows)
        endRow('0');
    return bits;
}

// Application identifiers of GS1 whose data has a fixed length, by their first two digits (the
// length of the identifier itself follows from the same two digits).
int gs1IdentifierLength(const QString& digits) {
    const int two = digits.left(2).toInt();
    if (two <= 22 || two == 30 || (two >= 37 && two <= 39 && two == 37) || two >= 90)
        return 2;
    if ((two >= 31 && two <= 36) || two == 70 || two == 80 || two == 81 || two == 82 || two == 39)
        return 4;
    return 3;
}

// Returns the data length after the identifier. It returns 0 when the identifier takes variable
// data that ends at a group separator or at the end of the text.
int gs1FixedLength(const QString& ai) {
    const int two = ai.left(2).toInt();
    switch (two) {
        case 0:
            return 18;
        case 1:
        case 2:
        case 3:
            return 14;
        case 4:
            return 16;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
            return 6;
        case 20:
            return 2;
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 36:
            return 6;
        case 41:
            return 13;
        default:
            return 0;
    }
}

// GS1 data as the printer reads it (identifiers and their data, FNC1 written as '\x1D' after a
// variable field) in the bracketed form zint reads; empty when it is not GS1 data.
QString bracketedGs1(const QString& raw) {
    // For "011234567890123410AB\x1D21X": "01" takes 14 digits, giving "[01]12345678901234"; "10"
    // is variable and runs to the separator, giving "[10]AB"; "21" runs to the end, giving
    // "[21]X".
    QString out;
    qsizetype i = 0;
    while (i < raw.size()) {
        if (raw[i] == u'\x1D') {
            ++i;
            continue;
        }
        const int aiLength = gs1IdentifierLength(raw.mid(i, 2));
        const QString ai = raw.mid(i, aiLength);
        // An identifier that runs past the end or holds a non-digit makes the whole text not GS1,
        // and drawBarcode then encodes it as plain Code 128.
        if (ai.size() != aiLength || !std::all_of(ai.begin(), ai.end(), [](QChar c) { return c.isDigit(); }))
            return QString();
        i += aiLength;
        const int fixed = gs1FixedLength(ai);
        // A fixed field cut short by the end of the text keeps what there is rather than failing.
        qsizetype end = fixed ? std::min<qsizetype>(i + fixed, raw.size()) : raw.indexOf(u'\x1D', i);
        if (end < 0)
            end = raw.size();
        out += u'[' + ai + u']' + raw.mid(i, end - i);
        i = end;
    }
    return out;
}

// Owns one zint symbol for the length of a drawBarcode call and frees it on every return path,
// including the early return after an encoding error. Copying is deleted so the symbol is freed
// only once.
struct ZintSymbol {
    zint_symbol* symbol = ZBarcode_Create();
    ~ZintSymbol() { ZBarcode_Delete(symbol); }
    ZintSymbol() = default;
    ZintSymbol(const ZintSymbol&) = delete;
    ZintSymbol& operator=(const ZintSymbol&) = delete;
    // Reads zint's packed module rows, eight columns to a byte with the lowest bit first: column
    // 10 is bit 2 of byte 1.
    bool module(int row, int column) const {
        return (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1;
    }
};

// The faces the preview draws with: the printer's scalable font as a bold sans serif, its
// bitmap fonts as a monospaced face. fonts-dejavu-core provides both.
QFont scalableFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(pixelSize, 1));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QFont bitmapFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    font.setPixelSize(std::max(pixelSize, 1));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    return font;
}

// How the scalable font's height (the cell of ^A0) relates to the face drawn: its em size and the
// baseline below the cell's top, and the width of a character at the nominal width.
constexpr double kEmOfCell = 1.0;
constexpr double kBaselineOfCell = 0.78;
constexpr double kWidthOfCell = 0.74;
// The capital height of the monospaced face, in ems.
constexpr double kCapOfMonoEm = 0.729;

}  // namespace

// Only "2" and "3", after trimming blanks, select 300 and 600 dots per inch; any other code,
// including an empty one, gives 203.
int DpiOfResolutionCode(const QString& code) {
    const QString c = code.trimmed();
    return c == QStringLiteral("2") ? 300 : c == QStringLiteral("3") ? 600 : 203;
}

// Each `position` is an offset into `zpl`. Each name is '^' or '~' plus one or two upper-cased
// letters, even after ^CC or ^CT has changed the prefix characters actually used. Once maxCommands
// commands exist, one more command with an empty name is appended at the current offset and
// parsing stops; render reports it as text not read.
QList<ZplCommand> ParseZpl(const QByteArray& zpl, qsizetype maxCommands) {
    QList<ZplCommand> commands;
    char caret = '^';
    char tilde = '~';
    const qsizetype n = zpl.size();
    qsizetype i = 0;
    auto isPrefix = [&](char c) { return c == caret || c == tilde; };
    // Line ends between a prefix and its letters are skipped, so "^F\nO" still reads as ^FO; -1
    // marks the end of input.
    auto nextChar = [&](qsizetype& j) -> int {
        while (j < n && isLineEnd(zpl[j]))
            ++j;
        return j < n ? static_cast<unsigned char>(zpl[j++]) : -1;
    };
    // Anything before the first prefix character, such as stray text, is ignored.
    while (i < n && !isPrefix(zpl[i]))
        ++i;
    while (i < n) {
        ZplCommand command;
        command.position = i;
        if (commands.size() >= maxCommands) {
            commands.append(command);
            break;
        }
        const bool isCaret = zpl[i] == caret;
        QString name(isCaret ? QLatin1Char('^') : QLatin1Char('~'));
        ++i;
        const int c1 = nextChar(i);
        if (c1 >= 0) {
            name += QLatin1Char(upper(char(c1)));
            qsizetype peek = i;
            const int c2 = nextChar(peek);
            // ^A is followed directly by its font letter, so "^A0N,30" stays "^A" with parameters
            // "0N,30"; only "^A@" takes its second character into the name. A second character
            // that is itself a prefix is left for the next command.
            const bool font = isCaret && upper(char(c1)) == 'A' && c2 != '@';
            if (!font && c2 >= 0 && !isPrefix(char(c2))) {
                name += QLatin1Char(upper(char(c2)));
                i = peek;
            }
        }
        command.name = name;
        // ^CC and ^CT take exactly one character, which from then on replaces the caret or tilde
        // when recognising commands. A blank, a control character or the end of input leaves the
        // prefix unchanged.
        if (name == QStringLiteral("^CC") || name == QStringLiteral("~CC") || name == QStringLiteral("^CT") ||
            name == QStringLiteral("~CT")) {
            const int c = nextChar(i);
            if (c >= 0 && c > ' ') {
                command.parameters = QByteArray(1, char(c));
                if (name.endsWith(QLatin1Char('C')))
                    caret = char(c);
                else
                    tilde = char(c);
            }
        } else {
            qsizetype j = i;
            while (j < n && !isPrefix(zpl[j]))
                ++j;
            // Parameters run to the next prefix character, so field data ends at the first current
            // caret or tilde. Line ends inside the parameters are dropped.
            command.parameters = zpl.mid(i, j - i);
            command.parameters.removeIf([](char c) { return isLineEnd(c); });
            i = j;
        }
        commands.append(command);
        // Text after the one-character parameter of ^CC or ^CT is skipped up to the next prefix.
        while (i < n && !isPrefix(zpl[i]))
            ++i;
    }
    return commands;
}

// Draws one label's commands onto its image.
class LabelRenderer {
public:
    // The renderer writes notes, barcodes, the image and the dpi into `label`, and reads and
    // updates the printer's graphics, encoding and sizes, so both must outlive it.
    LabelRenderer(PreviewPrinter& printer, RenderedLabel& label) : printer_(printer), label_(label) {}

    void run(const QList<ZplCommand>& commands, qsizetype begin, qsizetype end);

private:
    // Holds everything collected for the field being built, from its first field command to ^FS or
    // the next ^FO/^FT. A zero font means the ^CF defaults apply.
    struct Field {
        bool active = false;
        qsizetype position = 0;
        QPoint origin;
        bool baselineOrigin = false;
        char font = 0;
        int fontHeight = 0;
        int fontWidth = 0;
        char orientation = 0;
        QString barcode;
        QList<QByteArray> barcodeParameters;
        QString graphic;
        QList<QByteArray> graphicParameters;
        qsizetype graphicPosition = 0;
        bool block = false;
        int blockWidth = 0;
        int blockLines = 1;
        int blockSpacing = 0;
        char blockJustify = 'L';
        int blockIndent = 0;
        bool reverse = false;
        bool hex = false;
        char hexIndicator = '_';
        bool hasData = false;
        QByteArray data;
    };

    // Records a command that did not affect the image, together with its offset into the ZPL.
    void skip(const ZplCommand& c, const QString& reason) {
        label_.notRendered.append({c.name, c.position, reason});
    }
    // Tracks the lowest point drawn so far, which is used to cut the image to its content when the
    // label has no fixed length.
    void touch(const QRectF& rect) { bottom_ = std::max(bottom_, rect.bottom()); }
    // A field command starts a new field only when none is open, so ^A, ^FH or ^FD before ^FO add
    // to the same field. A new field inherits ^LR's reverse setting.
    void startField(qsizetype position) {
        if (!field_.active) {
            field_ = Field();
            field_.active = true;
            field_.position = position;
            field_.reverse = reverseAll_;
        }
    }
    void finishField();
    QString fieldText() const;
    QByteArray fieldBytes() const;
    // Sets the painter so that a field of `size` (unrotated, top-left at 0,0) stands where the
    // field asks for, turned by `orientation`; `baseline` is how far below its top the field's
    // ^FT origin lies.
    QTransform placement(char orientation, QSizeF size, double baseline) const;
    void drawText(const QString& text);
    void drawBarcode();
    void drawGraphic();
    // Draws a field through `draw(QPainter&)` at `transform`; a reversed field turns the dots it covers.
    template <typename Draw>
    void paint(const QTransform& transform, QSizeF size, Draw draw);
    // Describes the face for a field's text: scaleX stretches characters horizontally, height is
    // the cell height in dots, and baseline is its distance below the cell's top.
    struct FontFace {
        QFont font;
        double scaleX = 1;
        double height = 0;
        double baseline = 0;
    };
    FontFace face(char font, int height, int width) const;

    PreviewPrinter& printer_;
    RenderedLabel& label_;
    // Set only while run is drawing, where it points at run's local image.
    QImage* image_ = nullptr;
    Field field_;
    QPoint home_;
    char defaultOrientation_ = 'N';
    char defaultFont_ = 'A';
    int defaultFontHeight_ = 9;
    int defaultFontWidth_ = 5;
    int moduleWidth_ = 2;
    double ratio_ = 3.0;
    int barHeight_ = 10;
    bool reverseAll_ = false;
    int fields_ = 0;
    double bottom_ = 0;
};

// With ^FO the origin is the top-left of the turned box. For 'R' the field is rotated clockwise
// and shifted right by its height, so a 100x30 field at (50,60) covers x 50-80 and y 60-160.
QTransform LabelRenderer::placement(char orientation, QSizeF size, double baseline) const {
    QTransform t;
    const double x = field_.origin.x() + home_.x();
    const double y = field_.origin.y() + home_.y();
    // ^FT turns the field about the origin point itself and then lifts it by `baseline`, so the
    // origin stays on the text's baseline in every orientation.
    if (field_.baselineOrigin) {
        t.translate(x, y);
        t.rotate(orientation == 'R' ? 90 : orientation == 'I' ? 180 : orientation == 'B' ? 270 : 0);
        t.translate(0, -baseline);
        return t;
    }
    switch (orientation) {
        case 'R':
            t.translate(x + size.height(), y);
            t.rotate(90);
            break;
        case 'I':
            t.translate(x + size.width(), y + size.height());
            t.rotate(180);
            break;
        case 'B':
            t.translate(x, y + size.width());
            t.rotate(270);
            break;
        default:
            t.translate(x, y);
    }
    return t;
}

template <typename Draw>
void LabelRenderer::paint(const QTransform& transform, QSizeF size, Draw draw) {
    // The turned box's bottom is recorded before anything is drawn, so the automatic label height
    // covers reversed fields as well as plain ones.
    touch(transform.mapRect(QRectF(QPointF(0, 0), size)));
    if (!field_.reverse) {
        QPainter p(image_);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setTransform(transform);
        draw(p);
        return;
    }
    // A reversed field turns every dot it covers: drawn apart, then laid over the label.
    const QRect area =
        transform.mapRect(QRectF(QPointF(0, 0), size)).toAlignedRect().intersected(image_->rect());
    if (area.isEmpty())
        return;
    // The layer uses the field's transform shifted by the area's corner, so layer dot (0,0) sits
    // over image dot area.topLeft().
    QImage layer(area.size(), QImage::Format_Grayscale8);
    layer.fill(255);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setTransform(transform * QTransform::fromTranslate(-area.x(), -area.y()));
        draw(p);
    }
    // Only dots the layer turned dark (below 128) flip the label: black becomes white and anything
    // lighter becomes black. White parts of the layer leave the label as it was.
    for (int y = 0; y < area.height(); ++y) {
        const uchar* src = layer.constScanLine(y);
        uchar* dst = image_->scanLine(area.y() + y) + area.x();
        for (int x = 0; x < area.width(); ++x)
            if (src[x] < 128)
                dst[x] = dst[x] < 128 ? 255 : 0;
    }
}

// Font '0', '@' and any letter outside A-H and 1-9 use the scalable face. A missing height falls
// back to the width and then to the ^CF height, and a missing width equals the height, so
// ^A0N,0,30 draws 30 high and 30 wide. Horizontal stretching is done by scaleX rather than by the
// font.
LabelRenderer::FontFace LabelRenderer::face(char font, int height, int width) const {
    FontFace f;
    if (font == '0' || font == '@' || !((font >= 'A' && font <= 'H') || (font >= '1' && font <= '9'))) {
        if (height <= 0)
            height = width > 0 ? width : defaultFontHeight_;
        if (width <= 0)
            width = height;
        f.font = scalableFont(int(std::lround(height * kEmOfCell)));
        f.scaleX = kWidthOfCell * width / height;
        f.height = height;
        f.baseline = height * kBaselineOfCell;
        return f;
    }
    // The bitmap fonts: base cells (height x width) magnified by whole numbers.
    static const QHash<char, QPair<int, int>> cells{{'A', {9, 5}},   {'B', {11, 7}},  {'C', {18, 10}},
                                                    {'D', {18, 10}}, {'E', {28, 15}}, {'F', {26, 13}},
                                                    {'G', {60, 40}}, {'H', {21, 13}}};
    // Digits 1-9 have no entry in the table and use font A's cell.
    const auto cell = cells.value(font, {9, 5});
    // The magnification is the whole number of cells that fit, at least 1: font D asked for 40
    // high gives 2 (36 dots). With no width, the width uses the height's factor.
    const int mh = std::max(1, height > 0 ? height / cell.first : 1);
    const int mw = std::max(1, width > 0 ? width / cell.second : mh);
    f.height = cell.first * mh;
    // Capitals fill the top seven ninths of a cell, the rest is for descenders.
    f.baseline = f.height * 7.0 / 9.0;
    // The pixel size is chosen so the face's capitals fill the cell down to the baseline: a 36-dot
    // cell has its baseline at 28 and gets pixel size lround(28 / 0.729) = 38.
    f.font = bitmapFont(int(std::lround(f.baseline / kCapOfMonoEm)));
    const QFontMetricsF metrics(f.font);
    const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
    // Characters are stretched to the cell width plus one magnified gap: font D at factor 2 aims
    // for 22 dots per character.
    f.scaleX = advance > 0 ? (cell.second * mw + std::max(1, mw)) / advance : 1;
    return f;
}

// With ^FH, each indicator followed by two hex digits becomes that byte, so "_41B" gives "AB". An
// indicator without two valid digits after it is kept as it is.
QByteArray LabelRenderer::fieldBytes() const {
    if (!field_.hex)
        return field_.data;
    QByteArray out;
    const QByteArray& d = field_.data;
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (d[i] == field_.hexIndicator && i + 2 < d.size() + 0 && hexValue(d[i + 1]) >= 0 &&
            hexValue(d[i + 2]) >= 0) {
            out += char(hexValue(d[i + 1]) * 16 + hexValue(d[i + 2]));
            i += 2;
        } else {
            out += d[i];
        }
    }
    return out;
}

QString LabelRenderer::fieldText() const {
    const QByteArray bytes = fieldBytes();
    // The encoding set by the last ^CI picks the decoder. It lives on the printer, so it persists
    // across labels.
    return printer_.encoding_ == 28 ? QString::fromUtf8(bytes) : fromCp1252(bytes);
}

void LabelRenderer::drawText(const QString& allText) {
    // Text is cut to 4096 characters before measuring, which bounds the work for one field.
    const QString text = allText.left(4096);
    const char orientation = orientationOf(field_.orientation, defaultOrientation_);
    // The field's own font settings apply only when it had an ^A or ^A@; otherwise the ^CF font,
    // height and width are used.
    const FontFace f =
        face(field_.font ? field_.font : defaultFont_, field_.font ? field_.fontHeight : defaultFontHeight_,
             field_.font ? field_.fontWidth : defaultFontWidth_);
    const QFontMetricsF metrics(f.font);
    // The painter is scaled horizontally when drawing, so measured widths are multiplied by scaleX
    // to match the dots drawn.
    auto width = [&](const QString& s) { return metrics.horizontalAdvance(s) * f.scaleX; };
    if (!field_.block) {
        const QSizeF size(width(text), f.height);
        paint(placement(orientation, size, f.baseline), size, [&](QPainter& p) {
            p.setFont(f.font);
            p.setPen(Qt::black);
            p.scale(f.scaleX, 1);
            p.drawText(QPointF(0, f.baseline), text);
        });
        return;
    }
    // A field block: words wrapped to the block's width, "\&" a new line; lines past the last
    // are printed over it, as the printer does.
    const double blockWidth = field_.blockWidth > 0 ? field_.blockWidth : 1;
    QStringList lines;
    // "\&" starts a new line. Within each line, words are placed greedily while the line fits, and
    // a single word wider than the block still gets a line of its own.
    const QStringList paragraphs = text.split(QStringLiteral("\\&"));
    for (const QString& paragraph : paragraphs) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // With a zero block width the block is one dot wide, so every word after the first on
            // a line starts a new one.
            if (!line.isEmpty() && width(candidate) > blockWidth) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
            // This bounds the work: once more than 400 lines exist, the rest of this paragraph's
            // words are left out.
            if (lines.size() > 400)
                break;
        }
        lines << line;
    }
    const int maxLines = std::max(1, field_.blockLines);
    const double lineHeight = f.height + field_.blockSpacing;
    // The box spans all maxLines rows even when fewer lines are used: three lines of 30 dots with
    // spacing 5 give 35 * 2 + 30 = 100 dots.
    const QSizeF size(blockWidth, lineHeight * (maxLines - 1) + f.height);
    // With ^FT the origin is the baseline of the block's last line.
    const double baseline = lineHeight * (maxLines - 1) + f.baseline;
    paint(placement(orientation, size, baseline), size, [&](QPainter& p) {
        p.setFont(f.font);
        p.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            const int row = std::min(i, maxLines - 1);
            QString line = lines[i];
            // The indent applies to every line except the first of the whole block, not the first
            // of each paragraph; C and R justification replace it.
            double x = i == 0 ? 0 : field_.blockIndent;
            const double w = width(line);
            if (field_.blockJustify == 'C')
                x = (blockWidth - w) / 2;
            else if (field_.blockJustify == 'R')
                x = blockWidth - w;
            p.save();
            p.translate(x, row * lineHeight);
            p.scale(f.scaleX, 1);
            // The last line, and any line without a space, is drawn left-aligned even under 'J'.
            if (field_.blockJustify == 'J' && i + 1 < lines.size() && line.count(QLatin1Char(' ')) > 0) {
                // Justified: the room left spread over the gaps between words.
                const QStringList words = line.split(QLatin1Char(' '));
                // The gap is divided by scaleX because the painter is already scaled, so it is in
                // the same unscaled font units as wx.
                const double gap =
                    (blockWidth - width(words.join(QString()))) / (words.size() - 1) / f.scaleX;
                double wx = 0;
                for (const QString& word : words) {
                    p.drawText(QPointF(wx, f.baseline), word);
                    wx += metrics.horizontalAdvance(word) + gap;
                }
            } else {
                p.drawText(QPointF(0, f.baseline), line);
            }
            p.restore();
        }
    });
}

void LabelRenderer::drawBarcode() {
    const QString command = field_.barcode;
    const QList<QByteArray>& a = field_.barcodeParameters;
    // The orientation comes from the barcode command's first parameter, not from ^A. An unknown
    // letter takes the ^FW default.
    const char orientation = orientationOf(letter(a, 0, defaultOrientation_), defaultOrientation_);
    QString text = fieldText().left(3000);
    BarcodeField barcode;
    barcode.command = command;
    barcode.position = field_.position;

    ZintSymbol z;
    z.symbol->input_mode = UNICODE_MODE;
    z.symbol->show_hrt = 1;
    bool matrix = false;
    // For linear codes this is the bar height in dots; for QR and Data Matrix it becomes the
    // module size in dots.
    int height = barHeight_;
    bool interpretation = false;
    bool above = false;
    QString source = text;
    // Parameter 1 is the bar height, parameters 2 and 3 say whether and where the line is printed,
    // and parameter 5 is the mode letter.
    if (command == QStringLiteral("^BC")) {
        height = number(a, 1, barHeight_, 1, 32000);
        interpretation = yesNo(a, 2, true);
        above = yesNo(a, 3, false);
        const char mode = letter(a, 5, 'N');
        QString data;
        bool fnc1First = false;
        bool startCode = false;
        if (mode == 'N') {
            // The code's own sequences: start and shift codes are zint's choice; FNC1 marks GS1.
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == u'>' && i + 1 < text.size()) {
                    const QChar c = text[++i];
                    // Example: ">;12>8AB" in mode N sets startCode and yields "12\x1DAB", because
                    // a >8 after data becomes a group separator. Any other character after '>' is
                    // dropped along with it.
                    if (c == u'<' || c == u'0')
                        data += u'>';
                    else if (c == u'=')
                        data += u'~';
                    else if (c == u'9' || c == u':' || c == u';') {
                        if (data.isEmpty())
                            startCode = true;
                    } else if (c == u'8') {
                        if (data.isEmpty())
                            fnc1First = true;
                        else
                            data += u'\x1D';
                    }
                    continue;
                }
                data += text[i];
            }
        } else {
            data = text;
        }
        // Mode D takes data already in parentheses as it is and otherwise brackets the raw
        // identifiers. Mode U pads or cuts the data to 17 digits behind (00), so "123" becomes
        // "[00]123" followed by fourteen zeros. In mode N, a leading >8 asks for bracketing.
        QString gs1;
        if (mode == 'D')
            gs1 = data.contains(u'(') ? data : bracketedGs1(data);
        else if (mode == 'U')
            gs1 = QStringLiteral("[00]") + data.left(17).leftJustified(17, u'0');
        else if (fnc1First)
            gs1 = bracketedGs1(data);
        // An empty result, either because bracketedGs1 refused the data or because no GS1 mode
        // applied, leaves the field as plain Code 128.
        if (!gs1.isEmpty()) {
            z.symbol->symbology = BARCODE_GS1_128;
            // GS1PARENS_MODE tells zint that the identifiers are in parentheses rather than
            // brackets.
            z.symbol->input_mode = GS1_MODE | (gs1.contains(u'(') ? GS1PARENS_MODE : 0);
            source = gs1;
            barcode.gs1 = true;
        } else {
            // Without a start code the printer begins in subset B and stays there.
            const bool subsetB =
                mode == 'N' && !startCode &&
                std::all_of(data.begin(), data.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
            // Data with a control or non-ASCII character, or with an explicit start code, lets
            // zint choose its own subsets.
            z.symbol->symbology = subsetB ? BARCODE_CODE128B : BARCODE_CODE128;
            source = data;
        }
    } else if (command == QStringLiteral("^BE")) {
        height = number(a, 1, barHeight_, 1, 32000);
        interpretation = yesNo(a, 2, true);
        above = yesNo(a, 3, false);
        z.symbol->symbology = BARCODE_EANX;
        // Non-digits are dropped before counting, and short input is padded in front: "12345"
        // becomes "000000012345".
        QString digits;
        for (QChar c : text)
            if (c.isDigit())
                digits += c;
        // The printer takes 12 digits and works out the check digit itself.
        source = digits.left(12).rightJustified(12, u'0');
    } else if (command == QStringLiteral("^B2")) {
        height = number(a, 1, barHeight_, 1, 32000);
        interpretation = yesNo(a, 2, true);
        above = yesNo(a, 3, false);
        z.symbol->symbology = BARCODE_C25INTER;
        // A Y in the fifth ^B2 parameter asks zint to add a check digit.
        if (yesNo(a, 4, false))
            z.symbol->option_2 = 1;
        source = text;
    } else if (command == QStringLiteral("^BQ")) {
        matrix = true;
        // Parameter 2 is the magnification, used as the module size in dots: 1 to 10, default 3.
        const int magnification = number(a, 2, 3, 1, 10);
        height = magnification;
        z.symbol->symbology = BARCODE_QRCODE;
        // The data starts with its error correction and input mode: "QA,".
        const QChar level = text.isEmpty() ? u'Q' : text[0].toUpper();
        // The error correction letters L, M and H map to zint levels 1, 2 and 4; Q, any other
        // letter, or empty data gives 3.
        z.symbol->option_1 = level == u'L' ? 1 : level == u'M' ? 2 : level == u'H' ? 4 : 3;
        // Only a comma within the first four characters ends a header: "QA,123" encodes "123",
        // while data whose first comma comes later is encoded whole.
        const qsizetype comma = text.indexOf(u',');
        source = comma >= 0 && comma <= 3 ? text.mid(comma + 1) : text;
        // With a manual header such as "QM,", the mode letter after the comma is dropped, and for
        // B the four following characters too. So "QM,B0005hello" encodes "hello" and "QM,N123"
        // encodes "123".
        if (text.size() > 1 && text[1].toUpper() == u'M' && !source.isEmpty())
            source = source.mid(source[0].toUpper() == u'B' ? 5 : 1);
    } else if (command == QStringLiteral("^BX")) {
        matrix = true;
        // Parameter 1 is the Data Matrix module size in dots: 1 to 100, default 10.
        height = number(a, 1, 10, 1, 100);
        z.symbol->symbology = BARCODE_DATAMATRIX;
        source = text;
    }
    // GS1 data is recorded with parentheses, the form the read-back check compares; the brackets
    // go only to zint.
    barcode.data = barcode.gs1 ? QString(source).replace(u'[', u'(').replace(u']', u')') : source;
    const QByteArray bytes = source.toUtf8();
    const int error = ZBarcode_Encode(z.symbol, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      int(bytes.size()));
    // Results below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (error >= ZINT_ERROR) {
        label_.notRendered.append(
            {command, field_.position,
             QStringLiteral("barcode not drawn: %1").arg(QString::fromUtf8(z.symbol->errtxt))});
        return;
    }
    // The printed line is zint's own text for the symbol, not the field data. QR and Data Matrix
    // never get one.
    if (!matrix && interpretation)
        barcode.humanReadable = QString::fromUtf8(reinterpret_cast<const char*>(z.symbol->text));
    // For ^B2 and ^BE the expected data becomes zint's text, so digits zint adds, such as the
    // EAN-13 check digit, are expected back from the reader.
    if (command == QStringLiteral("^B2") || command == QStringLiteral("^BE"))
        barcode.data = QString::fromUtf8(reinterpret_cast<const char*>(z.symbol->text));
    // A field that gives all 13 digits of an EAN-13 asks for its own check digit, which the
    // printer replaces with the right one: the check compares them.
    if (command == QStringLiteral("^BE")) {
        QString digits;
        for (QChar c : text)
            if (c.isDigit())
                digits += c;
        if (digits.size() == 13)
            barcode.data = digits;
    }

    const int columns = z.symbol->width;
    const int rows = z.symbol->rows;
    // Linear codes use the ^BY module width; matrix codes use the size set by their own parameter.
    const int moduleDots = matrix ? height : moduleWidth_;
    // Interleaved 2 of 5 keeps the printer's wide-to-narrow ratio; zint's wide elements are three
    // modules.
    const int wideDots = int(std::lround(ratio_ * moduleWidth_));
    // Interleaved 2 of 5 knows only wide and narrow: with ^BY2,3 a wide element is 6 dots and a
    // narrow one 2. Other codes scale each run by the module size.
    auto runDots = [&](int run) {
        return z.symbol->symbology == BARCODE_C25INTER ? (run >= 2 ? wideDots : moduleWidth_)
                                                       : run * moduleDots;
    };
    // Linear widths are summed run by run over row 0, so the wide elements of Interleaved 2 of 5
    // come out at the ^BY ratio.
    double barsWidth = 0;
    if (matrix) {
        barsWidth = double(columns) * moduleDots;
    } else {
        for (int c = 0; c < columns;) {
            int run = 1;
            while (c + run < columns && z.module(0, c + run) == z.module(0, c))
                ++run;
            barsWidth += runDots(run);
            c += run;
        }
    }
    // For linear codes `height` is the bar height in dots; for matrix codes the height is the
    // number of rows times the module size.
    const double barsHeight = matrix ? double(rows) * moduleDots : height;
    // The printer sets a QR code ten dots below its origin.
    const double matrixTop = command == QStringLiteral("^BQ") ? 10 : 0;
    // The interpretation line: a plain monospaced face that grows with the module width, its
    // capitals two and a half modules under the bars (or over them).
    QFont hrFont = bitmapFont(10 * moduleWidth_);
    // The pixel size is 10 per dot of module width (20 for ^BY2), and unlike field text the line
    // is not bold.
    hrFont.setBold(false);
    const QFontMetricsF hrMetrics(hrFont);
    const double cap = hrMetrics.capHeight();
    const double hrGap = 2.5 * moduleWidth_;
    const bool hasLine = !barcode.humanReadable.isEmpty();
    // Without a printed line the band is zero, so the box holds just the bars.
    const double hrBand = hasLine ? hrGap + cap + hrMetrics.descent() : 0;
    const QSizeF size(barsWidth, barsHeight + hrBand + matrixTop);
    // With the line above, the bars move down by the band and the line's baseline sits one cap
    // height below the top.
    const double barsTop = above ? hrBand : 0;
    const double hrBaseline = above ? cap : barsHeight + hrGap + cap;
    // EAN-13 prints its digits under the bars in its two halves, the first digit before them, and
    // lets its guard bars run down between them.
    const bool ean =
        command == QStringLiteral("^BE") && hasLine && !above && barcode.humanReadable.size() == 13;
    // Columns 0-2, 45-49 and 92 onward are taken as the guards; they run half a cap height further
    // down, into the digit line.
    auto isGuard = [](int column) { return column < 3 || (column >= 45 && column < 50) || column >= 92; };
    // The ^FT origin lies at the bottom of the bars: below the line when it is above the bars, and
    // above the line when it is below them.
    const QTransform transform = placement(orientation, size, barsTop + barsHeight);
    paint(transform, size, [&](QPainter& p) {
        if (matrix) {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (z.module(r, c))
                        p.fillRect(QRectF(c * moduleDots, matrixTop + r * moduleDots, moduleDots, moduleDots),
                                   Qt::black);
            return;
        }
        double x = 0;
        for (int c = 0; c < columns;) {
            int run = 1;
            while (c + run < columns && z.module(0, c + run) == z.module(0, c))
                ++run;
            const int dots = runDots(run);
            // Only dark runs are filled; light runs just advance x.
            if (z.module(0, c))
                p.fillRect(QRectF(x, barsTop, dots, barsHeight + (ean && isGuard(c) ? cap / 2 : 0)),
                           Qt::black);
            x += dots;
            c += run;
        }
        if (!hasLine)
            return;
        p.setFont(hrFont);
        p.setPen(Qt::black);
        auto centred = [&](const QString& line, double from, double to, double baseline) {
            p.drawText(QPointF((from + to - hrMetrics.horizontalAdvance(line)) / 2, baseline), line);
        };
        if (ean) {
            const double m = moduleWidth_;
            const double baseline = barsHeight + 1 + cap;
            // The first digit goes left of the bars, centred from 11 to 3 modules before them. The
            // two groups of six are centred between the guards.
            centred(barcode.humanReadable.left(1), -11 * m, -3 * m, baseline);
            centred(barcode.humanReadable.mid(1, 6), 3 * m, 45 * m, baseline);
            centred(barcode.humanReadable.mid(7, 6), 50 * m, 92 * m, baseline);
        } else {
            centred(barcode.humanReadable, 0, barsWidth, hrBaseline);
        }
    });
    // The recorded area is the field's turned box on the label, which the read-back check crops
    // around.
    barcode.area = transform.mapRect(QRectF(QPointF(0, 0), size)).toAlignedRect();
    label_.barcodes.append(barcode);
}

void LabelRenderer::drawGraphic() {
    const QList<QByteArray>& a = field_.graphicParameters;
    const QString& g = field_.graphic;
    // Graphic sizes may reach twice the largest label dimension.
    const int limit = PreviewPrinter::kMaxDots * 2;
    if (g == QStringLiteral("^GB") || g == QStringLiteral("^GC")) {
        const bool circle = g == QStringLiteral("^GC");
        // ^GB reads width, height, thickness, colour and rounding; ^GC reads diameter, thickness
        // and colour. A box is never thinner than its line, so ^GB10,0,3 gives a 10x3 bar.
        const int thickness = number(a, circle ? 1 : 2, 1, 1, limit);
        const int w =
            circle ? number(a, 0, 3, 3, limit) : std::max(number(a, 0, thickness, 1, limit), thickness);
        const int h = circle ? w : std::max(number(a, 1, thickness, 1, limit), thickness);
        const bool white = letter(a, circle ? 2 : 3, 'B') == 'W';
        // A circle is drawn as a box with full rounding, 8 of 8.
        const int rounding = circle ? 8 : number(a, 4, 0, 0, 8);
        const QSizeF size(w, h);
        paint(placement('N', size, h), size, [&](QPainter& p) {
            // Rounding r gives a corner radius of r/8 of half the shorter side: a 100x40 box with
            // rounding 4 has radius 10.
            const double radius = std::min(w, h) / 2.0 * rounding / 8.0;
            QPainterPath outer;
            outer.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
            QPainterPath path = outer;
            // When the lines would meet, the shape is filled solid; otherwise the inner rectangle,
            // with its radius smaller by the thickness, is cut out.
            if (2 * thickness < std::min(w, h)) {
                QPainterPath inner;
                const double ir = std::max(0.0, radius - thickness);
                inner.addRoundedRect(QRectF(thickness, thickness, w - 2 * thickness, h - 2 * thickness), ir,
                                     ir);
                path = outer.subtracted(inner);
            }
            p.fillPath(path, white ? Qt::white : Qt::black);
        });
    } else if (g == QStringLiteral("^GD")) {
        const int thickness = number(a, 2, 1, 1, limit);
        const int w = std::max(number(a, 0, thickness, 1, limit), thickness);
        const int h = std::max(number(a, 1, thickness, 1, limit), thickness);
        const bool white = letter(a, 3, 'B') == 'W';
        // Anything but L or a backslash leans right, running from bottom left to top right.
        const bool right = letter(a, 4, 'R') != 'L' && letter(a, 4, 'R') != '\\';
        const QSizeF size(w, h);
        paint(placement('N', size, h), size, [&](QPainter& p) {
            // The band is a parallelogram whose top and bottom edges are each `thickness` dots
            // long.
            QPolygonF band;
            if (right)
                band << QPointF(0, h) << QPointF(thickness, h) << QPointF(w, 0) << QPointF(w - thickness, 0);
            else
                band << QPointF(0, 0) << QPointF(thickness, 0) << QPointF(w, h) << QPointF(w - thickness, h);
            QPainterPath path;
            path.addPolygon(band);
            p.fillPath(path, white ? Qt::white : Qt::black);
        });
    } else if (g == QStringLiteral("^XG")) {
        // The name is normalised the same way as in storeGraphic, so ^XGR:LOGO finds a graphic
        // stored as E:logo.GRF.
        const QString name = graphicName(at(a, 0));
        const auto found = printer_.graphics_.constFind(name);
        if (found == printer_.graphics_.constEnd()) {
            label_.notRendered.append(
                {g, field_.graphicPosition, QStringLiteral("graphic %1 not stored").arg(name)});
            return;
        }
        const int mx = number(a, 1, 1, 1, 10);
        const int my = number(a, 2, 1, 1, 10);
        const PreviewPrinter::Graphic& graphic = *found;
        const QSizeF size(graphic.bytesPerRow * 8.0 * mx, double(graphic.rows) * my);
        // One dot of the graphic a bit of a monochrome image, scaled by the magnification.
        QImage dots(graphic.bytesPerRow * 8, graphic.rows, QImage::Format_Mono);
        dots.setColorTable({qRgba(0, 0, 0, 0), qRgb(0, 0, 0)});  // a blank dot leaves what is under it
        // Rows are copied byte for byte. Qt's Format_Mono takes the highest bit of each byte as
        // the leftmost dot, so byte 0x80 sets only the first dot of its eight.
        for (int r = 0; r < graphic.rows; ++r)
            memcpy(dots.scanLine(r), graphic.bits.constData() + qsizetype(r) * graphic.bytesPerRow,
                   size_t(graphic.bytesPerRow));
        // The graphic is never turned: neither the field orientation nor ^FW applies to ^XG.
        paint(placement('N', size, size.height()), size,
              [&](QPainter& p) { p.drawImage(QRectF(QPointF(0, 0), size), dots); });
    }
}

void LabelRenderer::finishField() {
    // ^FS without an open field does nothing, so a second ^FS in a row draws nothing.
    if (!field_.active)
        return;
    // Fields are counted even when they draw nothing. Fields beyond kMaxFieldsPerLabel are
    // dropped, with one note for the first dropped one.
    if (++fields_ <= PreviewPrinter::kMaxFieldsPerLabel) {
        // A barcode command takes precedence over text and draws nothing without ^FD; a graphic
        // needs no data.
        if (!field_.barcode.isEmpty()) {
            if (field_.hasData)
                drawBarcode();
        } else if (!field_.graphic.isEmpty()) {
            drawGraphic();
        } else if (field_.hasData) {
            drawText(fieldText());
        }
    } else if (fields_ == PreviewPrinter::kMaxFieldsPerLabel + 1) {
        label_.notRendered.append(
            {QStringLiteral("^FS"), field_.position, QStringLiteral("too many fields")});
    }
    // Resetting here closes the field, so the next field command starts fresh with the current
    // defaults.
    field_ = Field();
}

void LabelRenderer::run(const QList<ZplCommand>& commands, qsizetype begin, qsizetype end) {
    // The label's size comes first: ^PW and ^LL anywhere in it.
    const int dpi = printer_.options_.dpi;
    // This first pass lets a ^PW or ^LL anywhere in the label size the image before any field is
    // drawn. The values stay on the printer for later labels.
    for (qsizetype i = begin; i < end; ++i) {
        const QList<QByteArray> a = split(commands[i].parameters);
        if (commands[i].name == QStringLiteral("^PW"))
            printer_.widthDots_ = number(a, 0, printer_.widthDots_, 2, PreviewPrinter::kMaxDots);
        else if (commands[i].name == QStringLiteral("^LL"))
            printer_.heightDots_ = number(a, 0, printer_.heightDots_, 1, PreviewPrinter::kMaxDots);
    }
    // The width comes from ^PW, then from the options, then defaults to 4 inches: 812 dots at 203
    // dpi.
    const int width = printer_.widthDots_ > 0 ? printer_.widthDots_
                      : printer_.options_.widthDots > 0
                          ? std::min(printer_.options_.widthDots, PreviewPrinter::kMaxDots)
                          : std::min(4 * dpi, PreviewPrinter::kMaxDots);
    const int fixedHeight = printer_.heightDots_ > 0 ? printer_.heightDots_
                            : printer_.options_.heightDots > 0
                                ? std::min(printer_.options_.heightDots, PreviewPrinter::kMaxDots)
                                : 0;
    // Without a fixed length the image starts 8 inches tall and is cut to what was drawn at the
    // end.
    QImage image(width, fixedHeight > 0 ? fixedHeight : std::min(8 * dpi, PreviewPrinter::kMaxDots),
                 QImage::Format_Grayscale8);
    image.fill(255);
    image_ = &image;

    // These commands are accepted without a note; ^PW and ^LL were already handled in the first
    // pass.
    static const QSet<QString> noDrawing{
        QStringLiteral("^XA"), QStringLiteral("^PQ"), QStringLiteral("^PR"), QStringLiteral("^MD"),
        QStringLiteral("~SD"), QStringLiteral("^MM"), QStringLiteral("^MN"), QStringLiteral("^MT"),
        QStringLiteral("^JU"), QStringLiteral("^FX"), QStringLiteral("~HS"), QStringLiteral("^PW"),
        QStringLiteral("^LL"), QStringLiteral("^CC"), QStringLiteral("~CC"), QStringLiteral("^CT"),
        QStringLiteral("~CT"), QStringLiteral("^PM"), QStringLiteral("^LT"), QStringLiteral("^FN")};
    for (qsizetype i = begin; i < end; ++i) {
        const ZplCommand& c = commands[i];
        const QList<QByteArray> a = split(c.parameters);
        const QString& n = c.name;
        if (n == QStringLiteral("^FO") || n == QStringLiteral("^FT")) {
            // An ^FO or ^FT after a field with data or a graphic closes that field even without
            // ^FS. One that follows only settings such as ^A keeps those settings and moves the
            // origin.
            if (field_.active && (field_.hasData || !field_.graphic.isEmpty()))
                finishField();
            startField(c.position);
            field_.origin = QPoint(number(a, 0, 0, 0, 32000), number(a, 1, 0, 0, 32000));
            field_.baselineOrigin = n == QStringLiteral("^FT");
        } else if (n == QStringLiteral("^A")) {
            startField(c.position);
            // ^A's font letter is the first parameter byte, because ParseZpl keeps it out of the
            // name; "0N,30,20" gives font '0' and the rest "N,30,20".
            const QByteArray& p = c.parameters;
            field_.font = p.isEmpty() ? '0' : upper(p[0]);
            const QList<QByteArray> rest = split(p.mid(1));
            field_.orientation = orientationOf(letter(rest, 0, defaultOrientation_), defaultOrientation_);
            field_.fontHeight = number(rest, 1, 0, 0, 1500);
            field_.fontWidth = number(rest, 2, 0, 0, 1500);
        } else if (n == QStringLiteral("^A@")) {
            startField(c.position);
            field_.font = '@';
            field_.orientation = orientationOf(letter(a, 0, defaultOrientation_), defaultOrientation_);
            field_.fontHeight = number(a, 1, 0, 0, 1500);
            field_.fontWidth = number(a, 2, 0, 0, 1500);
        } else if (n == QStringLiteral("^CF")) {
            const QByteArray f = at(a, 0);
            if (!f.isEmpty())
                defaultFont_ = upper(f[0]);
            // ^CF0,40 sets height 40 and width 0, so the width follows the height. ^CFA alone
            // keeps the previous height and width.
            defaultFontHeight_ = number(a, 1, defaultFontHeight_, 1, 1500);
            // Without a width the font's own proportion gives it.
            defaultFontWidth_ = number(a, 2, a.size() > 1 ? 0 : defaultFontWidth_, 0, 1500);
        } else if (n == QStringLiteral("^FW")) {
            defaultOrientation_ = orientationOf(letter(a, 0, defaultOrientation_), defaultOrientation_);
        } else if (n == QStringLiteral("^FD") || n == QStringLiteral("^FV")) {
            startField(c.position);
            field_.hasData = true;
            // ^FV is treated as ^FD, and data past 8192 bytes is cut off.
            field_.data = c.parameters.left(8192);
        } else if (n == QStringLiteral("^FH")) {
            startField(c.position);
            field_.hex = true;
            field_.hexIndicator = c.parameters.isEmpty() ? '_' : c.parameters[0];
        } else if (n == QStringLiteral("^FB")) {
            startField(c.position);
            field_.block = true;
            // A zero or missing width makes the block one dot wide when drawText lays it out.
            field_.blockWidth = number(a, 0, 0, 0, PreviewPrinter::kMaxDots);
            field_.blockLines = number(a, 1, 1, 1, 200);
            field_.blockSpacing = number(a, 2, 0, -1000, 1000);
            const char j = letter(a, 3, 'L');
            field_.blockJustify = (j == 'C' || j == 'R' || j == 'J') ? j : 'L';
            field_.blockIndent = number(a, 4, 0, 0, PreviewPrinter::kMaxDots);
        } else if (n == QStringLiteral("^FR")) {
            startField(c.position);
            field_.reverse = true;
        } else if (n == QStringLiteral("^FS")) {
            finishField();
        } else if (n == QStringLiteral("^BY")) {
            // ^BY values hold for the rest of the label, each clamped: module width 1-10, ratio
            // 2.0-3.0, height 1-32000. A ratio that is not a number leaves the old one.
            moduleWidth_ = number(a, 0, moduleWidth_, 1, 10);
            bool ok = false;
            const double r = at(a, 1).toDouble(&ok);
            if (ok && std::isfinite(r))
                ratio_ = std::clamp(r, 2.0, 3.0);
            barHeight_ = number(a, 2, barHeight_, 1, 32000);
        } else if (n == QStringLiteral("^BC") || n == QStringLiteral("^BE") || n == QStringLiteral("^B2") ||
                   n == QStringLiteral("^BQ") || n == QStringLiteral("^BX")) {
            startField(c.position);
            field_.barcode = n;
            field_.barcodeParameters = a;
        } else if (n == QStringLiteral("^GB") || n == QStringLiteral("^GC") || n == QStringLiteral("^GD") ||
                   n == QStringLiteral("^XG")) {
            startField(c.position);
            field_.graphic = n;
            field_.graphicParameters = a;
            field_.graphicPosition = c.position;
        } else if (n == QStringLiteral("^LH")) {
            // ^LH shifts the origin of later fields, including those already collected but not yet
            // drawn, because placement adds it at drawing time.
            home_ = QPoint(number(a, 0, 0, 0, 32000), number(a, 1, 0, 0, 32000));
        } else if (n == QStringLiteral("^LR")) {
            reverseAll_ = letter(a, 0, 'N') == 'Y';
        } else if (n == QStringLiteral("^CI")) {
            // The encoding is kept on the printer, so it carries over to the labels that follow.
            printer_.encoding_ = number(a, 0, 0, 0, 36);
            if (printer_.encoding_ > 28)
                skip(c, QStringLiteral("encoding not drawn: read as UTF-8"));
        } else if (n == QStringLiteral("~DG")) {
            // A graphic may be stored in the middle of a label too: from there on it is recalled.
            if (const QString why = printer_.storeGraphic(c.parameters); !why.isEmpty())
                skip(c, why);
        } else if (n == QStringLiteral("^PO")) {
            if (letter(a, 0, 'N') == 'I')
                skip(c, QStringLiteral("inverted print not drawn"));
        } else if (!noDrawing.contains(n)) {
            skip(c, QStringLiteral("command not understood"));
        }
    }
    // Draws a field that is still open at the end of the label.
    finishField();
    image_ = nullptr;
    if (fixedHeight == 0) {
        // Keeps what was drawn plus an eighth of an inch, at least one inch and at most the full
        // image: at 203 dpi with bottom 300.4 the height is 301 + 25 = 326.
        const int height = std::clamp(int(std::ceil(bottom_)) + dpi / 8, dpi, image.height());
        image = image.copy(0, 0, image.width(), height);
    }
    label_.image = image;
    label_.dpi = dpi;
}

// Resolutions other than 300 and 600, including 0, become 203, so the renderer's inch-based
// defaults have a known dpi.
PreviewPrinter::PreviewPrinter(PreviewOptions options) : options_(options) {
    if (options_.dpi != 300 && options_.dpi != 600)
        options_.dpi = 203;
}

QString PreviewPrinter::storeGraphic(const QByteArray& parameters) {
    // ~DGd:o.x,t,w,data: t bytes in all, w bytes a row.
    const qsizetype comma1 = parameters.indexOf(',');
    // Only the first three commas split the header; later commas belong to the data, where
    // graphicBits reads them as row ends.
    const qsizetype comma2 = comma1 < 0 ? -1 : parameters.indexOf(',', comma1 + 1);
    const qsizetype comma3 = comma2 < 0 ? -1 : parameters.indexOf(',', comma2 + 1);
    if (comma3 < 0)
        return QStringLiteral("graphic incomplete");
    // Example: "R:LOGO.GRF,200,10,..." gives 20 rows of 10 bytes. When the total is not a multiple
    // of the row size, integer division drops the partial last row.
    const QList<QByteArray> head = split(parameters.left(comma3));
    const int total = number(head, 1, 0, 0, kMaxGraphicBytes);
    const int perRow = number(head, 2, 0, 0, kMaxGraphicBytes);
    if (perRow <= 0 || total < perRow)
        return QStringLiteral("graphic size invalid");
    const QString name = graphicName(head.value(0));
    const int rows = total / perRow;
    // Replacing a stored graphic counts only the size difference against kMaxGraphicsBytes.
    const qsizetype previous = graphics_.contains(name) ? graphics_.value(name).bits.size() : 0;
    if (graphicsBytes_ - previous + qsizetype(rows) * perRow > kMaxGraphicsBytes)
        return QStringLiteral("graphics memory full");
    // The data is trimmed so that a ":B64:" or ":Z64:" prefix after blanks is still recognised.
    Graphic g{perRow, rows, graphicBits(parameters.mid(comma3 + 1).trimmed(), perRow, rows)};
    graphicsBytes_ += g.bits.size() - previous;
    graphics_.insert(name, g);
    return QString();
}

QList<RenderedLabel> PreviewPrinter::render(const QByteArray& zpl) {
    const QList<ZplCommand> commands = ParseZpl(zpl);
    QList<RenderedLabel> labels;
    static const QSet<QString> quietOutside{
        QStringLiteral("~HS"), QStringLiteral("^XZ"), QStringLiteral("^FX"), QStringLiteral("~SD"),
        QStringLiteral("^JU"), QStringLiteral("^MD"), QStringLiteral("^CC"), QStringLiteral("~CC"),
        QStringLiteral("^CT"), QStringLiteral("~CT")};
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const ZplCommand& c = commands[i];
        if (c.name == QStringLiteral("^XA")) {
            // A label runs to the next ^XZ or, if there is none, to the end of the commands.
            qsizetype end = i + 1;
            while (end < commands.size() && commands[end].name != QStringLiteral("^XZ"))
                ++end;
            // Labels beyond kMaxLabels are skipped without drawing, and only the first extra one
            // is noted.
            if (labels.size() < kMaxLabels) {
                RenderedLabel label;
                label.position = c.position;
                LabelRenderer(*this, label).run(commands, i + 1, end);
                labels.append(std::move(label));
            } else if (labels.size() == kMaxLabels) {
                outside_.append({c.name, c.position, QStringLiteral("too many labels")});
            }
            // Jumps to the ^XZ; the loop's increment then steps past it.
            i = end;
        } else if (c.name == QStringLiteral("~DG")) {
            if (const QString why = storeGraphic(c.parameters); !why.isEmpty())
                outside_.append({c.name, c.position, why});
        } else if (c.name == QStringLiteral("^CI")) {
            // Outside a label only these settings and ~DG take effect, and they apply to the
            // labels that follow.
            encoding_ = number(split(c.parameters), 0, 0, 0, 36);
        } else if (c.name == QStringLiteral("^PW")) {
            widthDots_ = number(split(c.parameters), 0, widthDots_, 2, kMaxDots);
        } else if (c.name == QStringLiteral("^LL")) {
            heightDots_ = number(split(c.parameters), 0, heightDots_, 1, kMaxDots);
        } else if (!c.name.isEmpty() && !quietOutside.contains(c.name)) {
            outside_.append({c.name, c.position, QStringLiteral("command outside a label not understood")});
        } else if (c.name.isEmpty()) {
            outside_.append({c.name, c.position, QStringLiteral("text too large: rest not read")});
        }
    }
    return labels;
}

// Each call uses its own printer, so graphics stored by ~DG in one call are not available in
// another.
QList<RenderedLabel> RenderZpl(const QByteArray& zpl, const PreviewOptions& options) {
    PreviewPrinter printer(options);
    return printer.render(zpl);
}

// Each dot is thresholded to black or white without dithering, giving a one-bit PNG.
bool SavePng(const QImage& image, const QString& path) {
    QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    return mono.save(path, "PNG");
}

}  // namespace norix::labels::preview
