/*
 * Implements the general lookup window. The caller's statement is turned into lookup lines,
 * opened, and shown in a read-only single-row grid under a search panel. Open optionally checks an
 * order column against the statement's own fields; runLookup then fills the column and operator
 * combos, shows the window modally and, on OK, reads the result column from the current row. While
 * the window is open, Localizar rewrites the search in the query's lines and reopens, and a header
 * click rewrites the order. Every key goes through one preview that maps Enter, Esc and F3 onto
 * the menu actions.
 */
#include "C_PesquisaGlobal5.h"

#include "FloorLook.h"
#include "errors/UnexpectedErrors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace norix::forms {

namespace {

// The hourglass while the server works.
struct WaitCursor {
    // Nested instances stack on Qt's override-cursor stack, and the destructor restores the cursor
    // on any exit, including an exception from open().
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Any other type, text included, leaves the column treated as non-numeric.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return true;
        default:
            return false;
    }
}

QAction* menuAction(QMenu* menu, const QString& caption, const QKeySequence& key, const QString& name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    // Shown in the menu; the keys themselves are handled by the window's key preview.
    action->setShortcut(key);
    // A widget shortcut on an action owned by a menu fires only while that menu has focus, so the
    // window-wide dispatch stays with the preview.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

}  // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent) : TF_Global_Form5(parent) {
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(900, 600);

    B_OK = toolBar().addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = toolBar().addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    B_Localiza = toolBar().addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                     QStringLiteral("Localiza um registro"));
    // Stays off until Word_SearchChange sees text in the search field.
    B_Localiza->setEnabled(false);
    B_Tabela = toolBar().addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    B_Tabela->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setMinimumHeight(look::buttonMinHeight);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(lookup::operatorTexts());
    for (QComboBox* combo : {ComboBox1, ComboBox2})
        combo->setMinimumHeight(look::buttonMinHeight);
    RB_Maiusculas = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RB_Minusculas = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RB_Identico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    // Maiúsculas is the starting case option, and caseOption also falls back to it.
    RB_Maiusculas->setChecked(true);

    auto* search = new QGridLayout(Panel1);
    search->setContentsMargins(0, 0, 0, 0);
    auto* wordLabel = new QLabel(QStringLiteral("Pesquisar:"), Panel1);
    wordLabel->setBuddy(Word_Search);
    search->addWidget(wordLabel, 0, 0);
    search->addWidget(Word_Search, 0, 1, 1, 3);
    search->addWidget(ComboBox1, 1, 1);
    search->addWidget(ComboBox2, 1, 2);
    auto* cases = new QHBoxLayout;
    for (QRadioButton* radio : {RB_Maiusculas, RB_Minusculas, RB_Identico})
        cases->addWidget(radio);
    search->addLayout(cases, 1, 3);
    search->setColumnStretch(1, 2);
    search->setColumnStretch(3, 2);
    clientLayout()->addWidget(Panel1);

    Query = new db::Query(db::kDataBase, this);
    DataSource1 = new db::QueryModel(Query, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(36);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setFont(look::body(true));
    DBGrid1->horizontalHeader()->setMinimumHeight(36);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    clientLayout()->addWidget(DBGrid1, 1);
    // With offset 0, header section numbers reach DBGrid1TitleClick unchanged as query field
    // indexes.
    setGridModel(DataSource1, 0);

    PopupMenu1 = new QMenu(this);
    Localizar1 =
        menuAction(PopupMenu1, QStringLiteral("&Localizar"), Qt::Key_F3, QStringLiteral("Localizar1"));
    OK1 = menuAction(PopupMenu1, QStringLiteral("OK"), Qt::Key_Return, QStringLiteral("OK1"));
    Cancela1 = menuAction(PopupMenu1, QStringLiteral("Cancela"), Qt::Key_Escape, QStringLiteral("Cancela1"));
    // The custom policy delivers a widget-local position, which is mapped to global coordinates
    // for popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });
    // The search field gets its own menu, whose Localizar is bound to Return, in place of the line
    // edit's standard menu.
    PopupMenu2 = new QMenu(Word_Search);
    Localizar2 =
        menuAction(PopupMenu2, QStringLiteral("Localizar"), Qt::Key_Return, QStringLiteral("Localizar2"));
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(Word_Search->mapToGlobal(at)); });

    connect(B_OK, &QPushButton::clicked, this, &TF_PesquisaGlobal5::B_OKClick);
    connect(B_Cancela, &QPushButton::clicked, this, &TF_PesquisaGlobal5::B_CancelaClick);
    // A search or a sort runs the caller's statement again while the window is open: a database
    // error there goes to the error dialog and the window stays.
    connect(B_Localiza, &QPushButton::clicked, this,
            errors::guard(this, &TF_PesquisaGlobal5::B_LocalizaClick));
    connect(Localizar1, &QAction::triggered, this, errors::guard(this, &TF_PesquisaGlobal5::B_LocalizaClick));
    connect(OK1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_OKClick);
    connect(Cancela1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_CancelaClick);
    connect(Localizar2, &QAction::triggered, this,
            errors::guard(this, &TF_PesquisaGlobal5::Word_SearchEnter));
    connect(Word_Search, &QLineEdit::textChanged, this, &TF_PesquisaGlobal5::Word_SearchChange);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TF_PesquisaGlobal5::DBGrid1DblClick);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The header section is turned back into a query field index by subtracting the offset
        // from setGridModel; for example, offset 1 makes section 3 into field 2.
        errors::guarded([&] { DBGrid1TitleClick(section - fieldColumnOffset_); });
    });
    // Every open, including the reopen after a search or a sort, hides the row-id columns again
    // and resizes the rest.
    connect(Query, &db::Query::afterOpen, this, &TF_PesquisaGlobal5::hideRowIdColumns);

    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* event) {
        bool handled = true;  // a key whose action failed is still spent
        errors::guarded([&] { handled = FormKeyPress(event); });
        return handled;
    });
}

