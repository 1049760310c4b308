#pragma once

#include "C_Global_Form5.h"
#include "KeyNavigation.h"

class QAction;
class QKeyEvent;
class QMenu;
class QPushButton;

namespace norix::forms {

// Tool or single-record screen: sizeable, with the "Sair" tool button, Esc to leave, and Enter
// moving to the next field (data grids step through their columns instead; memos and cells
// being edited in a grid keep Enter).
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    void B_SairClick();
    void Sair1Click();
    // Key preview: returns true when the key was handled and must not reach the control.
    virtual bool FormKeyPress(QKeyEvent* event);

    QPushButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    KeyPreview* keyPreview_ = nullptr;
};

bool isEnterKey(const QKeyEvent* event);

}  // namespace norix::forms
