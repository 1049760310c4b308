#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <thread>

namespace norix::test {
namespace {

using ConnectionThreads = DatabaseTest;

// Runs `work` on a thread of its own and returns the text of the DatabaseError it raised, or an
// empty text when it raised none.
template <typename Work>
QString errorOnWorker(Work work) {
    QString error;
    std::thread worker([&] {
        try {
            work();
        } catch (const db::DatabaseError& e) {
            error = e.driverText();
        }
    });
    worker.join();
    return error;
}

TEST_P(ConnectionThreads, AWorkerThatTriesTheScreensConnectionIsStopped) {
    db::Database& screen = db();
    EXPECT_TRUE(errorOnWorker([&] {
                    screen.scalar(QStringLiteral("SELECT 1 FROM DUAL"));
                }).contains(QStringLiteral("belongs to another thread")));
    EXPECT_TRUE(errorOnWorker([&] {
                    db::Query q(screen);
                    q.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
                    q.open();
                }).contains(QStringLiteral("belongs to another thread")));
    // "Data_Base" on a worker is the worker's own connection: without one it is not the screen's.
    EXPECT_TRUE(errorOnWorker([] {
                    db::Query q;
                    q.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
                    q.open();
                }).contains(QStringLiteral("not attached on this thread")));
    EXPECT_EQ(screen.scalar(QStringLiteral("SELECT 1 FROM DUAL")).toInt(), 1);
}

TEST_P(ConnectionThreads, AWorkerConnectionContinuesTheSessionOnItsOwnThread) {
    suite::setEmpresa(db(), 3);
    const db::Database::WorkerSession handOver = db().workerSession();
    QString user;
    int company = 0;
    bool ownAlias = false;
    const QString error = errorOnWorker([&] {
        db::WorkerConnection connection(handOver);
        ownAlias = db::aliases::find(db::kDataBase) == &connection.database();
        db::Query q;  // "Data_Base", resolved on this thread
        q.setSql(QStringLiteral("SELECT NORIX.PKG_NORIX_GET_EMPRESA() EMPRESA FROM DUAL"));
        q.open();
        company = int(q.asInteger(QStringLiteral("EMPRESA")));
        user = connection.database().currentUser();
    });
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(ownAlias);
    EXPECT_EQ(company, 3);
    EXPECT_EQ(user, db().currentUser());
    EXPECT_EQ(db::aliases::find(db::kDataBase), &db());  // the screen's alias is untouched
}

// A plug-in loaded at run time opens a worker connection while this side's is open and in use:
// both stay in Qt's one registry, and this side's keeps working.
TEST_P(ConnectionThreads, APluginsWorkerConnectionLeavesTheHostsConnectionAlone) {
    suite::setEmpresa(db(), 2);
    QLibrary plugin(QStringLiteral(NORIX_WORKER_PLUGIN));
    ASSERT_TRUE(plugin.load()) << plugin.errorString().toStdString();
    using WorkerCompany = int (*)(void*);
    auto workerCompany = reinterpret_cast<WorkerCompany>(plugin.resolve("norixWorkerCompany"));
    ASSERT_NE(workerCompany, nullptr);

    db::Query inUse(db());
    inUse.setSql(QStringLiteral("SELECT NORIX.PKG_NORIX_GET_EMPRESA() EMPRESA FROM DUAL"));
    inUse.open();
    EXPECT_EQ(workerCompany(&db()), 2);
    EXPECT_EQ(workerCompany(&db()), 2);
    EXPECT_TRUE(QSqlDatabase::contains(db().connectionName()));
    inUse.open();
    EXPECT_EQ(inUse.asInteger(QStringLiteral("EMPRESA")), 2);
}

NORIX_INSTANTIATE_BACKENDS(ConnectionThreads);

}  // namespace
}  // namespace norix::test
