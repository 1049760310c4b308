#pragma once

#include "KeyNavigation.h"
#include "ToolBarBlock.h"

#include <QDialog>

class QKeyEvent;
class QPushButton;
class QVBoxLayout;

namespace norix::forms {

// Small dialog base: the white tool bar with "OK" and "Cancela", both of which first let the
// field being edited finish (its exit handler runs) and then close; Enter moves to the next field
// (a data grid steps through its columns).
class TFilter5 : public QDialog {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    // Shows the dialog modally through the seam; returns the result code.
    int ShowModal();

    void SpeedButton2Click();  // OK
    void SpeedButton1Click();  // Cancela
    virtual bool FormKeyPress(QKeyEvent* event);

    // Esc and the window's close box cancel as "Cancela" does.
    void reject() override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;

protected:
    QVBoxLayout* clientLayout() const { return client_; }
    ToolBarBlock& toolBar() { return toolBar_; }
    // Takes the focus away from the active control so that its exit handler runs now.
    void commitActiveControl();

private:
    ToolBarBlock toolBar_;
    QVBoxLayout* client_ = nullptr;
    KeyPreview* keyPreview_ = nullptr;
};

}  // namespace norix::forms
