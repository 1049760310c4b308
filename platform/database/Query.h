#pragma once

#include "Database.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace norix::db {

// A typed parameter of a statement. The binding type follows the value: text, integer, float,
// date-time or Null (a null variant).
class Param {
public:
    explicit Param(QString name) : name_(std::move(name)) {}
    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }

    void setValue(const QVariant& value) { value_ = value; }
    void setAsString(const QString& value) { value_ = value; }
    void setAsInteger(qint64 value) { value_ = QVariant::fromValue(value); }
    void setAsFloat(double value) { value_ = value; }
    void setAsDateTime(const QDateTime& value) { value_ = value; }
    void clear() { value_ = QVariant(); }

private:
    QString name_;
    QVariant value_;
};

// The query component of the screens: SQL kept as lines, `:name` parameters parsed from the text,
// Open/ExecSQL/Close, and a current row over the rows of the last Open.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QString databaseName = kDataBase, QObject* parent = nullptr);
    explicit Query(Database& database, QObject* parent = nullptr);
    ~Query() override;

    // SQL text
    const QStringList& sql() const { return sql_; }
    QString sqlText() const { return sql_.join(u'\n'); }
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(text.split(u'\n')); }
    void addSql(const QString& line);
    void clearSql() { setSql(QStringList()); }

    // Parameters (case-insensitive names); values survive a change of text for names kept.
    QList<Param>& params() { return params_; }
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);
    void setParam(const QString& name, const QVariant& value) { paramByName(name).setValue(value); }

    // Running
    void open();
    void execSql();
    void close();
    bool active() const { return active_; }
    int rowsAffected() const { return rowsAffected_; }

    // Current row
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return rows_.empty(); }
    int recordCount() const { return int(rows_.size()); }
    int recNo() const { return row_; }  // 0-based
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);
    bool locate(const QString& fieldName, const QVariant& value, bool caseInsensitive = false,
                bool partialKey = false);

    // Fields of the current row (case-insensitive names). A missing field raises DatabaseError.
    QStringList fieldNames() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    int fieldIndex(const QString& name) const;  // -1 when missing
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    QVariant fieldByName(const QString& name) const;
    QVariant value(int row, int column) const;
    QString asString(const QString& name) const { return fieldByName(name).toString(); }
    qint64 asInteger(const QString& name) const { return fieldByName(name).toLongLong(); }
    double asFloat(const QString& name) const { return fieldByName(name).toDouble(); }
    QDateTime asDateTime(const QString& name) const { return fieldByName(name).toDateTime(); }
    // Changes a value of the current row in memory only (a local edit that is never written).
    void setFieldValue(const QString& name, const QVariant& value);
    // Inserts a row before the current one, in memory only (never written); fields not in
    // `values` (keys in upper or lower case) are Null. With `keepAtMost` >= 0 the rows past that
    // many are dropped (a list of the last N keeps N).
    void insertLocalRow(const QVariantMap& values, int keepAtMost = -1);

    Database& database() const;
    // The connection this query was opened on is going away: nothing to tell it any more.
    void forgetDatabase(Database* database);

signals:
    void beforeOpen(norix::db::Query* query);
    void afterOpen(norix::db::Query* query);
    void afterScroll(norix::db::Query* query);
    void rowsAboutToReset();   // the rows are about to be replaced (open, close)
    void rowsReset();          // the rows were replaced
    void rowChanged(int row);  // a local edit of a row

private:
    void rebuildParams();
    void runStatement(bool wantRows);
    void replaceRows(QStringList fields, std::vector<QVariantList> rows);
    void scrolled();

    QString databaseName_;
    Database* database_ = nullptr;
    Database* openedOn_ = nullptr;  // told of this query while it is open, to read it again
    QStringList sql_;
    QList<Param> params_;
    QStringList fields_;
    std::vector<QVariantList> rows_;
    int row_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    bool active_ = false;
    int rowsAffected_ = 0;
};

}  // namespace norix::db
