/*
 * Tests the schema installer on both backends. EmptyDatabaseTest gives each test a fresh database
 * with no schema: a temporary SQLite file or a newly created PostgreSQL database, dropped
 * afterwards. That lets upgrades from version one and full installs be checked from nothing.
 * SchemaTest uses the fixture's prepared database, already at the latest version, to check that
 * reapplying changes nothing and that the foreign keys and a unique constraint hold. tableExists
 * probes a table by counting its rows and treats a DatabaseError as absence.
 */
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "TestSupport.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"

#include <QRandomGenerator>

using namespace norix;

namespace {

// A database with nothing in it yet (no schema), dropped at the end of the test.
class EmptyDatabaseTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        // PostgreSQL cases need a server port in NORIX_TEST_PG_PORT; without it they are skipped
        // rather than failed, while SQLite cases run.
        if (GetParam() == db::Backend::PostgreSQL && qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT"))
            GTEST_SKIP() << "no PostgreSQL server";
        suite::installSessionSupport();
        // A random 64-bit number written in base 36 keeps the names of repeated runs apart (35
        // would become "z"). The same name is the SQLite file stem and the PostgreSQL database
        // name.
        const QString name =
            QStringLiteral("empty_") + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (GetParam() == db::Backend::SQLite) {
            settings_.backend = db::Backend::SQLite;
            settings_.database = test::temporaryFolder() + u'/' + name + QStringLiteral(".db");
            settings_.user = QStringLiteral("TESTE");
        } else {
            // The new database is created over a connection to another one, the admin's postgres
            // database; that connection closes when admin goes out of scope.
            auto admin =
                db::Database::connect(test::TestDatabaseFactory::postgresAdmin(QStringLiteral("postgres")));
            admin->executeScript(QStringLiteral("CREATE DATABASE ") + name);
            // The new database's settings replace the admin ones, so db_ and TearDown both refer
            // to it.
            settings_ = test::TestDatabaseFactory::postgresAdmin(name);
        }
        db_ = db::Database::connect(settings_);
    }
    void TearDown() override {
        // The session is closed before the drop, since PostgreSQL refuses to drop a database that
        // still has a connection.
        db_.reset();
        // Empty when SetUp skipped before filling settings_, so nothing is dropped then.
        if (!settings_.database.isEmpty())
            test::TestDatabaseFactory::dropDatabase(settings_);
    }
    // Any DatabaseError from the count reads as absence, not only a missing table.
    bool tableExists(const QString& qualifiedName) {
        try {
            db_->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + qualifiedName);
            return true;
        } catch (const db::DatabaseError&) {
            return false;
        }
    }

    db::ConnectionSettings settings_;
    std::unique_ptr<db::Database> db_;
};

TEST_P(EmptyDatabaseTest, UpgradesAPlantAtVersionOneToTheLatest) {
    // Installs up to version one only, giving an old plant to upgrade from.
    suite::applySchema(*db_, 1);
    ASSERT_EQ(suite::installedSchemaVersion(*db_), 1);
    // On PostgreSQL a failed statement spoils an open transaction; none is open here.
    EXPECT_FALSE(tableExists(QStringLiteral("NORIX_PCP.LINHA_PRODUCAO")));
    // A row written at version one, counted again after the upgrade.
    db_->execute(
        QStringLiteral("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ANA', 1)"));

    // Without a version argument the schema is taken to the latest version from whatever is
    // installed.
    suite::applySchema(*db_);
    EXPECT_EQ(suite::installedSchemaVersion(*db_), suite::latestSchemaVersion());
    EXPECT_TRUE(tableExists(QStringLiteral("NORIX_PCP.LINHA_PRODUCAO")));
    EXPECT_TRUE(tableExists(QStringLiteral("NORIX_PCP.PARAMETRO_BALANCA_ITEM")));
    // Rows of the older version survive the upgrade.
    EXPECT_EQ(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.USUARIO_EMPRESA")).toInt(), 1);
}

TEST_P(EmptyDatabaseTest, EveryScriptSplitsIntoStatementsThatRun) {
    suite::applySchema(*db_);
    // VERSAO_ESQUEMA gets one row per applied script, so after a full install from nothing its
    // count must equal the number of scripts.
    const int versions = db_->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.VERSAO_ESQUEMA")).toInt();
    EXPECT_EQ(versions, int(suite::schemaScripts().size()));
    // At least two versions, so the upgrade test has a step to take from version one.
    EXPECT_GE(suite::latestSchemaVersion(), 2);
}

NORIX_INSTANTIATE_BACKENDS(EmptyDatabaseTest);

class SchemaTest : public test::DatabaseTest {};

TEST_P(SchemaTest, ApplyingAgainChangesNothing) {
    const int before = suite::installedSchemaVersion(db());
    ASSERT_EQ(before, suite::latestSchemaVersion());
    // Rows of VERSAO_ESQUEMA before reapplying; an equal count afterwards means no script was
    // recorded a second time.
    const int applied = db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.VERSAO_ESQUEMA")).toInt();
    // A data row that reapplying must leave in place.
    db().execute(
        QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')"));

    suite::applySchema(db());

    EXPECT_EQ(suite::installedSchemaVersion(db()), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.VERSAO_ESQUEMA")).toInt(), applied);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_FIS.EMPRESA")).toInt(), 1);
}

TEST_P(SchemaTest, ForeignKeysRefuseOrphans) {
    // A line of an unknown company and a scale item of an unknown terminal are refused.
    struct Case {
        const char* statement;
    };
    // Each insert names parent key 99, which no row in this test has, so each one must throw.
    const Case cases[] = {
        {"INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA) VALUES (1, 99)"},
        {"INSERT INTO NORIX_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA) "
         "VALUES (1, 99)"},
        {"INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP, ID_TABELA_PCP) "
         "VALUES (1, 99)"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(db().execute(QString::fromLatin1(c.statement)), db::DatabaseError) << c.statement;
}

TEST_P(SchemaTest, TerminalIsUniquePerCompany) {
    // Two companies for the terminal rows to belong to.
    db().execute(QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (1)"));
    db().execute(QStringLiteral("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (2)"));
    const QString insert = QStringLiteral(
        "INSERT INTO NORIX_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA) "
        "VALUES (:id, 'BALANCA01', :empresa)");
    db().execute(insert, {{"id", 1}, {"empresa", 1}});
    db().execute(insert, {{"id", 2}, {"empresa", 2}});  // the same terminal for another company
    // Uniqueness is on terminal and company together: the same name under company 2 went through,
    // a second use under company 1 throws.
    EXPECT_THROW(db().execute(insert, {{"id", 3}, {"empresa", 1}}), db::DatabaseError);
}

NORIX_INSTANTIATE_BACKENDS(SchemaTest);

}  // namespace
