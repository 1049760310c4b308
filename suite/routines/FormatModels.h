#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <stdexcept>

// The suite's format models, as its SQL's TO_CHAR reads them. One formatter for every backend:
// SQLite's TO_CHAR calls it, and PostgreSQL's suite function follows the same rules (the schema
// tests compare both on one table of cases).
//
// Numbers: 9 (digit, blank when leading), 0 (digit, leading zeros from there on), "," and "."
// (a comma and a period), G and D (the group and decimal characters of the NLS argument
// "NLS_NUMERIC_CHARACTERS='dg'", default ".,"), FM (no padding, no trailing zeros in 9 decimals),
// S at either end (+/-), MI at the end (- or blank). Without S or MI one position before the
// first digit holds "-" or a blank. Rounding is half away from zero; a number too long for the
// model prints as "#" in every position.
//
// Dates: DD MM YYYY YY HH24 HH HH12 MI SS, the month and day names MONTH MON DAY DY in
// Portuguese (their case follows the model's: MONTH, Month, month), FM (from there on: no
// leading zeros, no padding of names; a second FM turns it off), "quoted text" and punctuation
// copied as they stand.
namespace norix::suite {

class FormatModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `value` is a number given as its decimal text ("-1234.5"), so no binary rounding creeps in.
QString formatNumber(const QString& value, const QString& model, const QString& nls = QString());
QString formatDate(const QDateTime& value, const QString& model);

// TO_CHAR as SQL calls it: a null value (or model) gives null; a date-time value (or a text
// that reads as one) takes the date rules, anything else the number rules; without a model the
// value's plain text.
QVariant toChar(const QVariant& value, const QVariant& model = QVariant(), const QVariant& nls = QVariant());

// The decimal text of a number value, shortest exact form for a double.
QString decimalText(const QVariant& number);

}  // namespace norix::suite
