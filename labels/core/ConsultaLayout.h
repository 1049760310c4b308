#pragma once

#include "database/Query.h"

// Layout data queries are plant data: they run read-only and as one statement. On PostgreSQL in
// a read-only transaction with a statement timeout; on SQLite a statement that would write (or a
// second statement after the first) is refused before it runs.
namespace norix::labels {

inline constexpr int kTempoLimiteConsultaMs = 30000;

// Opens the query (its parameters already bound) under those rules; raises db::DatabaseError.
void AbreConsultaLayout(db::Query& query);

// The parameter names a statement declares, each spelt as first written in it.
QStringList ParametrosDeclarados(const QString& sql);

}  // namespace norix::labels
