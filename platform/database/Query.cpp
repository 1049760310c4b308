/*
 * Holds a statement's SQL as lines with its `:name` parameters, runs it through a Database (a
 * fixed one, or the one attached under the alias on the calling thread), and copies every row of
 * an Open into memory. Values are converted with fromDriverValue, and the driver's statement is
 * finished at once, so moving the current row only touches rows_. An open query registers itself
 * with the connection it ran on through openedOn_, so that a reconnection can read it again. close
 * and the destructor remove it from that connection, and forgetDatabase drops the link when the
 * connection goes first. Changing the text closes the query and rebuilds the parameters.
 */
#include "Query.h"

#include "ValueMapping.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace norix::db {

Query::Query(QString databaseName, QObject* parent)
    : QObject(parent), databaseName_(std::move(databaseName)) {}

Query::Query(Database& database, QObject* parent) : QObject(parent), database_(&database) {}

Query::~Query() {
    // Removes this query from the connection's list of open queries, so that list no longer names
    // it.
    if (openedOn_)
        openedOn_->forgetQuery(this);
}

void Query::forgetDatabase(Database* database) {
    // Only clears the link when the departing connection is the one this query was opened on;
    // close and the destructor then no longer call into it.
    if (openedOn_ == database)
        openedOn_ = nullptr;
}

Database& Query::database() const {
    // The connection given to the constructor wins; otherwise the alias is looked up on every call
    // on the calling thread, and DatabaseError is raised when none is attached there.
    return database_ ? *database_ : aliases::get(databaseName_);
}

void Query::setSql(const QStringList& lines) {
    if (active_)
        close();
    sql_ = lines;
    rebuildParams();
}

void Query::addSql(const QString& line) {
    if (active_)
        close();
    sql_.append(line);
    rebuildParams();
}

void Query::rebuildParams() {
    QList<Param> rebuilt;
    // Old values are read from params_ before it is replaced, matched case-insensitively: text
    // changing from ":A, :B" to ":b, :C" keeps B's value and leaves C null.
    for (const QString& name : parseParameterNames(sqlText())) {
        Param param(name);
        if (const Param* old = findParam(name))
            param.setValue(old->value());
        rebuilt.append(param);
    }
    params_ = rebuilt;
}

Param* Query::findParam(const QString& name) {
    for (Param& param : params_)
        if (param.name().compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    if (Param* param = findParam(name))
        return *param;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name), sqlText());
}

void Query::open() {
    if (active_)
        close();
    emit beforeOpen(this);
    runStatement(true);
    emit afterOpen(this);
    emit afterScroll(this);
}

void Query::execSql() {
    if (active_)
        close();
    runStatement(false);
}

void Query::close() {
    // A query that was never opened emits no reset signals.
    if (active_) {
        replaceRows({}, {});
        active_ = false;
    }
    if (openedOn_) {
        openedOn_->forgetQuery(this);
        openedOn_ = nullptr;
    }
}

// Views are told before the rows change and again after, as a model's reset requires.
void Query::replaceRows(QStringList fields, std::vector<QVariantList> rows) {
    emit rowsAboutToReset();
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    active_ = true;
    // The current row goes back to the first, and Eof is set only when there are no rows.
    row_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit rowsReset();
}

void Query::runStatement(bool wantRows) {
    Database& db = database();
    // A name with no Param binds a null variant.
    QSqlQuery query = db.run(sqlText(), [this](const QString& name) {
        const Param* param = findParam(name);
        return param ? param->value() : QVariant();
    });
    // Taken before finish, for execSql as well as open.
    rowsAffected_ = query.numRowsAffected();
    if (!wantRows) {
        query.finish();
        return;
    }
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i));
    std::vector<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(fromDriverValue(query.value(i), db.backend()));
        rows.push_back(std::move(row));
    }
    // Every row is read before finish, since run reuses a cached statement only once it is
    // finished.
    query.finish();
    replaceRows(std::move(fields), std::move(rows));
    // Registers only when the connection changed, so reopening on the same connection does not
    // register again.
    if (openedOn_ != &db) {
        if (openedOn_)
            openedOn_->forgetQuery(this);
        db.trackOpenQuery(this);
        openedOn_ = &db;
    }
}

