#pragma once

#include "database/Database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace norix::suite {

// Writes many rows into one table fast: one statement of several rows, prepared once and run
// again for each batch. The caller holds the transaction (one for the whole load).
class BulkInsert {
public:
    BulkInsert(db::Database& database, const QString& table, const QStringList& columns,
               int rowsPerStatement = 100);
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, its values in the order of the columns.
    void add(const QVariantList& row);
    // Writes the rows still waiting; call before committing.
    void finish();
    qint64 rowsWritten() const { return written_; }

private:
    QString statementFor(int rows) const;
    void run(QSqlQuery& query, int rows);

    db::Database& database_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    QSqlQuery batch_;
    std::vector<QVariant> pending_;
    qint64 written_ = 0;
};

}  // namespace norix::suite
