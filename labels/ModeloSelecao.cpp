/*
 * Shows the query's SELECIONADO column as a check box. The column's header text is emptied and its
 * cells show a check state instead of text. Ticking a cell writes 1 or 0 into the query's field at
 * that row, and the query's current record is restored afterwards.
 */
#include "ModeloSelecao.h"

namespace norix::labels {

namespace {
const QString kSelecionado = QStringLiteral("SELECIONADO");
}

ModeloSelecao::ModeloSelecao(db::Query* query, QObject* parent) : db::QueryModel(query, parent) {
    setDisplayLabel(kSelecionado, QString());
}

bool ModeloSelecao::ehSelecao(const QModelIndex& index) const {
    // The column is looked up by name on every call; without a query no cell counts as the
    // selection.
    return index.isValid() && query() && index.column() == query()->fieldIndex(kSelecionado);
}

QVariant ModeloSelecao::data(const QModelIndex& index, int role) const {
    if (!ehSelecao(index))
        return db::QueryModel::data(index, role);
    if (role == Qt::CheckStateRole)
        return query()->value(index.row(), index.column()).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QVariant();
    return db::QueryModel::data(index, role);
}

bool ModeloSelecao::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!ehSelecao(index) || role != Qt::CheckStateRole)
        return false;
    // setFieldValue works on the current record, so the query moves to the clicked row and then
    // back, leaving its record position as other readers saw it.
    const int atual = query()->recNo();
    query()->moveTo(index.row());
    // Any state other than Checked, PartiallyChecked included, stores 0.
    query()->setFieldValue(kSelecionado, value.toInt() == Qt::Checked ? 1 : 0);
    query()->moveTo(atual);
    return true;
}

Qt::ItemFlags ModeloSelecao::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = db::QueryModel::flags(index);
    if (ehSelecao(index))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

}  // namespace norix::labels