void Query::scrolled() {
    emit afterScroll(this);
}

// Moves as the screens expect of a dataset: Next on the last row sets Eof and stays on it;
// Prior on the first row sets Bof and stays on it.
void Query::first() {
    row_ = 0;
    bof_ = true;
    eof_ = rows_.empty();
    scrolled();
}

void Query::next() {
    bof_ = false;
    // With 3 rows and row 2 current, 2+1 is not below 3: Eof is set and the row stays 2.
    if (row_ + 1 < int(rows_.size())) {
        ++row_;
        eof_ = false;
    } else {
        eof_ = true;
    }
    scrolled();
}

void Query::prior() {
    eof_ = rows_.empty();
    if (row_ > 0) {
        --row_;
        bof_ = false;
    } else {
        bof_ = true;
    }
    scrolled();
}

void Query::last() {
    // On no rows, the current row stays 0 with both Bof and Eof set.
    row_ = rows_.empty() ? 0 : int(rows_.size()) - 1;
    bof_ = rows_.empty();
    eof_ = true;
    scrolled();
}

void Query::moveTo(int row) {
    if (rows_.empty())
        return;
    // With 3 rows, moveTo(5) lands on row 2 and clears both flags, unlike next on the last row.
    row_ = std::clamp(row, 0, int(rows_.size()) - 1);
    bof_ = false;
    eof_ = false;
    scrolled();
}

bool Query::locate(const QString& fieldName, const QVariant& value, bool caseInsensitive, bool partialKey) {
    const int column = fieldIndex(fieldName);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName), sqlText());
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < int(rows_.size()); ++i) {
        const QVariant& cell = rows_[i][column];
        bool match;
        if (cell.isNull() || value.isNull()) {
            // A null matches only a null.
            match = cell.isNull() && value.isNull();
        } else if (value.typeId() == QMetaType::QString || cell.typeId() == QMetaType::QString) {
            const QString a = cell.toString();
            const QString b = value.toString();
            match = partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        } else {
            match = QVariant::compare(cell, value) == QPartialOrdering::Equivalent;
            // Falls back to numbers so that an integer 5 matches a double 5.0.
            if (!match && cell.canConvert<double>() && value.canConvert<double>())
                match = cell.toDouble() == value.toDouble();
        }
        if (match) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

int Query::fieldIndex(const QString& name) const {
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::fieldByName(const QString& name) const {
    const int column = fieldIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name), sqlText());
    // An existing field on no rows gives a null instead of raising.
    if (rows_.empty())
        return QVariant();
    return rows_[row_][column];
}

QVariant Query::value(int row, int column) const {
    // Out of range gives a null instead of raising.
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(fields_.size()))
        return QVariant();
    return rows_[row][column];
}

void Query::setFieldValue(const QString& name, const QVariant& value) {
    const int column = fieldIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name), sqlText());
    if (rows_.empty())
        return;
    rows_[row_][column] = value;
    emit rowChanged(row_);
}

void Query::insertLocalRow(const QVariantMap& values, int keepAtMost) {
    // Without an Open there are no fields to place the values in.
    if (!active_)
        return;
    QVariantList row;
    for (const QString& field : fields_)
        row.append(values.value(field.toUpper(), values.value(field.toLower())));
    emit rowsAboutToReset();
    // Inserted at the current index, so the new row becomes current; on no rows it goes first.
    rows_.insert(rows_.begin() + (rows_.empty() ? 0 : row_), std::move(row));
    if (keepAtMost >= 0 && int(rows_.size()) > keepAtMost) {
        // Never trims below the current row: 5 rows after the insert, row 4 current, keepAtMost 3
        // keeps 5 rows.
        rows_.resize(std::max(keepAtMost, row_ + 1));
        row_ = std::min(row_, int(rows_.size()) - 1);
    }
    bof_ = eof_ = false;
    emit rowsReset();
}

}  // namespace norix::db
