/*
 * Implements Enter-as-Tab decisions and an application-wide key filter for one form. enterAction
 * chooses what Enter does from the focused widget and the form's rule, and moveToNextGridColumn
 * performs the grid case. KeyPreview catches each key press aimed at the form's focused control
 * and hands it to the form's handler before the control sees it.
 */
#include "KeyNavigation.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace norix::forms {

namespace {

// The search starts at the parent, so the view itself is not counted. A cell editor sitting inside
// a view's viewport is counted.
bool isInsideGrid(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

bool isMemo(const QWidget* widget) {
    return qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}

}  // namespace

EnterAction enterAction(const QWidget* focus, EnterRule rule) {
    if (!focus)
        return rule == EnterRule::Filter ? EnterAction::PassOn : EnterAction::NextControl;
    if (qobject_cast<const QAbstractItemView*>(focus))
        return EnterAction::NextColumn;
    if (rule == EnterRule::SingleForm && (isMemo(focus) || isInsideGrid(focus)))
        return EnterAction::PassOn;
    return EnterAction::NextControl;
}

void moveToNextGridColumn(QAbstractItemView* grid) {
    QAbstractItemModel* model = grid->model();
    if (!model || model->columnCount() == 0)
        return;
    const auto* table = qobject_cast<QTableView*>(grid);
    auto hidden = [table](int column) { return table && table->isColumnHidden(column); };
    const QModelIndex current = grid->currentIndex();
    // With no current cell, the move starts from column -1 of row 0, so the first visible column
    // of the first row is chosen.
    const int row = current.isValid() ? current.row() : 0;
    const int columns = model->columnCount();
    int column = current.isValid() ? current.column() : -1;
    // With 4 columns, current column 1 and column 2 hidden, the loop tries 2 and then settles on
    // 3. Views that are not tables never report hidden columns.
    for (int step = 0; step < columns; ++step) {
        column = (column + 1) % columns;
        if (!hidden(column))
            break;
    }
    grid->setCurrentIndex(model->index(row, column));
}

KeyPreview::KeyPreview(QWidget* form, Handler handler)
    : QObject(form), form_(form), handler_(std::move(handler)) {
    // The filter is installed on the whole application because key events go straight to the
    // focused child, not to the form. Parenting to the form ties its lifetime to the form.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only the first delivery, to the focused control: a key that the control ignores travels on
    // to its parents and must not be handled twice.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != form_)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // When no widget has focus, only events sent to the form itself are previewed.
    if (focus ? widget != focus : widget != form_)
        return false;
    return handler_(static_cast<QKeyEvent*>(event));
}

}  // namespace norix::forms
