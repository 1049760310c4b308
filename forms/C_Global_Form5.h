#pragma once

#include "ToolBarBlock.h"

#include <QDialog>

class QFrame;
class QVBoxLayout;

namespace norix::forms {

// Root of the module's forms: the white tool bar block at the top, the caption placeholder, the
// floor look, and modal showing through the seam. Derived forms add their controls to
// `clientLayout()` under the bar.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Shows the form modally (through the seam, so tests can answer it); returns the result code.
    int ShowModal();

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

protected:
    QVBoxLayout* clientLayout() const { return client_; }
    ToolBarBlock& toolBar() { return toolBar_; }

private:
    ToolBarBlock toolBar_;
    QVBoxLayout* client_ = nullptr;
};

}  // namespace norix::forms
