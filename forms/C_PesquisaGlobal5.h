#pragma once

#include "C_Global_Form5.h"
#include "KeyNavigation.h"
#include "LookupStatement.h"
#include "database/Query.h"
#include "database/QueryModel.h"

#include <QSet>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace norix::forms {

enum pgStyle { pgSingle, pgWordSearch };

// The lookup dialog: shows the rows of any SELECT, narrows them by one column with a search word
// and an operator, sorts by a clicked column title, and returns a column of the chosen row. One
// matching row chooses itself. A column named ROWID is never shown nor offered for search.
class TF_PesquisaGlobal5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Shows the rows of `statement` and, when the operator chooses one, puts its value of column
    // `resultColumn` (1-based) in `result` and returns true; otherwise `result` is Null. The order
    // column must be one of the statement's fields (any case); the default operator and column are
    // 1-based indexes into the operator and field lists.
    bool Open(const QString& statement, int resultColumn, QVariant& result,
              const QString& orderColumn = QString(), pgStyle style = pgWordSearch, int defaultOperator = 3,
              int defaultColumn = 2);

    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Word_SearchChange();
    void Word_SearchEnter();  // search, then on to the grid
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    virtual bool FormKeyPress(QKeyEvent* event);

    QFrame* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RB_Maiusculas = nullptr;
    QRadioButton* RB_Minusculas = nullptr;
    QRadioButton* RB_Identico = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancela = nullptr;
    QPushButton* B_Localiza = nullptr;
    QPushButton* B_Tabela = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Localizar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Localizar2 = nullptr;
    db::Query* Query = nullptr;
    db::QueryModel* DataSource1 = nullptr;

protected:
    // Opens the prepared lines, runs the dialog and reads the chosen row; closes the query.
    bool runLookup(const QStringList& lines, int resultColumn, QVariant& result, pgStyle style,
                   int defaultOperator, int defaultColumn);
    // Called while the chosen row is still current (OK), before the query closes.
    virtual void keepChosenRow() {}
    // The grid shows `model`, whose columns start with `fieldColumnOffset` columns of its own.
    void setGridModel(QAbstractItemModel* model, int fieldColumnOffset);
    int gridColumnOf(int field) const { return field + fieldColumnOffset_; }
    void selectFirstRow();

private:
    void hideRowIdColumns();
    void reopen(const QStringList& lines);
    lookup::CaseOption caseOption() const;

    QSet<QString> numericFields_;
    int fieldColumnOffset_ = 0;
    KeyPreview* keyPreview_ = nullptr;
};

}  // namespace norix::forms
