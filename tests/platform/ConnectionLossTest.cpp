// Durable commits, bounded waits, and what a connection does when its server goes away: it
// connects again with the same session and reads its screen's open queries again; a COMMIT
// whose answer was lost is asked about instead of guessed.
#include <gtest/gtest.h>

#include "CuttingProxy.h"
#include "ServidorPrivado.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace norix::test {
namespace {

class ConnectionLoss : public DatabaseTest {
protected:
    void SetUp() override {
        // The base SetUp can mark the backend as skipped; returning here keeps the table script
        // from running against a database that was never prepared.
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        // Each test of this fixture counts rows in this table, so it is made fresh in every SetUp.
        db().executeScript(
            QStringLiteral("CREATE TABLE NORIX_PCP.CAIXA_TESTE (ID INTEGER PRIMARY KEY, TEXTO VARCHAR(20))"));
    }
    // Takes the connection to count through, so a test can count with the fixture's own connection
    // or with a second one, such as the one whose lock has just been released.
    int linhas(db::Database& em) {
        return em.scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.CAIXA_TESTE")).toInt();
    }
};

// Every connection the platform opens commits to the disk before it answers: the screen's and a
// worker's.
TEST_P(ConnectionLoss, CommitsWaitForTheDiskOnEveryConnection) {
    // Declared outside the thread so the lambda can hold it by reference; it is reset inside the
    // thread, before join, so the worker connection is closed on the thread that opened it.
    std::unique_ptr<db::Database> worker;
    std::thread([&] {
        worker = db::Database::connectWorker(db().workerSession());
        // Builds one comparable text. On SQLite it is the journal mode and the synchronous level
        // joined by a space. On PostgreSQL it is the synchronous_commit setting.
        const auto leitura = [&](db::Database& em) {
            return isSqlite()
                       ? QStringLiteral("%1 %2").arg(
                             em.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                             em.scalar(QStringLiteral("PRAGMA synchronous")).toString())
                       : em.scalar(QStringLiteral("SELECT current_setting('synchronous_commit')")).toString();
        };
        EXPECT_EQ(leitura(*worker), isSqlite() ? QStringLiteral("wal 2") : QStringLiteral("on"));
        worker.reset();
    }).join();
    // The same reading on the screen's connection, made on the test's own thread.
    const QString screen =
        isSqlite()
            ? QStringLiteral("%1 %2").arg(db().scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                                          db().scalar(QStringLiteral("PRAGMA synchronous")).toString())
            : db().scalar(QStringLiteral("SELECT current_setting('synchronous_commit')")).toString();
    EXPECT_EQ(screen, isSqlite() ? QStringLiteral("wal 2") : QStringLiteral("on"));
}

// A statement waiting on a lock another session never releases gives up at the connection's
// deadline instead of hanging the screen; the connection goes on working.
TEST_P(ConnectionLoss, AStatementOnALockedTableTimesOut) {
    if (isSqlite())
        GTEST_SKIP() << "SQLite waits for a lock at most its busy timeout";
    // A second session holds the lock; the transaction opened by beginWrite keeps it until the
    // rollback further down.
    auto outra = connectAgain();
    outra->beginWrite();
    // ACCESS EXCLUSIVE blocks even the plain SELECT COUNT(*) that linhas runs.
    outra->executeScript(QStringLiteral("LOCK TABLE NORIX_PCP.CAIXA_TESTE IN ACCESS EXCLUSIVE MODE"));
    // A copy of the fixture's settings with a 300 ms statement deadline, so only this new
    // connection gives up early.
    db::ConnectionSettings curta = settings();
    curta.statementTimeoutMs = 300;
    auto presa = db::Database::connect(curta);
    try {
        linhas(*presa);
        ADD_FAILURE() << "the locked table answered";
    } catch (const db::DatabaseError& erro) {
        // The driver text is streamed only to explain a failing check.
        EXPECT_EQ(erro.code(), QStringLiteral("57014")) << erro.driverText().toStdString();
        // A statement that ran out of time must not count as a lost connection; the same
        // connection is used again once the lock is gone.
        EXPECT_FALSE(erro.connectionLost());
    }
    outra->rollback();
    // After the rollback releases the lock, the connection that timed out answers: the table is
    // still empty, so the count is 0.
    EXPECT_EQ(linhas(*presa), 0);
}

// The PostgreSQL server stopped and started again under a screen's connection: the next statement
// connects again with the same session (id, company, session statements), the loss and the
// recovery are told, and the screen's open query is read again by itself.
TEST_P(ConnectionLoss, ServerRestartedUnderTheScreensConnection) {
    if (isSqlite())
        GTEST_SKIP() << "an embedded database has no server";
    for (const char* driver : {"Unable to free statement", "no connection to the server", "server closed",
                               "terminating connection", "database not open"})
        expectMessage(QString::fromUtf8(driver));
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/norix-pg-XXXXXX"));
    QFile::setPermissions(pasta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    // A server of its own in the temporary folder, so it can be stopped and started without
    // touching the fixture's database.
    ServidorPrivado servidor(pasta.path() + QStringLiteral("/pg"));
    ASSERT_TRUE(servidor.inicia());
    auto tela = db::Database::connect(servidor.criaBanco());
    suite::setEmpresa(*tela, 3);
    // The third argument false makes the setting last for the session, not just one transaction,
    // so reading it back after the reconnect shows whether session statements were replayed.
    tela->executeSessionStatement(QStringLiteral("SELECT set_config('norix.teste', 'lembrado', false)"));
    // The fixture's table exists only on the fixture's database, so this private server needs its
    // own.
    tela->executeScript(QStringLiteral("CREATE TABLE NORIX_PCP.CAIXA_TESTE (ID INTEGER PRIMARY KEY)"));
    tela->execute(QStringLiteral("INSERT INTO NORIX_PCP.CAIXA_TESTE (ID) VALUES (1)"));
    const QString sessao = tela->sessionId();
    // A different backend pid after the restart proves a new physical connection, while the
    // session id has to stay the same.
    const QVariant pid = tela->scalar(QStringLiteral("SELECT pg_backend_pid()"));
    // The open query counts 1 row now; it must read again by itself and show 2 after the recovery.
    db::Query aberta(*tela);
    aberta.setSql(QStringLiteral("SELECT COUNT(*) N FROM NORIX_PCP.CAIXA_TESTE"));
    aberta.open();
    ASSERT_EQ(aberta.asInteger(QStringLiteral("N")), 1);
    QSignalSpy perdida(tela->status(), &db::ConnectionStatus::lost);
    QSignalSpy restaurada(tela->status(), &db::ConnectionStatus::restored);

    // The screen's connection runs nothing between stop and restart, so the loss is found only by
    // its next statement.
    ASSERT_TRUE(servidor.para());
    ASSERT_TRUE(servidor.reinicia());
    auto outra = db::Database::connect(tela->settings());
    // A row inserted by another connection, so a reread of the open query can be told from its old
    // result: 1 becomes 2.
    outra->execute(QStringLiteral("INSERT INTO NORIX_PCP.CAIXA_TESTE (ID) VALUES (2)"));

    EXPECT_EQ(tela->scalar(QStringLiteral("SELECT 1")).toInt(), 1) << "the next statement connects again";
    EXPECT_NE(tela->scalar(QStringLiteral("SELECT pg_backend_pid()")), pid);
    EXPECT_EQ(tela->sessionId(), sessao);
    EXPECT_EQ(tela->scalar(QStringLiteral("SELECT NORIX.SESSAO_ATUAL()")).toString(), sessao);
    EXPECT_EQ(suite::getEmpresa(*tela).toInt(), 3);
    EXPECT_EQ(tela->scalar(QStringLiteral("SELECT current_setting('norix.teste')")).toString(),
              QStringLiteral("lembrado"));
    EXPECT_EQ(perdida.size(), 1);
    EXPECT_EQ(restaurada.size(), 1);
    // qWaitFor runs the event loop for up to 5000 ms, so a reread driven by that loop gets its
    // chance to happen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return aberta.asInteger(QStringLiteral("N")) == 2; }, 5000))
        << "the open query is read again";

    // Stopped for good: statements fail as lost, and nothing hangs.
    outra.reset();
    ASSERT_TRUE(servidor.para());
    try {
        tela->scalar(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "a stopped server answered";
    } catch (const db::DatabaseError& erro) {
        EXPECT_TRUE(erro.connectionLost()) << erro.driverText().toStdString();
    }
    EXPECT_TRUE(tela->isLost());
    // The first loss plus this one; no restore is counted while the server stays down.
    EXPECT_EQ(perdida.size(), 2);
    ASSERT_TRUE(servidor.reinicia());
    // Once the server is back, the connection that was marked lost reconnects on this statement
    // and sees rows 1 and 2, both kept across the restarts.
    EXPECT_EQ(tela->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.CAIXA_TESTE")).toInt(), 2);
    tela.reset();
}

// A connection lost while its COMMIT was on the way: asked again once connected, the server
// says whether the transaction was kept.
TEST_P(ConnectionLoss, TheOutcomeOfACommitWithoutAnswerIsAsked) {
    if (isSqlite())
        GTEST_SKIP() << "an embedded database always answers its COMMIT";
    for (const char* driver :
         {"Unable to free statement", "no connection to the server", "server closed", "database not open"})
        expectMessage(QString::fromUtf8(driver));
    // Each case pairs a place to cut the COMMIT with the outcome the server must report and the
    // rows left afterwards.
    struct Caso {
        const char* nome;
        CuttingProxy::Cut corte;
        db::TransactionOutcome resultado;
        int linhas;
    } const casos[] = {
        {"COMMIT reached the server", CuttingProxy::Cut::AfterForwarding, db::TransactionOutcome::Committed,
         1},
        {"COMMIT never reached it", CuttingProxy::Cut::BeforeForwarding, db::TransactionOutcome::Aborted, 0},
    };
    // The connection under test goes through this proxy to the real server, so the proxy can drop
    // the link around the COMMIT.
    CuttingProxy proxy(settings().port);
    db::ConnectionSettings viaProxy = settings();
    viaProxy.port = proxy.port();
    int id = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Cleared over the fixture's direct connection, which never passes through the proxy, so
        // the later count sees only this case's row.
        db().execute(QStringLiteral("DELETE FROM NORIX_PCP.CAIXA_TESTE"));
        auto conexao = db::Database::connect(viaProxy);
        {
            db::WriteTransaction transacao(*conexao);
            conexao->execute(QStringLiteral("INSERT INTO NORIX_PCP.CAIXA_TESTE (ID) VALUES (:id)"),
                             {{QStringLiteral("id"), ++id}});
            // Read before the COMMIT, because it is the only handle for asking about the
            // transaction after the link is gone.
            const QString xid = conexao->currentTransactionId();
            ASSERT_FALSE(xid.isEmpty());
            // AfterForwarding lets the server receive the COMMIT and drops only its answer, so the
            // server reports Committed and 1 row remains. BeforeForwarding drops the COMMIT
            // itself, so it reports Aborted and 0 rows remain.
            proxy.arm(caso.corte, "COMMIT");
            try {
                transacao.commit();
                ADD_FAILURE() << "the COMMIT was answered";
            } catch (const db::DatabaseError& erro) {
                EXPECT_TRUE(erro.connectionLost()) << erro.driverText().toStdString();
            }
            EXPECT_TRUE(proxy.cutDone());
            // Asked on the same connection, which has to reconnect before it can ask.
            EXPECT_EQ(conexao->transactionOutcome(xid), caso.resultado);
        }
        EXPECT_FALSE(conexao->isLost());
        EXPECT_EQ(linhas(db()), caso.linhas);
    }
    // An id that is not a transaction number gives Unknown instead of an error.
    EXPECT_EQ(db().transactionOutcome(QStringLiteral("not a number")), db::TransactionOutcome::Unknown);
}

NORIX_INSTANTIATE_BACKENDS(ConnectionLoss);

}  // namespace
}  // namespace norix::test
