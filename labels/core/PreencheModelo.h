#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Filling a template: placeholders are found once, in the template as stored, and every value is
// inserted in one pass, so a value is never searched again for placeholders. A value can never
// become a printer command: inside a field under ^FH its "^", "~", control characters and the
// hexadecimal indicator are written as hexadecimal escapes; elsewhere they become blanks.
namespace norix::labels {

// "<<NAME>>" (and "<<UNICODE NAME>>") is replaced when the template holds it written exactly so;
// every occurrence then is replaced, ignoring case. A placeholder no column names stays as is.
// `nomes` are the row's column names as the database returns them, `valores` their texts; a
// "<<UNICODE NAME>>" takes the value read as hexadecimal UTF-16LE.
QString PreencheModelo(const QString& modelo, const QStringList& nomes, const QStringList& valores);

// A database value as a label writes it: a text as it is, a date "dd/MM/yyyy" (with " HH:mm:ss"
// when it has a time of day), a number with "." as decimal separator and never an exponent.
QString TextoValor(const QVariant& valor);

// A value made safe to stand at `posicao` of the printer text `texto` (see above).
QString EscapaValor(const QString& valor, const QString& texto, qsizetype posicao);

}  // namespace norix::labels
