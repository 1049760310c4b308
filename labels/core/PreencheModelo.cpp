/*
 * Fills a printer template in one left-to-right pass. PreencheModelo first builds a table from
 * each upper-cased placeholder the template holds to its value, then scans for "<<" … ">>" pairs,
 * looks each span up ignoring case and writes the value through EscapaValor. EscapaValor asks
 * indicadorHex whether the placeholder's position lies inside a field under ^FH. TextoValor turns
 * database values into the texts callers pass in as `valores`.
 */
#include "PreencheModelo.h"

#include "text/HexText.h"

#include <QDateTime>
#include <QHash>
#include <charconv>

namespace norix::labels {

namespace {

const QString kAbre = QStringLiteral("<<");
const QString kFecha = QStringLiteral(">>");
const QString kUnicode = QStringLiteral("UNICODE ");

// The hexadecimal indicator of the field at `posicao`, or a null char when the field is not
// under ^FH. A field runs from its last ^FS; ^FH takes an optional indicator character ("_").
QChar indicadorHex(const QString& texto, qsizetype posicao) {
    // Only text before the position is searched, so a ^FH after the placeholder has no effect. The
    // field counts as under ^FH when its last ^FH comes after its last ^FS: "^FS^FH^FD<<X>>" is,
    // "^FH^FS^FD<<X>>" is not.
    const QStringView antes = QStringView(texto).left(posicao);
    const qsizetype fh = antes.lastIndexOf(u"^FH", -1, Qt::CaseInsensitive);
    if (fh < 0 || antes.lastIndexOf(u"^FS", -1, Qt::CaseInsensitive) > fh)
        return QChar();
    // The indicator is the character right after "^FH": "^FH\^FD" gives "\", while "^FH^FD" or
    // "^FH" at the end of the text fall back to "_".
    const QChar depois = fh + 3 < texto.size() ? texto.at(fh + 3) : QChar();
    if (depois.isNull() || depois == u'^' || depois == u'~' || depois == u',' || depois.isSpace())
        return u'_';
    return depois;
}

// "^" and "~" start printer commands; control characters and DEL are also kept out of the output.
bool perigoso(QChar c) {
    return c == u'^' || c == u'~' || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

}  // namespace

QString TextoValor(const QVariant& valor) {
    if (valor.isNull())
        return QString();
    switch (valor.typeId()) {
        case QMetaType::QDateTime: {
            const QDateTime d = valor.toDateTime();
            // Only a time of exactly midnight drops the time part, so 14:00 on a date gives
            // "dd/MM/yyyy 14:00:00".
            return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("dd/MM/yyyy"))
                                           : d.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        }
        case QMetaType::QDate:
            return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::Double:
        case QMetaType::Float: {
            // The shortest text that reads back as the same number, in plain decimal notation.
            char buffer[400];
            // Fixed format with no precision gives the shortest round-tripping digits: 0.1 gives
            // "0.1" and 1e20 gives "100000000000000000000". The 400-byte buffer holds the widest
            // fixed double. On error the text falls back to QVariant's own conversion.
            const auto [fim, erro] =
                std::to_chars(buffer, buffer + sizeof buffer, valor.toDouble(), std::chars_format::fixed);
            return erro == std::errc() ? QString::fromLatin1(buffer, fim - buffer) : valor.toString();
        }
        default:
            return valor.toString();
    }
}

QString EscapaValor(const QString& valor, const QString& texto, qsizetype posicao) {
    const QChar indicador = indicadorHex(texto, posicao);
    QString seguro;
    seguro.reserve(valor.size());
    for (QChar c : valor) {
        // Under ^FH with indicator "_", the value "a^b" becomes "a_5Eb", and "_" itself becomes
        // "_5F". Outside ^FH the same "^" becomes a blank and "_" is left as it is.
        if (!indicador.isNull() && (perigoso(c) || c == indicador))
            seguro += indicador + QStringLiteral("%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else if (perigoso(c))
            seguro += u' ';
        else
            seguro += c;
    }
    return seguro;
}

QString PreencheModelo(const QString& modelo, const QStringList& nomes, const QStringList& valores) {
    // Placeholders in upper case -> the value; the first column of a name wins, plain before
    // Unicode, as the columns come.
    QHash<QString, QString> marcas;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        const QString simples = kAbre + nomes[i] + kFecha;
        // Passing the stored value as the default keeps an earlier column's value. With columns
        // "Lote" and "LOTE" and a template holding both spellings, the first column wins. A
        // missing value (fewer `valores` than `nomes`) inserts an empty text.
        if (modelo.contains(simples))
            marcas.insert(simples.toUpper(), marcas.value(simples.toUpper(), valores.value(i)));
        const QString unicode = kAbre + kUnicode + nomes[i] + kFecha;
        // A Unicode placeholder already filled by an earlier column is not decoded again.
        if (modelo.contains(unicode) && !marcas.contains(unicode.toUpper()))
            marcas.insert(unicode.toUpper(), text::fromUtf16LeHex(valores.value(i).toLatin1()));
    }
    if (marcas.isEmpty())
        return modelo;
    QString texto;
    texto.reserve(modelo.size());
    qsizetype i = 0;
    while (i < modelo.size()) {
        const qsizetype abre = modelo.indexOf(kAbre, i);
        if (abre < 0)
            break;
        const qsizetype fecha = modelo.indexOf(kFecha, abre + 2);
        if (fecha < 0)
            break;
        // The candidate span runs from this "<<" to the first ">>" after it, upper-cased to match
        // the keys.
        const auto valor = marcas.constFind(modelo.mid(abre, fecha + 2 - abre).toUpper());
        if (valor == marcas.constEnd()) {
            // Copying through the first "<" and resuming one character later lets "<<<NAME>>"
            // still match "<<NAME>>" at the next position.
            texto += QStringView(modelo).mid(i, abre + 1 - i);  // try again one character further
            i = abre + 1;
            continue;
        }
        texto += QStringView(modelo).mid(i, abre - i);
        // Escaping uses the position in the template, because the ^FH and ^FS context is read from
        // the template and not from the text built so far.
        texto += EscapaValor(*valor, modelo, abre);
        i = fecha + 2;
    }
    // Copies whatever follows the last replacement, including any "<<" with no closing ">>".
    texto += QStringView(modelo).mid(i);
    return texto;
}

}  // namespace norix::labels
