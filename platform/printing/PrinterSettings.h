#pragma once

#include <QString>

// Keys of the terminal settings (settings/TerminalSettings.h) that the printer channels read.
namespace norix::printing {

// The LPT map and the spool folders are rights of the terminal that plant IT sets in the database
// (settings/TerminalRights.h); the settings file keeps only harmless choices.
// The CUPS queue of the text channel (TSPRN/PRN); empty = the default queue.
inline const QString kTextQueue = QStringLiteral("printers/textQueue");
// How long a CUPS job may take to be handed to its printer, in milliseconds (default 30000).
inline const QString kCupsJobTimeout = QStringLiteral("printers/cupsJobTimeoutMs");
inline const QString kAnsiCodePage = QStringLiteral("printers/ansiCodePage");
// Deadlines of a TCP printer, in milliseconds.
inline const QString kTcpConnectTimeout = QStringLiteral("printers/tcpConnectTimeoutMs");
inline const QString kTcpWriteTimeout = QStringLiteral("printers/tcpWriteTimeoutMs");
inline const QString kTcpStatusTimeout = QStringLiteral("printers/tcpStatusTimeoutMs");
// How long the status asked after a job may take to clear of the label, in milliseconds.
inline const QString kTcpConfirmTimeout = QStringLiteral("printers/tcpConfirmTimeoutMs");
// After how many seconds a printer learnt not to answer ~HS is asked again (without waiting).
inline const QString kTcpStatusRetry = QStringLiteral("printers/tcpStatusRetrySeconds");
// Whether a TCP printer is asked its host status (~HS) before each job (default true).
inline const QString kTcpAskStatus = QStringLiteral("printers/tcpAskStatus");

}  // namespace norix::printing
