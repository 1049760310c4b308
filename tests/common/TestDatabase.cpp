/*
 * Builds a fresh database for each database test and keeps the per-test state that the test main
 * relies on. SQLite tests get a new file in the running test's own folder, with the schema applied
 * directly. PostgreSQL tests get a new database cloned from a template named after the schema
 * fingerprint; the first process that needs the template builds it, under an advisory lock.
 * DatabaseTest ties these together: SetUp creates the database, connects and attaches the
 * connection, and TearDown undoes those steps in reverse order, then drops the database.
 */
#include "TestDatabase.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>
#include <memory>

#ifdef NORIX_HAVE_SUITE
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"
#endif

namespace norix::test {

namespace {
// Function-local static list shared by expectMessage, clearExpectedMessages and isExpectedMessage.
// DatabaseTest::SetUp empties it before each test.
QStringList& expectedMessages() {
    static QStringList list;
    return list;
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// Appends a random 64-bit number written in base 36, which uses only digits and lowercase letters.
// The result can therefore go unquoted into CREATE DATABASE and be used as a file name.
QString randomName(const QString& prefix) {
    return prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
}

void installSuite() {
#ifdef NORIX_HAVE_SUITE
    suite::installSessionSupport();
#endif
}

void applySchema(db::Database& database) {
#ifdef NORIX_HAVE_SUITE
    suite::applySchema(database);
#else
    (void)database;
#endif
}

// Without the suite the fingerprint is "none", so every run shares the template name
// norix_tpl_none.
QString schemaFingerprint() {
#ifdef NORIX_HAVE_SUITE
    return suite::schemaFingerprint();
#else
    return QStringLiteral("none");
#endif
}

// A template database per schema text, created once for the whole run under an advisory lock.
QString postgresTemplate() {
    // Only the first 16 characters of the fingerprint go into the name. A changed schema therefore
    // gets a new template, and old templates are left in place.
    const QString name = QStringLiteral("norix_tpl_") + schemaFingerprint().left(16);
    auto admin = db::Database::connect(TestDatabaseFactory::postgresAdmin(QStringLiteral("postgres")));
    // The existence check and the build both happen while the lock is held. Without it, two test
    // processes could both see no template and both try to build it.
    admin->execute(QStringLiteral("SELECT pg_advisory_lock(4711)"));
    const bool exists =
        admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :n"), {{"n", name}})
            .toInt() > 0;
    if (!exists) {
        // The template is built under a "_b" name and renamed only when the schema is complete. A
        // template name therefore never refers to a half-built database. A leftover "_b" database
        // from an interrupted build is dropped first.
        const QString building = name + QStringLiteral("_b");
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") + building);
        admin->executeScript(QStringLiteral("CREATE DATABASE ") + building);
        {
            // This connection is scoped to the block, so it is closed before the database is
            // renamed.
            auto fresh = db::Database::connect(TestDatabaseFactory::postgresAdmin(building));
            applySchema(*fresh);
        }
        admin->executeScript(QStringLiteral("ALTER DATABASE ") + building + QStringLiteral(" RENAME TO ") +
                             name);
    }
    admin->execute(QStringLiteral("SELECT pg_advisory_unlock(4711)"));
    return name;
}
}  // namespace

void expectMessage(const QString& fragment) {
    expectedMessages().append(fragment);
}
void clearExpectedMessages() {
    expectedMessages().clear();
}
bool isExpectedMessage(const QString& message) {
    for (const QString& fragment : expectedMessages())
        if (message.contains(fragment))
            return true;
    return false;
}

QString temporaryFolder() {
    // One per test (the backends' runs of a test in one process do not see each other's files);
    // all are kept until the process ends.
    static QMutex mutex;
    // Each entry is keyed by the running test's TestInfo and owns a QTemporaryDir. The folders are
    // removed when the map is destroyed at process exit.
    static std::map<const ::testing::TestInfo*, std::unique_ptr<QTemporaryDir>> folders;
    const QMutexLocker lock(&mutex);
    // On the first call in a test, operator[] adds an empty entry, which the next line fills.
    auto& dir = folders[::testing::UnitTest::GetInstance()->current_test_info()];
    if (!dir)
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/norix-test-XXXXXX"));
    return dir->path();
}

std::vector<db::Backend> availableBackends() {
    std::vector<db::Backend> backends{db::Backend::SQLite};
    if (!env("NORIX_TEST_PG_PORT").isEmpty())
        backends.push_back(db::Backend::PostgreSQL);
    return backends;
}

// The result becomes the parameter suffix of each test name, for example ".../SQLite".
std::string backendName(const ::testing::TestParamInfo<db::Backend>& info) {
    return info.param == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// Connects as the administrator over the server's local socket (the host field holds the socket
// path from the environment), without a password.
db::ConnectionSettings TestDatabaseFactory::postgresAdmin(const QString& database) {
    db::ConnectionSettings settings;
    settings.backend = db::Backend::PostgreSQL;
    settings.host = env("NORIX_TEST_PG_SOCKET");
    settings.port = env("NORIX_TEST_PG_PORT").toInt();
    settings.user = env("NORIX_TEST_PG_USER");
    settings.database = database;
    return settings;
}

db::ConnectionSettings TestDatabaseFactory::postgresTcp(const QString& database, const QString& user,
                                                        const QString& password) {
    // Keeps the port and database from postgresAdmin and replaces the host, user and password.
    db::ConnectionSettings settings = postgresAdmin(database);
    settings.host = QStringLiteral("127.0.0.1");
    settings.user = user;
    settings.password = password;
    return settings;
}

db::ConnectionSettings TestDatabaseFactory::createDatabase(db::Backend backend) {
    // Runs before both branches, so both backends are set up the same way.
    installSuite();
    if (backend == db::Backend::SQLite) {
        db::ConnectionSettings settings;
        settings.backend = db::Backend::SQLite;
        settings.database =
            temporaryFolder() + u'/' + randomName(QStringLiteral("plant-")) + QStringLiteral(".db");
        settings.user = QStringLiteral("TESTE");
        // This connection exists only to apply the schema and closes when the function returns.
        // Callers receive only the settings and open their own connection.
        auto database = db::Database::connect(settings);
        applySchema(*database);
        return settings;
    }
    const QString templateName = postgresTemplate();
    const QString name = randomName(QStringLiteral("t_"));
    auto admin = db::Database::connect(postgresAdmin(QStringLiteral("postgres")));
    // Cloning from the template copies the schema, which is much quicker than applying it again
    // for each test.
    admin->executeScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, templateName));
    // Tests connect as the test user over TCP, not as the administrator.
    return postgresTcp(name, env("NORIX_TEST_PG_USER"), env("NORIX_TEST_PG_PASSWORD"));
}

void TestDatabaseFactory::dropDatabase(const db::ConnectionSettings& settings) {
    if (settings.backend == db::Backend::SQLite) {
        QFile::remove(settings.database);
        // Also removes the "-wal" and "-shm" side files that SQLite keeps next to the database
        // file.
        QFile::remove(settings.database + QStringLiteral("-wal"));
        QFile::remove(settings.database + QStringLiteral("-shm"));
        return;
    }
    auto admin = db::Database::connect(postgresAdmin(QStringLiteral("postgres")));
    // WITH (FORCE) ends any sessions still open, such as those from connectAgain, which would
    // otherwise block the drop.
    admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(settings.database));
}

void DatabaseTest::SetUp() {
    clearExpectedMessages();
    // GTEST_SKIP returns from SetUp before settings_ is filled. The empty database name then makes
    // TearDown skip the drop.
    if (GetParam() == db::Backend::PostgreSQL && env("NORIX_TEST_PG_PORT").isEmpty())
        GTEST_SKIP() << "no PostgreSQL server";
    settings_ = TestDatabaseFactory::createDatabase(GetParam());
    db_ = db::Database::connect(settings_);
    // TearDown detaches this alias before the connection it points to is destroyed.
    db::aliases::attach(db::kDataBase, db_.get());
}

void DatabaseTest::TearDown() {
    db::aliases::detach(db::kDataBase);
    // Closes this test's own session before the database is dropped.
    db_.reset();
    if (!settings_.database.isEmpty())
        TestDatabaseFactory::dropDatabase(settings_);
}

// Each call opens a new, separate session on the same database.
std::unique_ptr<db::Database> DatabaseTest::connectAgain() const {
    return db::Database::connect(settings_);
}

}  // namespace norix::test
