#pragma once

#include "database/Database.h"

// The suite's routines of the on-line accounting, called from the module.
namespace norix::suite {

// NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: records what the on-line accounting
// rejected in this session in the session's list NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO.
void gravaInconsistencia(db::Database& database);
// NORIX_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: forgets what the on-line accounting
// rejected in this session (the session's list itself is cleared by its reader), in the caller's
// transaction.
void zeraInconsistencia(db::Database& database);

}  // namespace norix::suite
