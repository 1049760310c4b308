#include "QueryModel.h"

#include <QDateTime>

namespace norix::db {

QueryModel::QueryModel(Query* query, QObject* parent) : QAbstractTableModel(parent), query_(query) {
    connect(query, &Query::rowsAboutToReset, this, [this] { beginResetModel(); });
    connect(query, &Query::rowsReset, this, [this] { endResetModel(); });
    connect(query, &Query::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_ ? 0 : query_->recordCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_ ? 0 : query_->fieldCount();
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
    if (!query_ || !index.isValid())
        return QVariant();
    const QVariant value = query_->value(index.row(), index.column());
    if (role == Qt::DisplayRole) {
        return displayText(value, formats_.value(query_->fieldNames().value(index.column()).toUpper()));
    }
    if (role == Qt::EditRole || role == Qt::UserRole)
        return value;
    return QVariant();
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !query_)
        return QVariant();
    const QString field = query_->fieldNames().value(section);
    return labels_.value(field.toUpper(), field);
}

void QueryModel::setCurrentRow(int row) {
    if (query_ && row >= 0 && row < query_->recordCount() && query_->recNo() != row)
        query_->moveTo(row);
}

}  // namespace norix::db