void TF_PesquisaGlobal5::setGridModel(QAbstractItemModel* model, int fieldColumnOffset) {
    fieldColumnOffset_ = fieldColumnOffset;
    DBGrid1->setModel(model);
    // The connection is made after setModel because setModel gives the grid a new selection model.
    // It keeps DataSource1's current row on the grid's row, and invalid indexes are ignored.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    DataSource1->setCurrentRow(current.row());
            });
}

bool TF_PesquisaGlobal5::Open(const QString& statement, int resultColumn, QVariant& result,
                              const QString& orderColumn, pgStyle style, int defaultOperator,
                              int defaultColumn) {
    Query->close();
    QString orderField;
    if (!orderColumn.trimmed().isEmpty()) {
        // Only one of the statement's own field names goes into the text.
        db::Query probe(Query->database());
        probe.setSql(lookup::fieldProbeStatement(statement));
        probe.open();
        orderField = lookup::matchField(probe.fieldNames(), orderColumn);
        if (orderField.isEmpty())
            throw db::DatabaseError(QStringLiteral("A coluna de ordenação \"%1\" não existe na pesquisa.")
                                        .arg(orderColumn.trimmed()),
                                    statement);
    }
    return runLookup(lookup::statementLines(statement, orderField), resultColumn, result, style,
                     defaultOperator, defaultColumn);
}

bool TF_PesquisaGlobal5::runLookup(const QStringList& lines, int resultColumn, QVariant& result,
                                   pgStyle style, int defaultOperator, int defaultColumn) {
    // Cleared first, so a cancelled or empty lookup leaves an invalid QVariant.
    result = QVariant();
    Query->setSql(lines);
    Query->open();

    // Numeric columns, as far as the rows show: comparisons on them compare numbers.
    numericFields_.clear();
    const QStringList fields = Query->fieldNames();
    // Each column's type is taken from its first non-null value; a column that is null in every
    // row stays non-numeric.
    for (int column = 0; column < fields.size(); ++column)
        for (int row = 0; row < Query->recordCount(); ++row) {
            const QVariant value = Query->value(row, column);
            if (!value.isNull()) {
                if (isNumber(value))
                    numericFields_.insert(fields[column]);
                break;
            }
        }

    const bool wordSearch = style == pgWordSearch;
    // Any style other than pgWordSearch hides the search panel, its button and its menu item,
    // leaving only the grid.
    Panel1->setVisible(wordSearch);
    B_Localiza->setVisible(wordSearch);
    Localizar1->setVisible(wordSearch);
    if (wordSearch) {
        ComboBox1->clear();
        for (const QString& field : fields)
            ComboBox1->addItem(field, field);
        // 1-based, so the default 2 selects the second field. That count still includes the row-id
        // fields removed just below.
        ComboBox1->setCurrentIndex(defaultColumn - 1);
        // Walking from the end keeps the indexes of the items still to be checked valid.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (lookup::isRowIdField(ComboBox1->itemData(i).toString()))
                ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(defaultOperator - 1);
        // Called directly so the button's enabled state matches any text already in the search
        // field.
        Word_SearchChange();
    }
    selectFirstRow();
    if (wordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }

    // Accepted alone is not enough: the query must still be open and have rows, so OK on an empty
    // result returns false.
    const bool chosen = ShowModal() == Accepted && Query->active() && !Query->isEmpty();
    if (chosen) {
        // resultColumn is 1-based and is read from the row that recNo points at.
        result = Query->value(Query->recNo(), resultColumn - 1);
        // A virtual hook; TF_PesquisaGlobal uses it to copy every column of the row.
        keepChosenRow();
    }
    // Closed whether or not a row was chosen, so the next call starts from a closed query.
    Query->close();
    return chosen;
}

