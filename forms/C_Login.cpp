/*
 * Lays out the login fields under the TFilter5 tool bar: an icon, a heading, the user name, and a
 * masked password field that is forced to lower case as it is typed. The key preview asks
 * FormKeyDown first, so Enter and Esc go to B_OkClick and B_CancelClick from any control. Only
 * other keys fall through to TFilter5's navigation.
 */
#include "C_Login.h"

#include "C_Form5.h"
#include "FloorLook.h"
#include "errors/UnexpectedErrors.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace norix::forms {

TCF_Login::TCF_Login(QWidget* parent) : TFilter5(parent) {
    auto* grid = new QGridLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));
    Label1 = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(look::body(true));
    Label2 = new QLabel(QStringLiteral("Usuário"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label3 = new QLabel(QStringLiteral("Senha"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // '*', as the suite masks
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    for (QLineEdit* edit : {Edit1, Edit2})
        edit->setMinimumHeight(look::buttonMinHeight);
    // The password field takes lower case only, as the suite's passwords are kept.
    connect(Edit2, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Only edits that bring in upper case are rewritten. setText moves the cursor to the end,
        // so its place is saved and restored. setText does not emit textEdited, so the rewrite
        // does not call this lambda again.
        const QString lower = text.toLower();
        if (lower != text) {
            const int cursor = Edit2->cursorPosition();
            Edit2->setText(lower);
            Edit2->setCursorPosition(cursor);
        }
    });

    // The icon spans all three rows in column 0, and the heading spans both field columns.
    grid->addWidget(Image1, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 1);
    grid->addWidget(Edit1, 1, 2);
    grid->addWidget(Label3, 2, 1);
    grid->addWidget(Edit2, 2, 2);
    clientLayout()->addLayout(grid);
}

bool TCF_Login::FormKeyDown(QKeyEvent* event) {
    if (isEnterKey(event)) {
        // The key is reported handled even when B_OkClick fails, so Enter never reaches the
        // focused field.
        errors::guarded([this] { B_OkClick(); });
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        errors::guarded([this] { B_CancelClick(); });
        return true;
    }
    return false;
}

bool TCF_Login::FormKeyPress(QKeyEvent* event) {
    // When FormKeyDown takes the key, TFilter5's Enter navigation is skipped, so Enter confirms
    // instead of moving to the next field.
    return FormKeyDown(event) || TFilter5::FormKeyPress(event);
}

}  // namespace norix::forms
