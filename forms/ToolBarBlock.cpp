/*
 * Builds a white top block: a frame holding a 5-pixel strip, a row of buttons and a sunken
 * horizontal line. build inserts that block as the first item of a given layout. buildForm creates
 * the owner's outer layout, puts the block on top and returns a margined inner layout for the
 * form's own controls. addButton uses ToolBar1 and buttons_, so build must have run first.
 */
#include "ToolBarBlock.h"

#include "FloorLook.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>

namespace norix::forms {

QVBoxLayout* ToolBarBlock::buildForm(QWidget* owner) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    build(owner, outer);
    auto* client = new QVBoxLayout;
    client->setContentsMargins(8, 8, 8, 8);
    client->setSpacing(8);
    // Stretch factor 1 gives the form's controls all the extra height.
    outer->addLayout(client, 1);
    return client;
}

void ToolBarBlock::build(QWidget* owner, QBoxLayout* layout) {
    Panel_ToolBar = new QFrame(owner);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    look::paintWhite(Panel_ToolBar);
    // At least 37 pixels; taller in practice because the buttons are sized for touch.
    Panel_ToolBar->setMinimumHeight(37);
    auto* column = new QVBoxLayout(Panel_ToolBar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    look::paintWhite(Panel_TopToolBar);
    column->addWidget(Panel_TopToolBar);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    look::paintWhite(ToolBar1);
    buttons_ = new QHBoxLayout(ToolBar1);
    buttons_->setContentsMargins(4, 0, 4, 4);
    buttons_->setSpacing(4);
    // This trailing stretch keeps the buttons packed to the left.
    buttons_->addStretch(1);
    column->addWidget(ToolBar1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    column->addWidget(Bevel_Panel);

    // Index 0 puts the block above anything already in the layout.
    layout->insertWidget(0, Panel_ToolBar);
}

QPushButton* ToolBarBlock::addButton(const QString& objectName, const QString& caption, const QString& hint) {
    auto* button = new QPushButton(caption, ToolBar1);
    button->setObjectName(objectName);
    button->setToolTip(hint);
    look::styleToolButton(button);
    // count() - 1 is the stretch's position, so each new button goes after the earlier ones and
    // before the stretch. For example, with two buttons and the stretch, the count is 3 and the
    // new button is inserted at index 2.
    buttons_->insertWidget(buttons_->count() - 1, button);
    return button;
}

}  // namespace norix::forms
