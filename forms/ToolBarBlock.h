#pragma once

#include <QString>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QPushButton;
class QWidget;

namespace norix::forms {

// The white block at the top of the module's forms: a thin strip, the row of tool buttons, and a
// line under the bar. The controls keep the names the forms use for them.
struct ToolBarBlock {
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

    // Builds the block as the first item of `layout`, children of `owner`.
    void build(QWidget* owner, QBoxLayout* layout);
    // Lays out a whole form: the block on top and, under it, the returned layout for the form's
    // own controls.
    QVBoxLayout* buildForm(QWidget* owner);
    // As buildForm, and hands `form` its named parts (Panel_ToolBar, Panel_TopToolBar, ToolBar1,
    // Bevel_Panel).
    template <class Form>
    QVBoxLayout* buildForm(Form* form) {
        QVBoxLayout* client = buildForm(static_cast<QWidget*>(form));
        form->Panel_ToolBar = Panel_ToolBar;
        form->Panel_TopToolBar = Panel_TopToolBar;
        form->ToolBar1 = ToolBar1;
        form->Bevel_Panel = Bevel_Panel;
        return client;
    }
    // A tool button appended to the bar (before the stretch).
    QPushButton* addButton(const QString& objectName, const QString& caption, const QString& hint = {});

private:
    QHBoxLayout* buttons_ = nullptr;
};

}  // namespace norix::forms
