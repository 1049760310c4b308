/*
 * Defines the Enter test shared by the forms, and the sizeable single-record form. That form has
 * the Sair tool button with navy text, a context menu whose Sair action also answers Esc, and
 * Enter navigation by the SingleForm rule. Esc, the menu item and the button all end in close(),
 * because Sair1Click clicks B_Sair.
 */
#include "C_Form5.h"

#include "FloorLook.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

namespace norix::forms {

// Both the main-keyboard Return and the keypad Enter count.
bool isEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    // These flags replace the fixed dialog frame set by TF_Global_Form5 with a resizable window
    // that has minimise and maximise boxes.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    B_Sair = toolBar().addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a tela"));
    QPalette palette = B_Sair->palette();
    palette.setColor(QPalette::ButtonText, look::navy);
    B_Sair->setPalette(palette);
    connect(B_Sair, &QPushButton::clicked, this, &TF_Single_Form5::B_SairClick);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    // Adding the action to the window with a window context lets Esc fire it wherever the focus is
    // in this window, without the menu being open.
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);

    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* event) { return FormKeyPress(event); });
}

void TF_Single_Form5::B_SairClick() {
    close();
}

void TF_Single_Form5::Sair1Click() {
    // Going through the button keeps one closing path, so any handler connected to B_Sair's click
    // also runs for Esc.
    B_Sair->click();
}

bool TF_Single_Form5::FormKeyPress(QKeyEvent* event) {
    if (!isEnterKey(event))
        return false;
    QWidget* focus = focusWidget();
    switch (enterAction(focus, EnterRule::SingleForm)) {
        case EnterAction::NextColumn:
            moveToNextGridColumn(qobject_cast<QAbstractItemView*>(focus));
            return false;
        case EnterAction::NextControl:
            // Without a try block here, an exception from the focus move leaves this method.
            focusNextChild();
            return true;
        case EnterAction::PassOn:
            break;
    }
    return false;
}

void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu3->popup(event->globalPos());
}

}  // namespace norix::forms
