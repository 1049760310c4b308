#pragma once

#include <QByteArray>
#include <QString>

// The workstation's ANSI code page: the single-byte encoding that label files and text sent to a
// port are written in. The terminal setting "printers/ansiCodePage" names it; Windows-1252 by
// default. A character the code page cannot hold becomes "?".
namespace norix::printing {

QString ansiCodePageName();
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);

}  // namespace norix::printing
