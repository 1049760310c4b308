#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A raw TCP printer (port 9100): connect and write with deadlines; a refused connection, a
// connection the printer closed and a short write are failures (PrinterError).
namespace norix::printing {

struct TcpDeadlines {
    int connectMs = 3000;
    int writeMs = 10000;
    int statusMs = 1500;  // 0 = do not ask the host status
};

// The printer's answer to "~HS", as far as printing a label is concerned.
struct HostStatus {
    bool paperOut = false;
    bool paused = false;
    bool headOpen = false;
    bool ribbonOut = false;
    bool ready() const { return !paperOut && !paused && !headOpen && !ribbonOut; }
    // The causes in the operator's words ("sem papel", ...), in a fixed order.
    QStringList causes() const;
};

// Parses the three framed strings (STX ... ETX) of a "~HS" answer; nothing when incomplete.
std::optional<HostStatus> parseHostStatus(const QByteArray& answer);

// Deadlines from the terminal settings.
TcpDeadlines tcpDeadlines();

// Sends the bytes. When `deadlines.statusMs` > 0 the printer is first asked its host status on
// the same connection: a printer that answers not ready fails the job (Stage::NotReady) before
// anything is sent; one that does not answer in time is sent the job anyway.
void sendTcp(const QString& host, quint16 port, const QByteArray& bytes, const TcpDeadlines& deadlines);

}  // namespace norix::printing
