#pragma once

#include "Query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <vector>

namespace norix::db {

// A read-only table model over an open query, for grids and lookup combo boxes. Rows follow the
// query's Open/Close; `setCurrentRow` moves the query's current row, as a data-bound list does.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(Query* query, QObject* parent = nullptr);

    Query* query() const { return query_; }
    void setDisplayLabel(const QString& field, const QString& label) {
        labels_.insert(field.toUpper(), label);
    }
    void setDisplayFormat(const QString& field, const QString& format) {
        formats_.insert(field.toUpper(), format);
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setCurrentRow(int row);

    // A list that is read again often with mostly the same rows (the last labels, after every box):
    // instead of a reset at every read, the model tells its views only the rows that changed,
    // were added or went, so a view lays out and paints only those. A close followed at once by a
    // read again counts as the read alone (a close left standing is shown when control returns to
    // the event loop). The model then answers from its own copy of the rows it last told.
    void setUpdatesInPlace(bool inPlace);
    // The text shown for a value: dates as dd/MM/yyyy (with the time when it has one), numbers
    // with a "0.000"-style format when the field has one.
    static QString displayText(const QVariant& value, const QString& format = QString());

private:
    void readRowsInPlace();
    int rowTotal() const;
    QVariant cell(int row, int column) const;
    QString fieldName(int column) const;

    QPointer<Query> query_;
    bool inPlace_ = false;
    bool readPending_ = false;
    QStringList shownFields_;  // in place: the fields and rows the views were told
    std::vector<QVariantList> shownRows_;
    QHash<QString, QString> labels_;
    QHash<QString, QString> formats_;
};

}  // namespace norix::db
