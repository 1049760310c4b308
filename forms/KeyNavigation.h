#pragma once

#include <QObject>
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QWidget;

// Enter as Tab, and the forms' look at keys before their controls do.
namespace norix::forms {

// The forms differ in which controls keep Enter for themselves.
enum class EnterRule {
    SingleForm,  // memos and cells being edited in a grid keep Enter
    Filter,      // every control but a data grid moves on; nothing happens without a focus
};

enum class EnterAction {
    PassOn,       // the focused control receives Enter as usual
    NextColumn,   // a data grid: its next column (the first after the last); the grid still gets the key
    NextControl,  // swallow the key and move to the next control in tab order
};

EnterAction enterAction(const QWidget* focus, EnterRule rule);

// Selects the next visible column of the grid's current row, wrapping to the first.
void moveToNextGridColumn(QAbstractItemView* grid);

// Key preview: shows each key press meant for a control of `form` to `handler` before the
// control sees it; the handler returns true to swallow the key. Lives as long as the form.
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent*)>;
    KeyPreview(QWidget* form, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    Handler handler_;
};

}  // namespace norix::forms
