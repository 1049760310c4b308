#pragma once

#include "database/Database.h"

namespace norix::suite {

// The SQLite side of the suite's SQL functions (PostgreSQL creates them in the schema).
void registerSqliteFunctions(db::Database& database);

}  // namespace norix::suite
