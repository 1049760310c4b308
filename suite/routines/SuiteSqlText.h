#pragma once

#include "database/Database.h"

#include <QString>

namespace norix::suite {

// Plant statements written in the suite's SQL (label layouts) call TO_CHAR, RPAD, TRIM and NVL
// with the suite's semantics: each unqualified call becomes a call of the suite's function of
// that name (NORIX.X), outside quoted text. Both backends provide those functions.
QString mapSuiteFunctions(const QString& sql);

// Registers the SQLite side of those functions on a connection.
void registerFormatFunctions(db::Database& database);

}  // namespace norix::suite
