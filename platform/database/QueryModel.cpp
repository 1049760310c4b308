/*
 * Presents a Query to views as a flat, read-only table in one of two modes. By default every
 * count, cell and field name is read straight from the query, and the query's reset signals become
 * model resets. In place mode keeps a copy of the fields and rows last told to views. Each read of
 * the query is compared with that copy, so views get dataChanged, row inserts and removals instead
 * of a reset. Display text and headers use per-field formats and labels keyed by the upper-cased
 * field name.
 */
#include "QueryModel.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

namespace norix::db {

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), query_(query) {
    // Outside in place mode, the reset is bracketed by the query's own about-to-reset and reset
    // signals, so views never read rows while the query is changing them.
    connect(query, &Query::rowsAboutToReset, this, [this] {
        if (!inPlace_)
            beginResetModel();
    });
    connect(query, &Query::rowsReset, this, [this] {
        if (!inPlace_) {
            endResetModel();
        } else if (query_ && query_->fieldCount() == 0) {
            // Closed: most often read again before control returns to the event loop.
            if (!std::exchange(readPending_, true))
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // The exchange queues a call only when none is pending, so several closes
                        // share one call; a reopen before it runs calls readRowsInPlace, which
                        // clears the flag and turns the queued call into a no-op.
                        if (readPending_)
                            readRowsInPlace();
                    },
                    Qt::QueuedConnection);
        } else {
            readRowsInPlace();
        }
    });
    // In place mode, views answer from the copy, so a changed row is found by rereading and
    // comparing all rows rather than trusting the row number.
    connect(query, &Query::rowChanged, this, [this](int row) {
        if (inPlace_)
            readRowsInPlace();
        else
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void QueryModel::setUpdatesInPlace(bool inPlace) {
    if (inPlace == inPlace_)
        return;
    // Views must be reset because the source of their rows changes; turning the mode on fills the
    // copy from the query as it stands, and turning it off empties it.
    beginResetModel();
    inPlace_ = inPlace;
    readPending_ = false;
    shownFields_ = inPlace && query_ ? query_->fieldNames() : QStringList();
    shownRows_.clear();
    for (int row = 0; inPlace && query_ && row < query_->recordCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < query_->fieldCount(); ++column)
            values.append(query_->value(row, column));
        shownRows_.push_back(std::move(values));
    }
    endResetModel();
}

void QueryModel::readRowsInPlace() {
    readPending_ = false;
    const QStringList fields = query_ ? query_->fieldNames() : QStringList();
    std::vector<QVariantList> rows;
    for (int row = 0; query_ && row < query_->recordCount(); ++row) {
        QVariantList values;
        values.reserve(fields.size());
        for (int column = 0; column < fields.size(); ++column)
            values.append(query_->value(row, column));
        rows.push_back(std::move(values));
    }
    // A different field list, including a closed query with none, cannot be compared row by row,
    // so the views are reset with the new copy.
    if (fields != shownFields_) {
        beginResetModel();
        shownFields_ = fields;
        shownRows_ = std::move(rows);
        endResetModel();
        return;
    }
    const int before = int(shownRows_.size());
    const int after = int(rows.size());
    int first = -1;
    int last = -1;
    // Only rows present both before and after are compared; e.g. 5 shown and 7 read, with rows 1
    // and 3 differing, gives one dataChanged over rows 1..3 (unchanged row 2 included) and then an
    // insert of rows 5..6.
    for (int row = 0; row < std::min(before, after); ++row) {
        if (shownRows_[row] == rows[row])
            continue;
        shownRows_[row] = rows[row];
        if (first < 0)
            first = row;
        last = row;
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, int(fields.size()) - 1));
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int row = before; row < after; ++row)
            shownRows_.push_back(std::move(rows[row]));
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        shownRows_.resize(after);
        endRemoveRows();
    }
}

int QueryModel::rowTotal() const {
    if (inPlace_)
        return int(shownRows_.size());
    return query_ ? query_->recordCount() : 0;
}

QVariant QueryModel::cell(int row, int column) const {
    if (inPlace_)
        return row < int(shownRows_.size()) ? shownRows_[row].value(column) : QVariant();
    return query_ ? query_->value(row, column) : QVariant();
}

QString QueryModel::fieldName(int column) const {
    if (inPlace_)
        return shownFields_.value(column);
    return query_ ? query_->fieldNames().value(column) : QString();
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowTotal();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (inPlace_)
        return int(shownFields_.size());
    return query_ ? query_->fieldCount() : 0;
}

QString QueryModel::displayText(const QVariant& value, const QString& format) {
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (!format.isEmpty() && value.canConvert<double>()) {
        const qsizetype dot = format.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
        return QString::number(value.toDouble(), 'f', decimals);
    }
    return value.toString();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    // query_ is a QPointer, so once the query is deleted no cell is answered, even from the in
    // place copy.
    if (!query_ || !index.isValid())
        return QVariant();
    const QVariant value = cell(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return displayText(value, formats_.value(fieldName(index.column()).toUpper()));
    if (role == Qt::EditRole || role == Qt::UserRole)
        return value;
    return QVariant();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !query_)
        return QVariant();
    const QString field = fieldName(section);
    return labels_.value(field.toUpper(), field);
}

void QueryModel::setCurrentRow(int row) {
    // The query moves only for a row inside its record count that differs from its current row, so
    // reselecting the same row never calls moveTo.
    if (query_ && row >= 0 && row < query_->recordCount() && query_->recNo() != row)
        query_->moveTo(row);
}

}  // namespace norix::db