void TF_PesquisaGlobal5::hideRowIdColumns() {
    const QStringList fields = Query->fieldNames();
    for (int field = 0; field < fields.size(); ++field)
        DBGrid1->setColumnHidden(gridColumnOf(field), lookup::isRowIdField(fields[field]));
    DBGrid1->resizeColumnsToContents();
    // Sizing to the contents fixes every width; the last column takes the rest again.
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
}

void TF_PesquisaGlobal5::selectFirstRow() {
    // Without rows there is no cell to make current.
    if (Query->isEmpty())
        return;
    Query->first();
    // The current cell goes into the first visible column of row 0, skipping the hidden row-id
    // columns.
    for (int field = 0; field < Query->fieldCount(); ++field)
        if (!DBGrid1->isColumnHidden(gridColumnOf(field))) {
            DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, gridColumnOf(field)));
            return;
        }
}

lookup::CaseOption TF_PesquisaGlobal5::caseOption() const {
    if (RB_Minusculas->isChecked())
        return lookup::CaseOption::Minusculas;
    if (RB_Identico->isChecked())
        return lookup::CaseOption::Identico;
    return lookup::CaseOption::Maiusculas;
}

// The word parameter's value is read before setSql and put back afterwards, so the last search
// word survives the reopen when the new lines still use the parameter.
void TF_PesquisaGlobal5::reopen(const QStringList& lines) {
    WaitCursor wait;
    const QVariant word =
        Query->findParam(lookup::wordParam) ? Query->findParam(lookup::wordParam)->value() : QVariant();
    Query->setSql(lines);
    if (db::Param* param = Query->findParam(lookup::wordParam))
        param->setValue(word);
    Query->open();
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    // The column is one of the query's own fields: the combo box offers nothing else.
    const QString field = ComboBox1->currentData().toString();
    // Empty when the combo has no items; hasField also rejects a field the current statement no
    // longer has.
    if (field.isEmpty() || !Query->hasField(field))
        return;
    // Contendo is the starting value for the case where operatorFromText does not map the combo's
    // text.
    lookup::Operator op = lookup::Operator::Contendo;
    lookup::operatorFromText(ComboBox2->currentText(), &op);
    const lookup::Condition condition =
        lookup::searchCondition(field, op, caseOption(), Word_Search->text(), numericFields_.contains(field));
    QStringList lines = Query->sql();
    // The condition's text goes into a copy of the current lines, and its word is passed as a
    // parameter rather than placed in the text.
    lookup::replaceSearch(lines, condition.line);
    {
        WaitCursor wait;
        Query->setSql(lines);
        Query->setParam(lookup::wordParam, condition.word);
        Query->open();
    }
    // A single match is accepted at once: a search that returns one row closes the window with
    // that row.
    if (Query->recordCount() == 1)
        B_OKClick();
    else
        selectFirstRow();
}

void TF_PesquisaGlobal5::Word_SearchChange() {
    const bool hasWord = !Word_Search->text().isEmpty();
    B_Localiza->setEnabled(hasWord);
    Localizar1->setEnabled(hasWord);
}

void TF_PesquisaGlobal5::Word_SearchEnter() {
    B_LocalizaClick();
    // After a single match the window is already closed, so focus moves to the grid only while the
    // window is still shown.
    if (isVisible())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::B_OKClick() {
    done(Accepted);
}

void TF_PesquisaGlobal5::B_CancelaClick() {
    done(Rejected);
}

void TF_PesquisaGlobal5::DBGrid1DblClick() {
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column) {
    // value() returns an empty name for an out-of-range column, such as a header section that lies
    // before the offset.
    const QString field = Query->fieldNames().value(column);
    if (field.isEmpty())
        return;
    QStringList lines = Query->sql();
    lookup::replaceOrder(lines, field);
    // reopen carries the search word parameter over to the re-sorted statement.
    reopen(lines);
    selectFirstRow();
}

bool TF_PesquisaGlobal5::FormKeyPress(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter in the search field searches; anywhere else it accepts the current row.
            if (focusWidget() == Word_Search)
                Localizar2->trigger();
            else
                OK1->trigger();
            return true;
        case Qt::Key_Escape:
            Cancela1->trigger();
            return true;
        case Qt::Key_F3:
            // F3 is consumed even when Localizar is hidden or disabled, so it never reaches the
            // focused control.
            if (Localizar1->isVisible() && Localizar1->isEnabled())
                Localizar1->trigger();
            return true;
        default:
            return false;
    }
}

}  // namespace norix::forms
