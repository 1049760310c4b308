#pragma once

#include <gtest/gtest.h>

#include "database/Database.h"

#include <memory>
#include <vector>

namespace norix::test {

// The backends a database test runs on: SQLite always, PostgreSQL when the test script has
// started a server (NORIX_TEST_PG_PORT is set).
std::vector<db::Backend> availableBackends();
std::string backendName(const ::testing::TestParamInfo<db::Backend>& info);

// A fresh plant database for one test: a new SQLite file, or a new PostgreSQL database cloned
// from a template that carries the current schema.
class TestDatabaseFactory {
public:
    static db::ConnectionSettings createDatabase(db::Backend backend);
    static void dropDatabase(const db::ConnectionSettings& settings);
    // The settings of the PostgreSQL server's administrator, on its socket, for a database name.
    static db::ConnectionSettings postgresAdmin(const QString& database);
    // The loopback TCP address where the server checks passwords.
    static db::ConnectionSettings postgresTcp(const QString& database, const QString& user,
                                              const QString& password);
};

// Fixture: `db()` is an open connection to a fresh database with the schema applied.
class DatabaseTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Database& db() { return *db_; }
    const db::ConnectionSettings& settings() const { return settings_; }
    bool isSqlite() const { return GetParam() == db::Backend::SQLite; }
    // Another connection to the same database (another session, as a second terminal).
    std::unique_ptr<db::Database> connectAgain() const;

private:
    db::ConnectionSettings settings_;
    std::unique_ptr<db::Database> db_;
};

}  // namespace norix::test

#define NORIX_INSTANTIATE_BACKENDS(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(::norix::test::availableBackends()), \
                             ::norix::test::backendName)
