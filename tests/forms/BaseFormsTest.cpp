/*
 * Tests the two base form classes, TF_Single_Form5 and TFilter5, for how Enter and Escape behave,
 * the order in which the filter's OK and Cancela buttons commit and close, and the login password
 * field. Screen builds a form on either base with known controls, and activate shows it so that
 * key clicks and focus changes act as they would on a real window. Typed tests run the same checks
 * on both bases. The EnterAsTabRules tests set the bases side by side where they differ, and they
 * call enterAction directly without showing any window. ScriptedSeam runs the operator's steps
 * while ShowModal is inside its loop.
 */
#include <gtest/gtest.h>

#include "C_Filter5.h"
#include "C_Form5.h"
#include "C_Login.h"
#include "ScriptedSeam.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace norix;
using namespace norix::forms;

namespace {

// Shows the window and makes it active so that QTest key events and QApplication::focusWidget act
// as they would for a real user; the expected platform message is registered before show() because
// showing the window produces it.
void activate(QWidget* window) {
    test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    window->show();
    QApplication::setActiveWindow(window);
}

// A form of each base with two edits, a grid of three columns and a memo, in that tab order.
template <class Base>
class Screen : public Base {
public:
    // All four widgets are children of the form and go into clientLayout in creation order; the
    // model has 2 rows by 3 columns, so index(1, 2) is the last cell of the last row.
    Screen() {
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid = new QTableView(this);
        grid->setModel(&model);
        memo = new QPlainTextEdit(this);
        for (QWidget* w : std::initializer_list<QWidget*>{first, second, grid, memo})
            this->clientLayout()->addWidget(w);
    }
    QLineEdit* first;
    QLineEdit* second;
    QTableView* grid;
    QPlainTextEdit* memo;
    // The model is held by value, not as a child object; the grid only points at it through
    // setModel.
    QStandardItemModel model;
};

// The fixture is empty; Bases makes every TYPED_TEST in this suite run once on each of the two
// base forms.
template <class Base>
class EnterAsTab : public ::testing::Test {};
using Bases = ::testing::Types<TF_Single_Form5, TFilter5>;
TYPED_TEST_SUITE(EnterAsTab, Bases);

// Return in the first edit must move focus to the second edit, and returnPressed must stay at
// zero, which shows the form consumed the key before the QLineEdit saw it.
TYPED_TEST(EnterAsTab, EnterMovesToTheNextFieldAndIsSwallowed) {
    Screen<TypeParam> form;
    activate(&form);
    int returns = 0;
    QObject::connect(form.first, &QLineEdit::returnPressed, [&] { ++returns; });
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.second);
    EXPECT_EQ(returns, 0);
}

// Starting at (1, 1), Return moves to (1, 2), the last of three columns; the keypad Enter then
// wraps to (1, 0) in the same row, and focus stays in the grid. Both keys are tested because each
// is handled on its own.
TYPED_TEST(EnterAsTab, EnterInTheLastGridColumnGoesBackToTheFirst) {
    Screen<TypeParam> form;
    activate(&form);
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.model.index(1, 1));
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 2));
    QTest::keyClick(form.grid, Qt::Key_Enter);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), form.grid);
}

// The bases differ on the memo: on the single form Return inserts a newline and focus stays, while
// the filter moves focus onward and leaves the memo empty.
TEST(EnterAsTabRules, MemosKeepEnterOnlyOnSingleForms) {
    Screen<TF_Single_Form5> single;
    activate(&single);
    single.memo->setFocus();
    QTest::keyClick(single.memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), single.memo);
    EXPECT_EQ(single.memo->toPlainText(), QStringLiteral("\n"));

    Screen<TFilter5> filter;
    activate(&filter);
    filter.memo->setFocus();
    QTest::keyClick(filter.memo, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), filter.memo);
    EXPECT_TRUE(filter.memo->toPlainText().isEmpty());
}

