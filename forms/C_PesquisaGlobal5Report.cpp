/*
 * Lets the operator check several rows of a lookup and returns one column of each checked row.
 * SelectionColumnModel puts a check-box column in front of the query's model.
 * TF_PesquisaGlobal5Report shows that model in the inherited grid and hides rows by the
 * active-flag check boxes. On OK, keepChosenRow collects the checked rows that are still shown.
 * Open must set results_ before the base dialog runs, because keepChosenRow appends only while
 * results_ points at the caller's list.
 */
#include "C_PesquisaGlobal5Report.h"

#include "FloorLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace norix::forms {

SelectionColumnModel::SelectionColumnModel(db::QueryModel* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    // The source's reset is bracketed by this model's reset, so views never read a row count that
    // is half old and half new.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // Every reopened query starts with nothing checked, one flag per new row.
        selected_.assign(source_->rowCount(), false);
        endResetModel();
    });
}

void SelectionColumnModel::setSelected(int row, bool selected) {
    // Out-of-range rows and unchanged values are ignored, so no view is told of a change that did
    // not happen.
    if (row < 0 || row >= int(selected_.size()) || selected_[row] == selected)
        return;
    selected_[row] = selected;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

int SelectionColumnModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_->rowCount();
}

int SelectionColumnModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_->columnCount() + 1;
}

// Grid column 0 only carries the check state; grid column 3, for example, shows source column 2.
QVariant SelectionColumnModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(isSelected(index.row()) ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    return source_->data(source_->index(index.row(), index.column() - 1), role);
}

// Only the check state of column 0 can be written; every other cell is read-only.
bool SelectionColumnModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    setSelected(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags SelectionColumnModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant SelectionColumnModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0)
        return QVariant();
    return source_->headerData(section - 1, orientation, role);
}

// The offset of 1 tells the base grid that field n sits at grid column n+1, behind the check
// boxes.
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    Selecao = new SelectionColumnModel(DataSource1, this);
    setGridModel(Selecao, 1);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);

    cbAtivos = new QCheckBox(QStringLiteral("Ativos"), this);
    cbInativos = new QCheckBox(QStringLiteral("Inativos"), this);
    cbAtivos->setChecked(true);
    cbInativos->setChecked(true);
    btnMarcarTodos = new QPushButton(QStringLiteral("Marcar todos"), this);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar todos"), this);
    btnInverter = new QPushButton(QStringLiteral("Inverter seleção"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(cbAtivos);
    row->addWidget(cbInativos);
    row->addStretch(1);
    for (QPushButton* button : {btnMarcarTodos, btnDesmarcarTodos, btnInverter}) {
        button->setMinimumHeight(look::buttonMinHeight);
        // Without this, Enter in the dialog could press one of these buttons instead of moving on.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    // Index 1 places the filter and selection row directly after the first item of the client
    // layout.
    clientLayout()->insertLayout(1, row);

    connect(cbAtivos, &QCheckBox::toggled, this, &TF_PesquisaGlobal5Report::FiltroAtivoChange);
    connect(cbInativos, &QCheckBox::toggled, this, &TF_PesquisaGlobal5Report::FiltroAtivoChange);
    connect(btnMarcarTodos, &QPushButton::clicked, this, &TF_PesquisaGlobal5Report::btnMarcarTodosClick);
    connect(btnDesmarcarTodos, &QPushButton::clicked, this,
            &TF_PesquisaGlobal5Report::btnDesmarcarTodosClick);
    connect(btnInverter, &QPushButton::clicked, this, &TF_PesquisaGlobal5Report::btnInverterClick);
    // A new set of rows is filtered as the boxes say.
    connect(Query, &db::Query::afterOpen, this, &TF_PesquisaGlobal5Report::FiltroAtivoChange);
}

// results_ points at the caller's list only while the base dialog runs, and it is cleared
// afterwards. A keepChosenRow call outside Open therefore adds nothing. No order column is passed
// on.
bool TF_PesquisaGlobal5Report::Open(const QString& statement, int resultColumn, QVariantList& results,
                                    const QString& activeColumn, pgStyle style, int defaultOperator,
                                    int defaultColumn) {
    results.clear();
    resultColumn_ = resultColumn;
    results_ = &results;
    activeField_ = activeColumn.isEmpty() ? QStringLiteral("ATIVO") : activeColumn;
    QVariant current;
    const bool chosen = TF_PesquisaGlobal5::Open(statement, resultColumn, current, QString(), style,
                                                 defaultOperator, defaultColumn);
    results_ = nullptr;
    return chosen;
}

void TF_PesquisaGlobal5Report::keepChosenRow() {
    if (!results_)
        return;
    // Checked rows that the filter has hidden are left out, so a selection survives a filter
    // change but returns only what is visible. If nothing qualifies, the current row alone is
    // returned.
    for (int row = 0; row < Query->recordCount(); ++row)
        if (Selecao->isSelected(row) && !DBGrid1->isRowHidden(row))
            results_->append(Query->value(row, resultColumn_ - 1));
    if (results_->isEmpty())
        results_->append(Query->value(Query->recNo(), resultColumn_ - 1));
}

// Numbers are tested first: "1" or "2.5" is active and "0" is not. Text is compared after it is
// trimmed and upper-cased, so " sim " is active and "N" is not.
bool TF_PesquisaGlobal5Report::isActive(const QVariant& flag) {
    if (flag.isNull())
        return false;
    bool number = false;
    const double value = flag.toString().toDouble(&number);
    if (number)
        return value != 0;
    const QString text = flag.toString().trimmed().toUpper();
    return text == QStringLiteral("S") || text == QStringLiteral("SIM") || text == QStringLiteral("A") ||
           text == QStringLiteral("T") || text == QStringLiteral("Y");
}

template <class F>
void TF_PesquisaGlobal5Report::forEachShownRow(F&& apply) {
    for (int row = 0; row < Query->recordCount(); ++row)
        if (!DBGrid1->isRowHidden(row))
            apply(row);
}

// When the statement has no such field, every row is shown. With both boxes cleared, every row is
// hidden.
void TF_PesquisaGlobal5Report::FiltroAtivoChange() {
    const int column = Query->fieldIndex(activeField_);
    for (int row = 0; row < Query->recordCount(); ++row) {
        bool shown = true;
        if (column >= 0) {
            const bool active = isActive(Query->value(row, column));
            shown = active ? cbAtivos->isChecked() : cbInativos->isChecked();
        }
        DBGrid1->setRowHidden(row, !shown);
    }
}

// The mark, clear and invert buttons act only on rows the filter shows.
void TF_PesquisaGlobal5Report::btnMarcarTodosClick() {
    forEachShownRow([this](int row) { Selecao->setSelected(row, true); });
}

void TF_PesquisaGlobal5Report::btnDesmarcarTodosClick() {
    forEachShownRow([this](int row) { Selecao->setSelected(row, false); });
}

void TF_PesquisaGlobal5Report::btnInverterClick() {
    forEachShownRow([this](int row) { Selecao->setSelected(row, !Selecao->isSelected(row)); });
}

}  // namespace norix::forms
