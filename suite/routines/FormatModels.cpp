/*
 * Renders numbers and dates as text by format models. toChar chooses by the value's type: dates go
 * to formatDate, and numbers go to decimalText alone or through formatNumber when a model is
 * given. formatNumber reads the model into digit positions, rounds the value with roundDecimal,
 * lays the integer digits out from right to left, blanks separators that have no digit on their
 * left, appends the fraction and then places the sign. An unknown element, a bad model or a bad
 * NLS setting throws FormatModelError through invalid(). Month and day names come from fixed
 * Portuguese lists, recased to match the model.
 */
#include "FormatModels.h"

#include <QLocale>
#include <QRegularExpression>

namespace norix::suite {

namespace {

[[noreturn]] void invalid(const QString& model) {
    throw FormatModelError(QStringLiteral("invalid format model: %1").arg(model).toStdString());
}

// Digits of an unsigned decimal text rounded half away from zero to `decimals` places:
// returns integer digits (no leading zeros; empty for zero) and exactly `decimals` fraction digits.
std::pair<QString, QString> roundDecimal(const QString& digits, int decimals) {
    const qsizetype point = digits.indexOf(u'.');
    QString integer = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Only the first dropped digit decides. For "99.96" to 1 place: all is "999" and up is true,
    // the carry gives "1000", so the result is integer "100" and fraction "0".
    const bool up = fraction.size() > decimals && fraction.at(decimals) >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    QString all = integer + fraction;
    if (up) {
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == u'9')
            all[i--] = u'0';
        if (i < 0)
            all.prepend(u'1');
        else
            all[i] = QChar(all.at(i).unicode() + 1);
    }
    integer = all.left(all.size() - decimals);
    fraction = all.right(decimals);
    // Zero gives an empty integer part, for example "0.04" to 1 place gives ("", "0"). Callers use
    // the empty part to spot values below one.
    while (integer.startsWith(u'0'))
        integer.remove(0, 1);
    return {integer, fraction};
}

const QStringList& monthNames() {
    static const QStringList names{
        QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"),
        QStringLiteral("ABRIL"),   QStringLiteral("MAIO"),      QStringLiteral("JUNHO"),
        QStringLiteral("JULHO"),   QStringLiteral("AGOSTO"),    QStringLiteral("SETEMBRO"),
        QStringLiteral("OUTUBRO"), QStringLiteral("NOVEMBRO"),  QStringLiteral("DEZEMBRO")};
    return names;
}

const QStringList& dayNames() {  // Sunday first
    static const QStringList names{QStringLiteral("DOMINGO"),      QStringLiteral("SEGUNDA-FEIRA"),
                                   QStringLiteral("TERÇA-FEIRA"),  QStringLiteral("QUARTA-FEIRA"),
                                   QStringLiteral("QUINTA-FEIRA"), QStringLiteral("SEXTA-FEIRA"),
                                   QStringLiteral("SÁBADO")};
    return names;
}

// A name in the case the model's element is written in: all capitals, capitalised, or small.
QString inCaseOf(const QString& name, QStringView element) {
    // "Month" gives "Janeiro", "month" gives "janeiro", and "MONTH" or "MOnth" keep the name in
    // capitals.
    if (element.at(0).isLower())
        return name.toLower();
    if (element.size() > 1 && element.at(1).isLower())
        return name.left(1) + name.mid(1).toLower();
    return name;
}

}  // namespace

