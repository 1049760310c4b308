#pragma once

#include "settings/TerminalRights.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// Printer channels: where the bytes of a label go for a port name. Rendering a label makes bytes;
// a channel delivers them and says whether the printer took them. Only these names resolve:
//   "GENERIC" (any case)   a raw job to the first CUPS queue whose name contains "GENERIC"
//   "TSPRN", "PRN"         a text job to the chosen CUPS queue (settings) or the default one
//   "LPTn"                 the character device the terminal's rights map it to (default
//                          /dev/usb/lp{n-1})
//   "COMn"                 the character device the terminal settings map it to
//   "host:port"            a raw TCP printer (port 9100 printers) on this machine or on a host
//                          the terminal's rights list
//   a spool folder         one the terminal's rights list: a new file with a generated name inside
// Anything else is refused, so a port name typed at the login or stored in the database can
// never create or overwrite a file, nor send a label to a host plant IT did not allow. The rights
// are the database's (settings/TerminalRights.h), never the terminal's own settings file.
namespace norix::printing {

enum class ChannelKind { CupsRaw, CupsText, Device, Tcp, SpoolFolder };

struct Channel {
    ChannelKind kind;
    QString target;  // CUPS queue fragment, device path, host, or folder
    quint16 port = 0;
};

// What went wrong, so callers can say it in their own words.
enum class Stage { Resolve, Open, Write, Close, NotReady };

// A label that failed is either not sent (nothing reached the printer: the box may be cancelled) or
// sent but unconfirmed (bytes went out and the printer never confirmed the label: it may be on the
// box or still come out, so the box must never be cancelled for it).
class PrinterError : public std::runtime_error {
public:
    PrinterError(Stage stage, const QString& detail, bool bytesSent = false)
        : std::runtime_error(detail.toStdString()), stage_(stage), detail_(detail), bytesSent_(bytesSent) {}
    Stage stage() const { return stage_; }
    const QString& detail() const { return detail_; }
    // True when some bytes reached the printer before the failure (sent but unconfirmed).
    bool bytesSent() const { return bytesSent_; }

private:
    Stage stage_;
    QString detail_;
    bool bytesSent_ = false;
};

// The channel a port name stands for; nothing when the name is not one of the above.
// "TSPRN" is always the text channel; "PRN" only when `prnIsText` (both exact, upper case).
// The rights are those in force for this process unless given.
std::optional<Channel> resolvePort(const QString& port, bool prnIsText = true);
std::optional<Channel> resolvePort(const QString& port, const settings::TerminalRights& rights,
                                   bool prnIsText = true);

// Delivers the bytes and returns once the printer confirmed the label. Raises PrinterError when it
// did not; its bytesSent() tells "not sent" from "sent but unconfirmed". Confirmed means: TCP,
// every byte acknowledged and the printer's status clear of the label (TcpPrinter.h); CUPS, the
// job handed to its backend (CupsPrinter.h); a device, every byte written (a short write after
// some bytes is unconfirmed); a spool folder, the file complete under its final name.
void send(const Channel& channel, const QByteArray& bytes);

// Resolves and delivers; a name that resolves to nothing raises PrinterError(Stage::Resolve).
void sendToPort(const QString& port, const QByteArray& bytes, bool prnIsText = true);

}  // namespace norix::printing
