#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A raw TCP printer (port 9100): connect and write with deadlines. A label is confirmed when the
// printer's network stack acknowledged every byte (the socket's send queue, SIOCOUTQ, is empty
// within the write deadline) and, for a printer that answers "~HS", when its host status asked
// after the job shows no format in the buffer and no label remaining. The status asked before the
// job is the point of refusal: a printer that is not ready gets nothing.
//
// A printer that did not answer "~HS" in time is taken, for this process, as one without host
// status: its labels are not asked (each would wait the whole status deadline). Once the retry
// time has passed, the next label's end starts a probe on its own connection and thread, which
// no label waits for: a printer that answers it is asked again from then on.
namespace norix::printing {

struct TcpDeadlines {
    int connectMs = 3000;
    int writeMs = 10000;         // until every byte is acknowledged
    int statusMs = 1500;         // for one "~HS" answer; 0 = do not ask the host status
    int confirmMs = 10000;       // for the status after the job to clear of the label
    int statusRetryMs = 600000;  // a printer without host status is asked again after this time
};

// The printer's answer to "~HS", as far as printing a label is concerned.
struct HostStatus {
    bool paperOut = false;
    bool paused = false;
    bool headOpen = false;
    bool ribbonOut = false;
    int formatsInBuffer = 0;  // formats received and not yet printed
    bool partialFormat = false;
    int labelsRemaining = 0;  // labels of the batch still to print
    bool ready() const { return !paperOut && !paused && !headOpen && !ribbonOut; }
    // Whether a label is still in the printer (received and not yet printed).
    bool labelPending() const { return formatsInBuffer > 0 || partialFormat || labelsRemaining > 0; }
    // The causes in the operator's words ("sem papel", ...), in a fixed order.
    QStringList causes() const;
};

// Parses the three framed strings (STX ... ETX) of a "~HS" answer; nothing when incomplete.
std::optional<HostStatus> parseHostStatus(const QByteArray& answer);

// Deadlines from the terminal settings.
TcpDeadlines tcpDeadlines();

// Sends the bytes and returns once the label is confirmed (above). When `deadlines.statusMs` > 0
// the printer is first asked its host status on the same connection: a printer that answers not
// ready fails the job (Stage::NotReady) before anything is sent; one that does not answer in time
// is sent the job anyway and learnt as one without host status. A failure after the first byte of
// the job was handed to the connection is "sent but unconfirmed" (PrinterError::bytesSent()).
void sendTcp(const QString& host, quint16 port, const QByteArray& bytes, const TcpDeadlines& deadlines);

// Whether this process took the printer as one without host status (above).
bool learntWithoutStatus(const QString& host, quint16 port);
// Forgets what this process learnt about printers without host status.
void forgetLearntPrinters();

}  // namespace norix::printing
