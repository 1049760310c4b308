#pragma once

#include "database/Database.h"

// The suite's routines of production orders, called from the module.
namespace norix::suite {

// NORIX_PCP.PKG_TABELA_PCP.ENCERRA_ORDEM_PRODUCAO: closes the order (closing date and its open
// history rows) once none of its items is left to produce, that is every item is concluded
// ('C'). An order that is closed already, or still has items to produce, is left as it is.
// Returns whether the order was closed now.
bool encerraOrdemProducao(db::Database& database, qint64 idTabelaPcp);

}  // namespace norix::suite