QString formatNumber(const QString& value, const QString& modelText, const QString& nls) {
    QString model = modelText;
    bool fm = false;
    if (model.startsWith(QStringLiteral("FM"), Qt::CaseInsensitive)) {
        fm = true;
        model = model.mid(2);
    }
    // A sign element is recognised only as a leading S, a trailing MI or a trailing S. MI is
    // tested before S.
    enum { Plain, LeadingS, TrailingS, TrailingMI } sign = Plain;
    if (model.startsWith(u'S', Qt::CaseInsensitive)) {
        sign = LeadingS;
        model = model.mid(1);
    } else if (model.endsWith(QStringLiteral("MI"), Qt::CaseInsensitive)) {
        sign = TrailingMI;
        model.chop(2);
    } else if (model.endsWith(u'S', Qt::CaseInsensitive)) {
        sign = TrailingS;
        model.chop(1);
    }
    QChar decimal = u'.';
    QChar group = u',';
    // The setting must be exactly NLS_NUMERIC_CHARACTERS = 'xy', where x is used for D and y for
    // G. The literal '.' and ',' elements ignore it.
    if (!nls.isEmpty()) {
        static const QRegularExpression setting(
            QStringLiteral("^\\s*NLS_NUMERIC_CHARACTERS\\s*=\\s*'(.)(.)'\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = setting.match(nls);
        if (!m.hasMatch())
            invalid(nls);
        decimal = m.captured(1).at(0);
        group = m.captured(2).at(0);
    }
    // The model's positions: digits, separators and the decimal point.
    int integerDigits = 0;
    int decimals = 0;
    // For the model "9099" firstZero is 1, so 5 lays out as " 005" and becomes "  005" with the
    // sign position.
    int firstZero = -1;  // integer digit position from which leading zeros print
    qsizetype pointAt = -1;
    for (qsizetype i = 0; i < model.size(); ++i) {
        const QChar c = model.at(i).toUpper();
        if (c == u'9' || c == u'0') {
            if (pointAt < 0) {
                if (c == u'0' && firstZero < 0)
                    firstZero = integerDigits;
                ++integerDigits;
            } else {
                ++decimals;
            }
        } else if (c == u'.' || c == u'D') {
            if (pointAt >= 0)
                invalid(modelText);
            pointAt = i;
        } else if (c != u',' && c != u'G') {
            invalid(modelText);
        } else if (pointAt >= 0) {
            invalid(modelText);
        }
    }
    if (integerDigits + decimals == 0)
        invalid(modelText);

    const bool negativeText = value.trimmed().startsWith(u'-');
    QString unsignedText = value.trimmed();
    if (negativeText || unsignedText.startsWith(u'+'))
        unsignedText.remove(0, 1);
    auto [integer, fraction] = roundDecimal(unsignedText, decimals);
    // A negative value that rounds to zero loses its minus: "-0.001" with 2 decimals prints as
    // ".00" with no sign.
    const bool negative = negativeText && (!integer.isEmpty() || fraction.count(u'0') != fraction.size());
    // When the integer part has more digits than the model allows, the whole field becomes '#'.
    // For example, "999" with 1234 gives "####". The length is taken after FM and the sign are
    // stripped.
    const int width = int(model.size()) + 1;  // the sign's position
    if (integer.size() > integerDigits)
        return QString(width, u'#');
    // Zero prints a "0" only when the model has no decimals and no 0 position. For "99.99" the
    // value 0.5 gives "   .50".
    if (integer.isEmpty() && decimals == 0 && firstZero < 0 && integerDigits > 0)
        integer = QStringLiteral("0");

    // Integer part, right to left over the model.
    QString body;
    int digitFromRight = 0;
    bool printedLeft = false;  // filled later: whether something prints left of a position
    QList<bool> printed;
    for (qsizetype i = (pointAt < 0 ? model.size() : pointAt) - 1; i >= 0; --i) {
        const QChar c = model.at(i).toUpper();
        if (c == u'9' || c == u'0') {
            const int position = integerDigits - 1 - digitFromRight;  // from the left
            QChar out = u' ';
            if (digitFromRight < integer.size())
                out = integer.at(integer.size() - 1 - digitFromRight);
            else if (firstZero >= 0 && position >= firstZero)
                out = u'0';
            body.prepend(out);
            printed.prepend(out != u' ');
            ++digitFromRight;
        } else {
            body.prepend(c == u'G' ? group : u',');
            printed.prepend(false);
        }
    }
    // A separator prints only with a digit to its left.
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (printed[i])
            printedLeft = true;
        else if (!printedLeft)
            body[i] = u' ';
    }
    if (pointAt >= 0) {
        body += model.at(pointAt).toUpper() == u'D' ? decimal : u'.';
        QString decimalsText = fraction;
        // With "FM999.99", 1.5 becomes "1.5": zeros are dropped from the end only while they sit
        // in 9 positions, and a 0 position stops the trimming.
        if (fm) {
            // Trailing zeros in 9 positions go.
            qsizetype keep = decimalsText.size();
            for (qsizetype i = model.size() - 1; i > pointAt && keep > 0; --i) {
                if (model.at(i) != u'9' || decimalsText.at(keep - 1) != u'0')
                    break;
                --keep;
            }
            decimalsText.truncate(keep);
        }
        body += decimalsText;
    }
    // The first non-blank position; the Plain and leading S signs go just before it.
    const qsizetype first = [&] {
        for (qsizetype i = 0; i < body.size(); ++i)
            if (body.at(i) != u' ')
                return i;
        return body.size();
    }();
    QString result;
    switch (sign) {
        case Plain:
            // Positive values get a blank in the sign position, so "999" with 42 gives "  42",
            // four characters wide.
            result = body.left(first) + (negative ? u'-' : u' ') + body.mid(first);
            break;
        case LeadingS:
            result = body.left(first) + (negative ? u'-' : u'+') + body.mid(first);
            break;
        case TrailingS:
            result = body + (negative ? u'-' : u'+');
            break;
        case TrailingMI:
            result = body + (negative ? u'-' : u' ');
            break;
    }
    return fm ? result.trimmed() : result;
}

QString formatDate(const QDateTime& value, const QString& model) {
    // Alternatives are ordered so that HH24 wins over HH and MONTH over MON. The match is anchored
    // at offset i, so any text before an element is never skipped.
    static const QRegularExpression element(
        QStringLiteral("(FM|HH24|HH12|YYYY|MONTH|MON|DAY|DY|DD|MM|YY|HH|MI|SS)"),
        QRegularExpression::CaseInsensitiveOption);
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool fm = false;
    qsizetype i = 0;
    while (i < model.size()) {
        // Quoted text is copied without its quotes; a quote with no closing partner makes the
        // model invalid.
        if (model.at(i) == u'"') {
            const qsizetype end = model.indexOf(u'"', i + 1);
            if (end < 0)
                invalid(model);
            out += model.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const auto m = element.match(model, i, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            const QChar c = model.at(i);
            // An unmatched letter or digit is invalid, while punctuation and spaces are copied
            // unchanged.
            if (c.isLetterOrNumber())
                invalid(model);
            out += c;
            ++i;
            continue;
        }
        const QStringView written = m.capturedView(1);
        const QString e = written.toString().toUpper();
        // Without FM the number is zero-padded to the given width; with FM it is printed as is.
        const auto number = [&](int n, int digits) {
            out += fm ? QString::number(n) : QStringLiteral("%1").arg(n, digits, 10, QChar(u'0'));
        };
        // Without FM a name is padded with spaces to the width given: 9 for months, 13 for days.
        const auto name = [&](const QString& text, int padTo) {
            const QString cased = inCaseOf(text, written);
            out += fm ? cased : cased.leftJustified(padTo, u' ');
        };
        // Each FM toggles the mode, so a second FM turns padding back on for the elements after
        // it.
        if (e == QStringLiteral("FM"))
            fm = !fm;
        else if (e == QStringLiteral("DD"))
            number(d.day(), 2);
        else if (e == QStringLiteral("MM"))
            number(d.month(), 2);
        else if (e == QStringLiteral("YYYY"))
            number(d.year(), 4);
        else if (e == QStringLiteral("YY"))
            number(d.year() % 100, 2);
        else if (e == QStringLiteral("HH24"))
            number(t.hour(), 2);
        else if (e == QStringLiteral("HH") || e == QStringLiteral("HH12"))
            number(t.hour() % 12 == 0 ? 12 : t.hour() % 12, 2);
        else if (e == QStringLiteral("MI"))
            number(t.minute(), 2);
        else if (e == QStringLiteral("SS"))
            number(t.second(), 2);
        else if (e == QStringLiteral("MONTH"))
            name(monthNames().at(d.month() - 1), 9);
        else if (e == QStringLiteral("MON"))
            out += inCaseOf(monthNames().at(d.month() - 1).left(3), written);
        else if (e == QStringLiteral("DAY"))
            name(dayNames().at(d.dayOfWeek() % 7), 13);
        else if (e == QStringLiteral("DY"))
            out += inCaseOf(dayNames().at(d.dayOfWeek() % 7).left(3), written);
        i += written.size();
    }
    return out;
}

// Doubles and floats use the C locale with the shortest round-trip digits in fixed notation, so
// 0.1 gives "0.1" with a '.' and no exponent.
QString decimalText(const QVariant& number) {
    if (number.typeId() == QMetaType::Double || number.typeId() == QMetaType::Float)
        return QLocale::c().toString(number.toDouble(), 'f', QLocale::FloatingPointShortest);
    return number.toString();
}

QVariant toChar(const QVariant& value, const QVariant& model, const QVariant& nls) {
    // A null value gives null. A model passed but null also gives null, while a model left invalid
    // means no model.
    if (value.isNull())
        return QVariant();
    const bool hasModel = model.isValid();
    if (hasModel && model.isNull())
        return QVariant();
    const QString modelText = model.toString();
    QDateTime date;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        date = value.toDateTime();
    } else if (value.typeId() == QMetaType::QString) {
        // A string starting yyyy-MM-dd, with an optional time, is treated as a date. A string of
        // 19 or more characters is read with seconds, a shorter one as a date only.
        static const QRegularExpression dateText(
            QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T]\\d{2}:\\d{2}(:\\d{2})?)?"));
        if (dateText.match(value.toString()).hasMatch())
            date = QDateTime::fromString(value.toString().left(19).replace(u'T', u' '),
                                         value.toString().size() >= 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                                       : QStringLiteral("yyyy-MM-dd"));
    }
    if (date.isValid())
        return hasModel ? formatDate(date, modelText) : date.toString(QStringLiteral("dd/MM/yy"));
    if (!hasModel)
        return decimalText(value);
    bool ok = false;
    // Only strings that are not numbers are refused; other types go on to formatNumber as their
    // decimal text.
    value.toString().toDouble(&ok);
    if (!ok && value.typeId() == QMetaType::QString)
        throw FormatModelError("invalid number");
    return formatNumber(decimalText(value), modelText, nls.toString());
}

}  // namespace norix::suite
