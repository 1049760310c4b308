/*
 * Sets up the always-on-top tool window and its pop-up menu. The two actions are also added to the
 * window itself, so Esc and F9 reach them from any child without opening the menu. Nothing is
 * connected to their triggered signals here.
 */
#include "C_Pesquisa5.h"

#include "FloorLook.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

namespace norix::forms {

TF_Pesquisa5::TF_Pesquisa5(QWidget* parent) : QDialog(parent) {
    // CustomizeWindowHint with only the title hint leaves the title bar without a system menu or
    // close box.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(look::body());
    PopupMenu1 = new QMenu(this);
    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    Localizar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(Qt::Key_F9);
    for (QAction* action : {Sair1, Localizar1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

void TF_Pesquisa5::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

}  // namespace norix::forms
