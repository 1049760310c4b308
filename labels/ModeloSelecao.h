#pragma once

#include "database/QueryModel.h"

namespace norix::labels {

// A grid over a query whose SELECIONADO column is a check box: ticking a row is a local edit of
// the query (never written), as the graphics forms keep their selections.
class ModeloSelecao : public db::QueryModel {
    Q_OBJECT
public:
    explicit ModeloSelecao(db::Query* query, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool ehSelecao(const QModelIndex& index) const;
};

}  // namespace norix::labels
