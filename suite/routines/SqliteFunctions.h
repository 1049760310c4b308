#pragma once

#include "database/Database.h"

struct sqlite3;

namespace norix::suite {

// The SQLite side of the suite's SQL functions (PostgreSQL creates them in the schema).
void registerSqliteFunctions(db::Database& database);
// The order routines of the production schema (OrderRoutines.cpp).
void registerOrderFunctions(db::Database& database);
// The product routines (ProductRoutines.cpp).
void registerProductFunctions(db::Database& database);

// The connection's SQLite handle, and a one-value lookup on it from inside a function call (the
// driver's own query is still running, so this goes straight to SQLite).
sqlite3* handleOf(db::Database& database);
QVariant lookup(sqlite3* sqlite, const char* sql, const QVariantList& args);

}  // namespace norix::suite
