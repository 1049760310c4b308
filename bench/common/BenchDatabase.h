#pragma once

#include "database/Database.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace norix::bench {

// A fresh database of a benchmark: on SQLite a file in a temporary folder, on PostgreSQL a database
// of its own on the private server that scripts/bench starts (socket, port and user in
// NORIX_TEST_PG_*), dropped again when this goes. Declare it before the connections that use it,
// so that they close first.
class BenchDatabase {
public:
    BenchDatabase(db::Backend backend, const QString& name) {
        if (backend == db::Backend::SQLite) {
            settings.database = QDir(folder_.path()).filePath(name + QStringLiteral(".db"));
            settings.user = QStringLiteral("BENCH");
            return;
        }
        settings.backend = db::Backend::PostgreSQL;
        settings.host = qEnvironmentVariable("NORIX_TEST_PG_SOCKET");
        settings.port = qEnvironmentVariableIntValue("NORIX_TEST_PG_PORT");
        settings.user = qEnvironmentVariable("NORIX_TEST_PG_USER");
        admin_ = settings;
        admin_.database = QStringLiteral("postgres");
        auto server = db::Database::connect(admin_);
        server->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        server->executeScript(QStringLiteral("CREATE DATABASE ") + name);
        settings.database = name;
    }
    ~BenchDatabase() {
        if (settings.backend == db::Backend::PostgreSQL)
            db::Database::connect(admin_)->executeScript(QStringLiteral("DROP DATABASE IF EXISTS ") +
                                                         settings.database);
    }
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    db::ConnectionSettings settings;

private:
    QTemporaryDir folder_;
    db::ConnectionSettings admin_;
};

}  // namespace norix::bench
