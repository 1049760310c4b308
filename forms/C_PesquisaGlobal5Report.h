#pragma once

#include "C_PesquisaGlobal5.h"

#include <QAbstractTableModel>
#include <vector>

class QCheckBox;

namespace norix::forms {

// The rows of a query behind a first column of check boxes: the operator's selection.
class SelectionColumnModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SelectionColumnModel(db::QueryModel* source, QObject* parent = nullptr);

    bool isSelected(int row) const { return row >= 0 && row < int(selected_.size()) && selected_[row]; }
    void setSelected(int row, bool selected);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    db::QueryModel* source_;
    std::vector<bool> selected_;
};

// The lookup for several rows at once: a selection column, "Ativos"/"Inativos" filters on the
// active-flag column, and buttons to select all, none, or invert (on the rows shown).
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    // Shows the rows of `statement`; on OK, `results` holds the value of column `resultColumn`
    // (1-based) of every selected row, in grid order (the current row when none is selected).
    // The active-flag column is `activeColumn`, or the field named ATIVO when it is empty.
    bool Open(const QString& statement, int resultColumn, QVariantList& results,
              const QString& activeColumn = QString(), pgStyle style = pgWordSearch, int defaultOperator = 3,
              int defaultColumn = 2);

    void btnMarcarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterClick();
    void FiltroAtivoChange();

    QCheckBox* cbAtivos = nullptr;
    QCheckBox* cbInativos = nullptr;
    QPushButton* btnMarcarTodos = nullptr;
    QPushButton* btnDesmarcarTodos = nullptr;
    QPushButton* btnInverter = nullptr;
    SelectionColumnModel* Selecao = nullptr;

protected:
    void keepChosenRow() override;

private:
    // An active flag: a non-zero number, or a text such as "S", "SIM", "A", "T".
    static bool isActive(const QVariant& flag);
    template <class F>
    void forEachShownRow(F&& apply);

    int resultColumn_ = 1;
    QString activeField_;
    QVariantList* results_ = nullptr;
};

}  // namespace norix::forms
