#pragma once

#include <QString>
#include <QStringList>

namespace norix::db {

enum class Backend { SQLite, PostgreSQL };

// The eight suite schemas. On SQLite every object lives in one file, so `SCHEMA.NAME` becomes
// `SCHEMA_NAME` (and `SCHEMA."NAME"` becomes `"SCHEMA_NAME"`) outside quoted text and comments;
// see `prepareText` for a table alias named like a schema.
const QStringList& suiteSchemas();

// A statement as written with `:name` parameters, turned into the driver's positional form.
struct PreparedText {
    QString sql;                    // with `?` in place of each parameter occurrence
    QStringList parameterOrder;     // the parameter name of each `?`, in order (a name may repeat)
    QList<qsizetype> placeholders;  // where each `?` stands in `sql`
};

// The prepared text with the placeholders whose flag is set typed as timestamps
// (`CAST(? AS TIMESTAMP)`), so that the server knows a date parameter's type even where the
// statement does not tell it (`:d IS NULL`, `COALESCE(:d, ...)`).
QString withTimestampPlaceholders(const PreparedText& prepared, const QList<bool>& timestamp);

// Names of the parameters in order of first appearance (case-insensitive, upper-cased).
// A doubled colon is a literal colon; text inside single or double quotes and comments (`--` to the
// end of the line, `/* */`) is not parsed.
QStringList parseParameterNames(const QString& sql);

// Rewrites a statement for a backend: parameters to `?`, `::` to `:`, and on SQLite the schema
// mapping. Quoted text and comments are copied as they are. A statement that names a table alias
// like a schema (`FROM NORIX_PCP.LOTE NORIX_PCP`) has its qualified names mapped only where a
// table stands (after FROM, JOIN, INTO, UPDATE, TABLE or a comma of a FROM list): elsewhere
// `NORIX_PCP.X` is the alias's column.
PreparedText prepareText(const QString& sql, Backend backend);

// A script statement (DDL, function bodies): only the schema mapping on SQLite, no parameters.
QString mapScriptText(const QString& sql, Backend backend);

// A plain SQL identifier, optionally qualified by one schema: the only names that the routines
// taking names from their callers accept into a statement.
bool isPlainIdentifier(const QString& name, bool allowQualified = true);

}  // namespace norix::db
