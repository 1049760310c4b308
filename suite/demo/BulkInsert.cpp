/*
 * Batches rows into multi-row INSERT statements. add converts each value for the backend and
 * queues it; once rowsPerStatement rows are queued, it runs the statement prepared in the
 * constructor. finish sends the remaining rows through a statement prepared for exactly that many
 * rows. written_ counts the rows sent, and a failed prepare or exec throws with the database's
 * message.
 */
#include "BulkInsert.h"

#include "database/ValueMapping.h"

#include <QSqlError>

namespace norix::suite {

namespace {

// Prefers the driver's database text and falls back to Qt's combined message when that is empty.
[[noreturn]] void fail(const QSqlQuery& query, const QString& statement) {
    const QSqlError error = query.lastError();
    throw db::DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText(), statement);
}

}  // namespace

BulkInsert::BulkInsert(db::Database& database, const QString& table, const QStringList& columns,
                       int rowsPerStatement)
    : database_(database),
      table_(table),
      columns_(columns),
      rowsPerStatement_(std::max(1, rowsPerStatement)),
      batch_(database.connection()) {
    // Names go into the statement text: only plain identifiers are accepted.
    if (!db::isPlainIdentifier(table) || columns.isEmpty())
        throw db::DatabaseError(QStringLiteral("invalid table for a bulk insert"), table);
    for (const QString& column : columns)
        if (!db::isPlainIdentifier(column, false))
            throw db::DatabaseError(QStringLiteral("invalid column for a bulk insert"), column);
    const QString statement = statementFor(rowsPerStatement_);
    if (!batch_.prepare(statement))
        fail(batch_, statement);
    pending_.reserve(size_t(rowsPerStatement_) * size_t(columns_.size()));
}

QString BulkInsert::statementFor(int rows) const {
    // For columns A,B and 3 rows this builds INSERT INTO t (A,B) VALUES (?,?),(?,?),(?,?), which
    // mapScriptText then adapts to the backend.
    const QString oneRow = u'(' + QStringList(columns_.size(), QStringLiteral("?")).join(u',') + u')';
    const QString text = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                             .arg(table_, columns_.join(u','), QStringList(rows, oneRow).join(u','));
    return db::mapScriptText(text, database_.backend());
}

void BulkInsert::add(const QVariantList& row) {
    if (row.size() != columns_.size())
        throw db::DatabaseError(
            QStringLiteral("a bulk row has %1 values for %2 columns").arg(row.size()).arg(columns_.size()),
            table_);
    for (const QVariant& value : row)
        pending_.push_back(db::toDriverValue(value, database_.backend()));
    // A full batch is exactly rows times columns values, for example 400 for 100 rows of 4
    // columns; a partial batch waits for more rows or for finish.
    if (pending_.size() == size_t(rowsPerStatement_) * size_t(columns_.size()))
        run(batch_, rowsPerStatement_);
}

void BulkInsert::finish() {
    if (pending_.empty())
        return;
    const int rows = int(pending_.size() / size_t(columns_.size()));
    QSqlQuery rest(database_.connection());
    const QString statement = statementFor(rows);
    if (!rest.prepare(statement))
        fail(rest, statement);
    run(rest, rows);
}

void BulkInsert::run(QSqlQuery& query, int rows) {
    // Positional binding in queue order fills the placeholders row by row.
    for (size_t i = 0; i < pending_.size(); ++i)
        query.bindValue(int(i), pending_[i]);
    if (!query.exec())
        fail(query, QStringLiteral("INSERT INTO %1 (bulk)").arg(table_));
    written_ += rows;
    // Cleared only after a successful exec; when exec fails, the queued values stay.
    pending_.clear();
}

}  // namespace norix::suite
