/*
 * Converts text to and from the workstation's single-byte code page named in the terminal
 * settings. A code page other than Windows-1252 goes through Qt's encoder or decoder when Qt knows
 * the name. Otherwise both directions fall back to the built-in Windows-1252 table, which covers
 * only 0x80..0x9F on top of Latin-1.
 */
#include "CodePage.h"

#include "PrinterSettings.h"
#include "settings/TerminalSettings.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace norix::printing {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isWindows1252(const QString& name) {
    // Case, surrounding blanks, dashes and underscores are ignored, so "Windows-1252", "CP_1252"
    // and an empty setting all select the built-in mapping.
    const QString n = name.trimmed().toLower().remove(u'-').remove(u'_');
    return n.isEmpty() || n == QStringLiteral("windows1252") || n == QStringLiteral("cp1252");
}

char encode1252(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (std::size_t i = 0; i < kWindows1252High.size(); ++i)
        if (kWindows1252High[i] == u && u != 0)
            return char(0x80 + i);
    // Anything outside both direct ranges and absent from the table becomes '?'; this includes the
    // code points U+0080..U+009F themselves.
    return '?';
}

}  // namespace

QString ansiCodePageName() {
    return settings::terminalSettings()->value(kAnsiCodePage, QStringLiteral("Windows-1252")).toString();
}

QByteArray toAnsi(const QString& text) {
    const QString name = ansiCodePageName();
    if (!isWindows1252(name)) {
        QStringEncoder encoder(name.toLatin1().constData());
        if (encoder.isValid())
            return encoder.encode(text);
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(encode1252(c));
    return bytes;
}

QString fromAnsi(const QByteArray& bytes) {
    const QString name = ansiCodePageName();
    if (!isWindows1252(name)) {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = quint8(b);
        const char16_t mapped = (u >= 0x80 && u < 0xA0) ? kWindows1252High[u - 0x80] : char16_t(u);
        // Bytes whose table entry is 0 decode to U+FFFD, the Unicode replacement character.
        text.append(QChar(mapped == 0 ? char16_t(0xFFFD) : mapped));
    }
    return text;
}

}  // namespace norix::printing