// Tests the pure decision without showing anything. The cell editor is a QLineEdit parented to the
// grid's viewport; the single form passes Enter on to it and the filter treats it as an ordinary
// control. A null widget gives PassOn.
TEST(EnterAsTabRules, WhatEachControlDoesWithEnter) {
    QWidget window;
    QTableView grid(&window);
    QLineEdit cellEditor(grid.viewport());
    QLineEdit edit(&window);
    EXPECT_EQ(enterAction(&grid, EnterRule::SingleForm), EnterAction::NextColumn);
    EXPECT_EQ(enterAction(&grid, EnterRule::Filter), EnterAction::NextColumn);
    EXPECT_EQ(enterAction(&cellEditor, EnterRule::SingleForm), EnterAction::PassOn);
    EXPECT_EQ(enterAction(&cellEditor, EnterRule::Filter), EnterAction::NextControl);
    EXPECT_EQ(enterAction(&edit, EnterRule::SingleForm), EnterAction::NextControl);
    EXPECT_EQ(enterAction(nullptr, EnterRule::Filter), EnterAction::PassOn);
}

// Checks the default title and the Sair button's text with its & mnemonic and its tooltip, then
// shows that Escape on the form clicks B_Sair exactly once and the form ends up hidden.
TEST(SingleForm, EscLeavesThroughTheSairButton) {
    TF_Single_Form5 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    activate(&form);
    int clicks = 0;
    QObject::connect(form.B_Sair, &QPushButton::clicked, [&] { ++clicks; });
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(form.isVisible());
}

// OK and Cancela let the field being edited finish before the dialog closes.
class FilterButtons : public ::testing::TestWithParam<bool> {};

// The parameter true means OK (SpeedButton2) and false means Cancela (SpeedButton1). result() read
// inside editingFinished is still 0, so the field's commit happens before accept or reject sets
// the dialog's result.
TEST_P(FilterButtons, CommitTheFieldBeingEditedFirst) {
    const bool ok = GetParam();
    Screen<TFilter5> dialog;
    QString committed;
    int resultWhenCommitted = -1;
    QObject::connect(dialog.first, &QLineEdit::editingFinished, [&] {
        committed = dialog.first->text();
        resultWhenCommitted = dialog.result();
    });
    test::ScriptedSeam seam;
    seam.expectDialog<TFilter5>([&](TFilter5& d) {
        dialog.first->setFocus();
        QTest::keyClicks(dialog.first, QStringLiteral("42,5"));
        (ok ? d.SpeedButton2 : d.SpeedButton1)->click();
    });
    EXPECT_EQ(dialog.ShowModal(), ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(committed, QStringLiteral("42,5"));
    EXPECT_EQ(resultWhenCommitted, 0);  // still open when the field finished
}
INSTANTIATE_TEST_SUITE_P(OkAndCancela, FilterButtons, ::testing::Bool());

// The dialog is never shown, so the field never loses real focus; calling SpeedButton2Click
// directly must still emit editingFinished with the typed text and then accept.
TEST(Filter, OkCommitsEvenWhenTheWindowIsNotActive) {
    Screen<TFilter5> dialog;
    QString committed;
    QObject::connect(dialog.first, &QLineEdit::editingFinished, [&] { committed = dialog.first->text(); });
    dialog.first->setFocus();  // the window is not shown: the field has no real focus
    dialog.first->setText(QStringLiteral("7"));
    dialog.SpeedButton2Click();
    EXPECT_EQ(committed, QStringLiteral("7"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Edit2 is in password mode and the style masks it with '*'; typed letters are lowered as they
// arrive, so "AbC" is stored as "abc".
TEST(Login, PasswordIsMaskedAndLowerCase) {
    TCF_Login login;
    EXPECT_EQ(login.Label1->text(), QStringLiteral("Digite o nome e a Senha do Usuário"));
    EXPECT_EQ(login.Edit2->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login.Edit2->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, login.Edit2),
              '*');
    activate(&login);
    login.Edit2->setFocus();
    QTest::keyClicks(login.Edit2, QStringLiteral("AbC"));
    EXPECT_EQ(login.Edit2->text(), QStringLiteral("abc"));
}

}  // namespace
