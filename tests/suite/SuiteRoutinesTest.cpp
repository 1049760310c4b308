/*
 * Checks the suite session and user routines on each backend, using the shared test database. It
 * covers the company kept per session, the mapping of driver error texts to user messages, and
 * company permission read from USUARIO_EMPRESA rows. It also covers user creation with password
 * checks. Tests needing a second session open one with connectAgain or connectWorker, and user
 * names get a random suffix so each run creates a new user. Two tests split by backend: SQLite
 * stores an Argon2id hash in NORIX.USUARIO, while PostgreSQL keeps role passwords.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"
#include "users/Users.h"

#include <QRandomGenerator>

using namespace norix;

namespace {

class SuiteRoutinesTest : public test::DatabaseTest {};

TEST_P(SuiteRoutinesTest, CompanyIsPrivateToTheSessionAndFollowsWorkers) {
    // A new session has no company until one is set, so the getter returns a null QVariant rather
    // than 0.
    EXPECT_TRUE(suite::getEmpresa(db()).isNull());
    suite::setEmpresa(db(), 2);
    EXPECT_EQ(suite::getEmpresa(db()).toInt(), 2);

    // A second ordinary connection starts without the first one's company, and setting 5 there
    // does not reach the first.
    auto other = connectAgain();
    EXPECT_TRUE(suite::getEmpresa(*other).isNull());
    suite::setEmpresa(*other, 5);
    EXPECT_EQ(suite::getEmpresa(db()).toInt(), 2);

    // A worker opened from the first session's workerSession() sees company 2, so the value
    // follows the session handle, not the connection.
    auto worker = db::Database::connectWorker(db().workerSession());
    EXPECT_EQ(suite::getEmpresa(*worker).toInt(), 2);

    // As a statement would read it, inside SQL text.
    db::Query q(db());
    // The same value is read inside SQL through NORIX.PKG_NORIX_GET_EMPRESA() selected from dual,
    // on both backends.
    q.setSql(QStringLiteral("select NORIX.PKG_NORIX_GET_EMPRESA() EMPRESA from dual"));
    q.open();
    EXPECT_EQ(q.asInteger(QStringLiteral("EMPRESA")), 2);
}

TEST_P(SuiteRoutinesTest, ErrorMessagesForCommonDatabaseErrors) {
    struct Case {
        const char* raw;
        const char* message;
    };
    // The three duplicate-key texts map to one message, as do the two foreign-key, two not-null
    // and two lost-connection texts, whichever backend wrote them.
    const Case cases[] = {
        {"UNIQUE constraint failed: NORIX_PCP_X.ID", "Registro já existe (chave duplicada)."},
        {"ERROR:  duplicate key value violates unique constraint \"x_pkey\"",
         "Registro já existe (chave duplicada)."},
        {"ORA-00001: restrição exclusiva violada", "Registro já existe (chave duplicada)."},
        {"FOREIGN KEY constraint failed", "Registro relacionado inexistente ou em uso por outro registro."},
        {"insert or update on table \"t\" violates foreign key constraint",
         "Registro relacionado inexistente ou em uso por outro registro."},
        {"NOT NULL constraint failed: T.C", "Campo obrigatório não informado."},
        {"null value in column \"c\" violates not-null constraint", "Campo obrigatório não informado."},
        {"server closed the connection unexpectedly", "Conexão com o banco de dados perdida."},
        {"no connection to the server", "Conexão com o banco de dados perdida."},
        {"Peso fora da faixa", "Peso fora da faixa"},  // anything else is shown as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(suite::mensagemErro(db(), QString::fromUtf8(c.raw)), QString::fromUtf8(c.message)) << c.raw;
}

TEST_P(SuiteRoutinesTest, RealConstraintErrorsTranslate) {
    // A scratch table with a primary key and a NOT NULL column, so real driver texts of both
    // violations go through mensagemErro, not only sample strings.
    db().executeScript(
        QStringLiteral("CREATE TABLE NORIX_PCP.AMOSTRA (ID INTEGER PRIMARY KEY, NOME VARCHAR(10) NOT NULL)"));
    db().execute(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA (ID, NOME) VALUES (1, 'a')"));
    // Returns the message made from the thrown DatabaseError, or "no error" when the statement
    // went through, so a missing constraint shows as a mismatch.
    auto translated = [this](const QString& sql) {
        try {
            db().execute(sql);
        } catch (const db::DatabaseError& error) {
            return suite::mensagemErro(db(), error.message());
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(translated(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA (ID, NOME) VALUES (1, 'b')")),
              QStringLiteral("Registro já existe (chave duplicada)."));
    EXPECT_EQ(translated(QStringLiteral("INSERT INTO NORIX_PCP.AMOSTRA (ID, NOME) VALUES (2, NULL)")),
              QStringLiteral("Campo obrigatório não informado."));
}

TEST_P(SuiteRoutinesTest, CompanyPermissionFollowsTheUserRows) {
    // Permission rows are keyed by the connection's current user name.
    const QString user = db().currentUser();
    db().execute(QStringLiteral("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (:u, 1)"),
                 {{QStringLiteral("u"), user}});
    EXPECT_TRUE(suite::permissaoEmpresa(db(), 1));
    EXPECT_FALSE(suite::permissaoEmpresa(db(), 2));
    // A null company is refused, not taken as a match or an error.
    EXPECT_FALSE(suite::permissaoEmpresa(db(), QVariant()));
}

TEST_P(SuiteRoutinesTest, NlsParametersRun) {
    EXPECT_NO_THROW(suite::setNlsParameters(db()));
}

TEST_P(SuiteRoutinesTest, UsersLogInOnlyWithTheirPassword) {
    // A random suffix below 1000000 gives a fresh name each run, such as op4711.
    const QString user = QStringLiteral("op%1").arg(QRandomGenerator::global()->bounded(1000000));
    // The password holds both kinds of quote, so it must reach the server without breaking the
    // statement.
    suite::createUser(db(), user, QStringLiteral("s3nha'\"certa"));
    EXPECT_TRUE(suite::checkPassword(db(), user, QStringLiteral("s3nha'\"certa")));
    // User names compare without case: the upper-case form logs in too, matching the upper-case
    // USERNAME queried below.
    EXPECT_TRUE(suite::checkPassword(db(), user.toUpper(), QStringLiteral("s3nha'\"certa")));
    EXPECT_FALSE(suite::checkPassword(db(), user, QStringLiteral("errada")));
    // An empty password never logs in.
    EXPECT_FALSE(suite::checkPassword(db(), user, QString()));
    EXPECT_FALSE(suite::checkPassword(db(), QStringLiteral("ninguem_aqui"), QStringLiteral("x")));
    // A name shaped like an extra statement is just an unknown user, giving false rather than an
    // error.
    EXPECT_FALSE(suite::checkPassword(db(), QStringLiteral("x; DROP TABLE t"), QStringLiteral("x")));
    // A name with a space is rejected with UserError, not a DatabaseError.
    EXPECT_THROW(suite::createUser(db(), QStringLiteral("a b"), QStringLiteral("x")), db::UserError);

    // A new password replaces the old one.
    suite::createUser(db(), user, QStringLiteral("nova"));
    EXPECT_TRUE(suite::checkPassword(db(), user, QStringLiteral("nova")));
    EXPECT_FALSE(suite::checkPassword(db(), user, QStringLiteral("s3nha'\"certa")));

    db::Query q(db());
    // ALL_USERS must list exactly one entry with the upper-cased name and a positive USER_ID, on
    // SQLite as on PostgreSQL.
    q.setSql(QStringLiteral("SELECT USERNAME, USER_ID FROM ALL_USERS WHERE USERNAME = :u"));
    q.setParam(QStringLiteral("u"), user.toUpper());
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_GT(q.asInteger(QStringLiteral("USER_ID")), 0);
}

TEST_P(SuiteRoutinesTest, AFailedPasswordChangeNeverShowsThePassword) {
    if (isSqlite())
        GTEST_SKIP() << "SQLite keeps a hash, set with a bound parameter";
    const QString user = QStringLiteral("op%1").arg(QRandomGenerator::global()->bounded(1000000));
    suite::createUser(db(), user, QStringLiteral("primeira"));
    // A server that refuses the change (here: a read-only session).
    db().executeScript(QStringLiteral("SET default_transaction_read_only = on"));
    try {
        suite::createUser(db(), user, QStringLiteral("Segredo-987"));
        ADD_FAILURE() << "the change was not refused";
    } catch (const db::DatabaseError& e) {
        // Neither the error text nor the statement kept in the error may carry the new password,
        // yet the driver's text must remain so the cause is still reported.
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QStringLiteral("Segredo-987"))) << e.what();
        EXPECT_FALSE(e.statement().contains(QStringLiteral("Segredo-987")));
        EXPECT_FALSE(e.driverText().isEmpty());
    }
    // Undone so the check below and the rest of the fixture can write again.
    db().executeScript(QStringLiteral("SET default_transaction_read_only = off"));
    // The refused change left the first password in force.
    EXPECT_TRUE(suite::checkPassword(db(), user, QStringLiteral("primeira")));
}

TEST_P(SuiteRoutinesTest, SqliteKeepsOnlyAnArgon2idHash) {
    if (!isSqlite())
        GTEST_SKIP() << "PostgreSQL keeps its own role passwords";
    suite::createUser(db(), QStringLiteral("hashado"), QStringLiteral("segredo"));
    // USERNAME is stored upper-cased, hence 'HASHADO' for the name given in lower case.
    const QString stored =
        db().scalar(QStringLiteral("SELECT SENHA_HASH FROM NORIX.USUARIO WHERE USERNAME = 'HASHADO'"))
            .toString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored.contains(QStringLiteral("segredo")));
}

NORIX_INSTANTIATE_BACKENDS(SuiteRoutinesTest);

}  // namespace
