#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What a terminal may do that its operator must not grant themselves: plant IT sets it per
// machine in the database (NORIX_PCP.DIREITOS_TERMINAL), the station reads it once when it starts
// and every part that checks one of these rights asks here, never the terminal's own settings file.
// Until they are read (or when the machine has no row) the terminal has the defaults: no scale
// simulation file, no spool folder, TCP printers on this machine only, LPT ports on their default
// devices.
namespace norix::settings {

struct TerminalRights {
    QString machine;                // the key they were read under (upper case)
    bool granted = false;           // plant IT set rights for this machine
    QString terminalName;           // the terminal's name as plant IT gives it; empty = not set
    bool simulationFile = false;    // the scale simulation file may feed production weights
    QStringList spoolFolders;       // folders a label may be written to as a new file
    QMap<int, QString> lptDevices;  // LPTn -> character device; ports not listed use the default
    QStringList printerHosts;       // hosts (upper case) a TCP printer may be on, besides this machine

    bool allowsPrinterHost(const QString& host) const;
};

// The key of this machine's rights: its host name in upper case. It comes from the system, not
// from a file the operator can edit.
QString terminalMachineName();

// The rights in force for this process (the defaults until `setTerminalRights`). Safe to call from
// any thread.
TerminalRights terminalRights();
void setTerminalRights(const TerminalRights& rights);

// Why a right is refused, in the station's words: "Este terminal (<machine>) não tem permissão
// para <what>.", and who grants it.
QString rightRefusedText(const QString& what);

}  // namespace norix::settings
