/*
 * Tests the supervisor password dialog (TF_VerificaSenha) and the release login dialog
 * (TF_LoginLiberacaoPesagemDesossa) on each database backend. The fixture creates a uniquely named
 * supervisor whose password is "segredo". Each test drives a dialog by setting its edit boxes and
 * pressing keys or buttons, then reads Conectou/Conected, result() and visibility. A
 * test::ScriptedSeam takes the place of message boxes: a test that expects a message declares it
 * with expectMessage, and any other message counts as a failure. Two tests replace the ALL_USERS
 * view to exercise ids above 32 bits and a failing code lookup.
 */
#include <gtest/gtest.h>

#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_LoginLiberacaoPesagemDessosa.h"
#include "U_VerificaSenha.h"
#include "errors/UnexpectedErrors.h"
#include "users/Users.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUuid>

namespace norix::login {
namespace {

// The one text TF_VerificaSenha shows for every refusal: a wrong password, an empty one and an
// unknown user all get it.
const QString kErroSenha = QStringLiteral("Senha e usuário não combinam !");

// A supervisor with a password of their own (PostgreSQL roles are server-wide: a unique name).
class SupervisorDialogs : public test::DatabaseTest {
protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // Id128 gives the uuid as bare hex digits with no braces or dashes, so the role name is
        // "sup_" followed by ten hex digits.
        supervisor = QStringLiteral("sup_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        suite::createUser(db(), supervisor, QStringLiteral("segredo"));
        // The platform plugin prints this warning when a dialog is shown; declaring it as expected
        // keeps it from counting against the tests.
        test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    }
    QString supervisor;
};

// The name is checked as the suite writes it (upper case), the password as it keeps it (lower
// case), whatever the case typed.
TEST_P(SupervisorDialogs, VerificaSenhaAcceptsTheRightCredentialsInAnyCase) {
    test::ScriptedSeam seam;
    TF_VerificaSenha dialog;
    dialog.show();
    // The dialog opens with the session's own user already filled in.
    EXPECT_EQ(dialog.Usuario->text(), db().currentUser());
    dialog.Usuario->setText(supervisor);
    dialog.Senha->setText(QStringLiteral("SEGREDO"));
    // SpeedButton2 runs the check; on success the dialog is accepted.
    dialog.SpeedButton2->click();
    EXPECT_TRUE(dialog.Conectou);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // After the check the name box holds the upper-case form, which is how the check looked the
    // name up.
    EXPECT_EQ(dialog.Usuario->text(), supervisor.toUpper());
}

TEST_P(SupervisorDialogs, VerificaSenhaRefusesAndStaysOpen) {
    const struct {
        const char* caso;
        QString usuario;
        QString senha;
        Qt::Key tecla;  // Esc in the password box confirms, it does not cancel
    } casos[] = {
        {"wrong password", supervisor, QStringLiteral("errada"), Qt::Key_Return},
        {"empty password by Esc", supervisor, QString(), Qt::Key_Escape},
        {"unknown user", QStringLiteral("ninguem_tem"), QStringLiteral("segredo"), Qt::Key_Return},
    };
    // Each case gets its own seam and dialog, so the message expected in one case cannot be used
    // up by another.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        test::ScriptedSeam seam;
        seam.expectMessage(kErroSenha);
        TF_VerificaSenha dialog;
        dialog.show();
        dialog.Usuario->setText(caso.usuario);
        dialog.Senha->setText(caso.senha);
        dialog.Senha->setFocus();
        QTest::keyClick(dialog.Senha, caso.tecla);
        // done() confirms the refusal message was actually shown, not just allowed.
        EXPECT_TRUE(seam.done());
        EXPECT_FALSE(dialog.Conectou);
        // A refusal leaves the dialog open for another try rather than rejecting it.
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_P(SupervisorDialogs, VerificaSenhaCancelChecksNothing) {
    test::ScriptedSeam seam;  // no message expected
    TF_VerificaSenha dialog;
    dialog.show();
    dialog.Senha->setText(QStringLiteral("segredo"));
    // SpeedButton1 cancels: the dialog is rejected and closed without any check, so no message
    // appears even though a password was typed.
    dialog.SpeedButton1->click();
    EXPECT_FALSE(dialog.Conectou);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// Enter in the user box moves on to the password; the check waits for Enter there.
TEST_P(SupervisorDialogs, VerificaSenhaEnterInUserMovesToPassword) {
    test::ScriptedSeam seam;
    TF_VerificaSenha dialog;
    dialog.show();
    dialog.Usuario->setFocus();
    dialog.Usuario->setText(supervisor.toLower());
    // Return in the name box moves focus to the password box and upper-cases the name, but does
    // not run the check yet.
    QTest::keyClick(dialog.Usuario, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), dialog.Senha);
    EXPECT_EQ(dialog.Usuario->text(), supervisor.toUpper());
    dialog.Senha->setText(QStringLiteral("segredo"));
    QTest::keyClick(dialog.Senha, Qt::Key_Return);
    EXPECT_TRUE(dialog.Conectou);
}

// Restoring the minimised dialog keeps the name being typed: only showing it starts afresh.
TEST_P(SupervisorDialogs, VerificaSenhaRestoredKeepsTheTypedName) {
    test::ScriptedSeam seam;
    TF_VerificaSenha dialog;
    dialog.show();
    dialog.Usuario->setText(supervisor.toUpper());
    // processEvents lets the window-state changes be delivered before the next step, so the
    // restore really reaches the dialog.
    dialog.showMinimized();
    QCoreApplication::processEvents();
    dialog.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.Usuario->text(), supervisor.toUpper());
}

// The release dialog never speaks: the caller reads the outcome.
TEST_P(SupervisorDialogs, LiberacaoReportsTheCheckedUserWithoutMessages) {
    // The supervisor's id as ALL_USERS reports it, looked up by the upper-case name, to compare
    // with the UserCode the dialog returns.
    const QVariant codigo = db().scalar(QStringLiteral("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = :u"),
                                        {{QStringLiteral("u"), supervisor.toUpper()}});
    ASSERT_FALSE(codigo.isNull());
    const struct {
        const char* caso;
        QString senha;
        bool cancelar;
        bool conectado;
    } casos[] = {
        {"right", QStringLiteral("Segredo"), false, true},
        {"wrong", QStringLiteral("errada"), false, false},
        {"cancelled", QStringLiteral("segredo"), true, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        test::ScriptedSeam seam;  // fails on any message
        TF_LoginLiberacaoPesagemDesossa dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Login para Liberação"));
        EXPECT_EQ(dialog.Edit1->text(), db().currentUser());
        dialog.Edit1->setText(supervisor);
        dialog.Edit2->setText(caso.senha);
        // Unlike TF_VerificaSenha, Esc here cancels the release dialog.
        QTest::keyClick(dialog.Edit2, caso.cancelar ? Qt::Key_Escape : Qt::Key_Return);
        // The release dialog closes in every case, success, refusal or cancel.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Conected, caso.conectado);
        EXPECT_EQ(dialog.result(), caso.conectado ? QDialog::Accepted : QDialog::Rejected);
        // Username and UserCode are checked only on success; on failure nothing is asserted about
        // them.
        if (caso.conectado) {
            EXPECT_EQ(dialog.Username, supervisor.toUpper());
            EXPECT_EQ(dialog.UserCode, codigo.toLongLong());
        }
    }
}

// A user id above 2^31 (a PostgreSQL role's oid can be) reaches the caller whole.
TEST_P(SupervisorDialogs, LiberacaoReportsAUserIdAboveThirtyOneBits) {
    // The view is rebuilt so every id is 3000000000 higher, beyond the range of a 32-bit int.
    // SQLite reads NORIX.USUARIO; PostgreSQL reads login roles from pg_roles and grants the view
    // back to NORIX_USER so the session can still query it.
    db().executeScript(QStringLiteral("DROP VIEW ALL_USERS"));
    db().executeScript(
        isSqlite()
            ? QStringLiteral("CREATE VIEW ALL_USERS AS SELECT USERNAME, USER_ID + 3000000000 AS USER_ID "
                             "FROM NORIX.USUARIO")
            : QStringLiteral("CREATE VIEW ALL_USERS AS SELECT CAST(UPPER(rolname) AS VARCHAR(128)) AS "
                             "USERNAME, CAST(oid AS BIGINT) + 3000000000 AS USER_ID FROM pg_roles "
                             "WHERE rolcanlogin; GRANT SELECT ON ALL_USERS TO NORIX_USER"));
    const qint64 codigo = db().scalar(QStringLiteral("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = :u"),
                                      {{QStringLiteral("u"), supervisor.toUpper()}})
                              .toLongLong();
    // Guards that the rebuilt view is what the dialog will read before the dialog is tried.
    ASSERT_GT(codigo, qint64(3000000000));
    test::ScriptedSeam seam;
    TF_LoginLiberacaoPesagemDesossa dialog;
    dialog.show();
    dialog.Edit1->setText(supervisor);
    dialog.Edit2->setText(QStringLiteral("Segredo"));
    QTest::keyClick(dialog.Edit2, Qt::Key_Return);
    EXPECT_TRUE(dialog.Conected);
    EXPECT_EQ(dialog.UserCode, codigo);
}

// The password is right but the user's code cannot be read: the error is reported and nothing
// tells the caller that the check passed.
TEST_P(SupervisorDialogs, LiberacaoReportsNoSuccessWhenTheUserCodeFails) {
    // With the view gone, the password check passes but reading the user's code fails.
    db().executeScript(QStringLiteral("DROP VIEW ALL_USERS"));
    QStringList relatados;
    // The handler collects reported errors so the test can count them instead of having them
    // shown.
    errors::setHandler([&relatados](const QString& mensagem) { relatados << mensagem; });
    test::ScriptedSeam seam;
    TF_LoginLiberacaoPesagemDesossa dialog;
    dialog.show();
    dialog.Edit1->setText(supervisor);
    dialog.Edit2->setText(QStringLiteral("segredo"));
    // The failure must be reported through the handler and must not escape the key press.
    EXPECT_NO_THROW(QTest::keyClick(dialog.Edit2, Qt::Key_Return));
    EXPECT_EQ(relatados.size(), 1);
    EXPECT_FALSE(dialog.Conected);
    // Closing afterwards must not turn the result into a success either; the handler is reset so
    // later tests get the default one back.
    dialog.close();
    errors::setHandler({});
    EXPECT_FALSE(dialog.Conected);
}

// Instantiates every TEST_P above once per backend.
NORIX_INSTANTIATE_BACKENDS(SupervisorDialogs);

}  // namespace
}  // namespace norix::login
