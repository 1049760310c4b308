#pragma once

#include "database/Database.h"
#include "settings/TerminalRights.h"

#include <QString>

namespace norix::module {

// The rights plant IT set for the machine `maquina` (NORIX_PCP.DIREITOS_TERMINAL and its items),
// read in one statement; the defaults when the machine has no row.
settings::TerminalRights LeDireitosTerminal(db::Database& banco, const QString& maquina);

// Reads this machine's rights on "Data_Base" and puts them in force for the process: done once
// when the station's login opens, before anything checks a right.
settings::TerminalRights CarregaDireitosTerminal();

}  // namespace norix::module
