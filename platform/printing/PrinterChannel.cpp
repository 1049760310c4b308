/*
 * Turns a port name into a Channel and delivers label bytes through it. resolvePort tries the
 * forms in a fixed order and the first match wins: GENERIC, TSPRN/PRN, an LPT or COM device, a
 * host:port the rights allow, then a spool folder the rights list. send dispatches by kind to a
 * CUPS job, a non-blocking character-device write, the TCP sender or a new file in a spool folder.
 * sendToPort joins the two, so a name that resolves to nothing fails before any byte goes out.
 */
#include "PrinterChannel.h"

#include "CupsPrinter.h"
#include "PrinterSettings.h"
#include "TcpPrinter.h"
#include "serial/PortNames.h"
#include "settings/TerminalRights.h"
#include "settings/TerminalSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace norix::printing {

namespace {

// One deadline for the whole device write, shared by every poll, not renewed per chunk.
constexpr int kDeviceWriteMs = 10000;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The terminal's rights map a port to another device; the settings file cannot.
QString lptPath(int number, const settings::TerminalRights& rights) {
    const QString mapped = rights.lptDevices.value(number).trimmed();
    // A blank or whitespace-only mapping counts as none: LPT1 becomes /dev/usb/lp0 and LPT3
    // becomes /dev/usb/lp2.
    return mapped.isEmpty() ? QStringLiteral("/dev/usb/lp%1").arg(number - 1) : mapped;
}

std::optional<Channel> deviceChannel(const QString& port, const settings::TerminalRights& rights) {
    // LPT takes 1 to 99 and COM 1 to 999, with no leading zero; because of the case-insensitive
    // option and the toUpper below, "com1" and "COM1" reach the same path.
    static const QRegularExpression lpt(QStringLiteral("^LPT([1-9][0-9]?)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (const auto m = lpt.match(port); m.hasMatch())
        return Channel{ChannelKind::Device, lptPath(m.captured(1).toInt(), rights)};
    if (com.match(port).hasMatch())
        return Channel{ChannelKind::Device, serial::devicePath(port.toUpper())};
    return std::nullopt;
}

std::optional<Channel> tcpChannel(const QString& port, const settings::TerminalRights& rights) {
    // host:port or [v6-address]:port
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:\\[([0-9A-Fa-f:.]+)\\]|([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?)):([0-9]{1,5})$"));
    // Group 1 is a bracketed address and group 2 a host name, which must start and end
    // alphanumeric; "[::1]:9100" gives host "::1".
    const auto m = pattern.match(port);
    if (!m.hasMatch())
        return std::nullopt;
    const int number = m.captured(4).toInt();
    // Five digits would still allow 99999, so the range is checked here.
    if (number < 1 || number > 65535)
        return std::nullopt;
    const QString host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    // The host is checked without its brackets.
    if (!rights.allowsPrinterHost(host))
        return std::nullopt;
    return Channel{ChannelKind::Tcp, host, quint16(number)};
}

std::optional<Channel> spoolChannel(const QString& port, const settings::TerminalRights& rights) {
    // Relative paths are refused; cleanPath makes "/var/spool//labels/" equal "/var/spool/labels",
    // and the cleaned path becomes the target.
    if (!QDir::isAbsolutePath(port))
        return std::nullopt;
    const QString wanted = QDir::cleanPath(port);
    for (const QString& folder : rights.spoolFolders)
        if (!folder.trimmed().isEmpty() && QDir::cleanPath(folder.trimmed()) == wanted)
            return Channel{ChannelKind::SpoolFolder, wanted};
    return std::nullopt;
}

void writeDevice(const QString& path, const QByteArray& bytes) {
    // Never created, never truncated, and only a character device.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw PrinterError(Stage::Open, path + QStringLiteral(": ") + systemError(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        ::close(fd);
        throw PrinterError(Stage::Open, path + QStringLiteral(": not a character device"));
    }
    const QDeadlineTimer deadline(kDeviceWriteMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A partial write only advances `done`; the loop resumes from there.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer waits for the remaining time and retries unless the deadline passed, the
        // poll failed or the device reported an error or hang-up.
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            const qint64 left = deadline.remainingTime();
            if (left > 0 && ::poll(&p, 1, int(left)) > 0 && !(p.revents & (POLLERR | POLLHUP)))
                continue;
        }
        // A real errno other than EAGAIN is reported; a timeout, hang-up or zero-byte write
        // reports EIO. With 300 of 1000 bytes out, the message is "300 of 1000 bytes written (…)"
        // and bytesSent is true.
        const int error = n < 0 && errno != EAGAIN ? errno : EIO;
        ::close(fd);
        throw PrinterError(Stage::Write,
                           path + QStringLiteral(": %1 of %2 bytes written (%3)")
                                      .arg(done)
                                      .arg(bytes.size())
                                      .arg(systemError(error)),
                           done > 0);
    }
    // Every byte was written: the device took the label, whatever closing says.
    ::close(fd);
}

void writeSpoolFile(const QString& folder, const QByteArray& bytes) {
    // Written beside under a temporary name and renamed when complete, so a reader of the folder
    // never sees half a label.
    const QString name = folder + QStringLiteral("/label-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".prn");
    // QSaveFile discards its temporary file when it is destroyed uncommitted, so a throw below
    // leaves nothing in the folder; the UUID name means a label never overwrites another.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw PrinterError(Stage::Open, name + QStringLiteral(": ") + file.errorString());
    if (file.write(bytes) != bytes.size())
        throw PrinterError(Stage::Write, name + QStringLiteral(": ") + file.errorString());
    if (!file.commit())
        throw PrinterError(Stage::Close, name + QStringLiteral(": ") + file.errorString());
}

QString textQueue() {
    // If no queue is chosen and there is no default queue either, the returned name is empty.
    const QString chosen = settings::terminalSettings()->value(kTextQueue).toString().trimmed();
    return chosen.isEmpty() ? defaultQueue() : chosen;
}

}  // namespace

std::optional<Channel> resolvePort(const QString& port, bool prnIsText) {
    return resolvePort(port, settings::terminalRights(), prnIsText);
}

std::optional<Channel> resolvePort(const QString& port, const settings::TerminalRights& rights,
                                   bool prnIsText) {
    // GENERIC becomes a queue-name fragment; these names are checked before the device patterns.
    if (port.compare(QStringLiteral("GENERIC"), Qt::CaseInsensitive) == 0)
        return Channel{ChannelKind::CupsRaw, QStringLiteral("GENERIC")};
    // TSPRN matches in exact case only, and PRN only when prnIsText.
    if (port == QStringLiteral("TSPRN") || (prnIsText && port == QStringLiteral("PRN")))
        return Channel{ChannelKind::CupsText, QString()};
    if (auto device = deviceChannel(port, rights))
        return device;
    if (auto tcp = tcpChannel(port, rights))
        return tcp;
    return spoolChannel(port, rights);
}

void send(const Channel& channel, const QByteArray& bytes) {
    switch (channel.kind) {
        case ChannelKind::CupsRaw: {
            // No matching queue means nothing was submitted, so the failure is "not sent".
            const QString queue = findQueue(channel.target);
            if (queue.isEmpty())
                throw PrinterError(
                    Stage::Open,
                    QStringLiteral("Nenhuma fila de impressão contém \"%1\".").arg(channel.target));
            submitJob(queue, bytes, JobFormat::Raw, QStringLiteral("Spooler Document Name"));
            return;
        }
        case ChannelKind::CupsText:
            submitJob(textQueue(), bytes, JobFormat::Text, QStringLiteral("Etiqueta"));
            return;
        case ChannelKind::Device:
            writeDevice(channel.target, bytes);
            return;
        case ChannelKind::Tcp:
            // The TCP deadlines are read from the settings again on each send.
            sendTcp(channel.target, channel.port, bytes, tcpDeadlines());
            return;
        case ChannelKind::SpoolFolder:
            writeSpoolFile(channel.target, bytes);
            return;
    }
}

void sendToPort(const QString& port, const QByteArray& bytes, bool prnIsText) {
    const auto channel = resolvePort(port, prnIsText);
    // Names the rights deny also end here, as a Stage::Resolve error.
    if (!channel)
        throw PrinterError(Stage::Resolve,
                           settings::rightRefusedText(QStringLiteral("imprimir na porta \"%1\"").arg(port)));
    send(*channel, bytes);
}

}  // namespace norix::printing
