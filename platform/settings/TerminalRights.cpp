/*
 * Keeps one process-wide set of terminal rights in a function-local static behind a mutex: readers
 * get a copy, and a writer replaces the whole set under the same lock. The printer-host check
 * always admits this machine and otherwise matches against the granted list. The refusal text
 * names the machine the rights were read under, or the system host name when none was read.
 */
#include "TerminalRights.h"

#include <QHostAddress>
#include <QMutex>
#include <QSysInfo>

namespace norix::settings {

namespace {

QMutex& rightsMutex() {
    static QMutex mutex;
    return mutex;
}

TerminalRights& currentRights() {
    static TerminalRights rights;
    return rights;
}

// A printer on this machine itself (a local print proxy or capture) needs no right.
bool isThisMachine(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host that is not an address literal gives a null address, so a machine name other than
    // "localhost" never counts as this machine.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

bool TerminalRights::allowsPrinterHost(const QString& host) const {
    if (isThisMachine(host))
        return true;
    // Trimmed and upper-cased to match how the granted hosts are stored; a blank host matches
    // nothing.
    const QString wanted = host.trimmed().toUpper();
    return !wanted.isEmpty() && printerHosts.contains(wanted);
}

QString terminalMachineName() {
    return QSysInfo::machineHostName().trimmed().toUpper();
}

TerminalRights terminalRights() {
    const QMutexLocker lock(&rightsMutex());
    return currentRights();
}

void setTerminalRights(const TerminalRights& rights) {
    const QMutexLocker lock(&rightsMutex());
    currentRights() = rights;
}

QString rightRefusedText(const QString& what) {
    const TerminalRights rights = terminalRights();
    const QString machine = rights.machine.isEmpty() ? terminalMachineName() : rights.machine;
    return QStringLiteral(
               "Este terminal (%1) não tem permissão para %2. Os direitos de cada terminal "
               "são definidos pelo TI da planta.")
        .arg(machine, what);
}

}  // namespace norix::settings
