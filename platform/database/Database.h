#pragma once

#include "DatabaseError.h"
#include "SqlText.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace norix::db {

struct ConnectionSettings {
    Backend backend = Backend::SQLite;
    QString database;  // SQLite: the file; PostgreSQL: the database name
    QString host;      // PostgreSQL: host name, address or socket folder
    int port = 5432;
    QString user;      // the session's user
    QString password;  // PostgreSQL only; kept for the worker connections of this session

    // "sqlite:/path/plant.db", a plain path, or "postgresql://user@host:port/dbname".
    static ConnectionSettings fromLocation(const QString& location);
    QString describe() const;  // for messages: never includes the password
};

// One open connection to the plant database with its session: user, company, the name=value
// parameter list, and a session id that keeps session-private rows apart.
class Database {
public:
    using SqlFunction = std::function<QVariant(const QVariantList&)>;
    // Runs on every new connection (after it is open); `inherited` holds the session values of the
    // connection whose session a worker connection continues, or is null.
    using ConnectionInitializer = std::function<void(Database& fresh, const QVariantMap* inherited)>;

    // What a worker connection needs to continue a session: taken on the owner's thread, used on
    // the worker's.
    struct WorkerSession {
        ConnectionSettings settings;
        QStringList params;
        QVariantMap session;
        qint64 clockOffsetSeconds = 0;
    };

    static std::unique_ptr<Database> connect(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A new connection to the same database with the same session (user, company) for a worker
    // thread: take `workerSession()` on this connection's thread, then `connectWorker` on the
    // worker's; the new connection belongs to the worker thread and must be destroyed on it.
    WorkerSession workerSession() const;
    static std::unique_ptr<Database> connectWorker(const WorkerSession& session);

    Backend backend() const { return settings_.backend; }
    bool isSqlite() const { return settings_.backend == Backend::SQLite; }
    const ConnectionSettings& settings() const { return settings_; }
    QSqlDatabase connection() const;
    QString connectionName() const { return connectionName_; }

    // The parameter list (name=value lines) that the module keeps beside the connection.
    QStringList& params() { return params_; }
    const QStringList& params() const { return params_; }
    QString param(const QString& name) const;

    // Values private to this connection's session (company, session id...).
    QVariant sessionValue(const QString& key) const { return session_.value(key.toUpper()); }
    void setSessionValue(const QString& key, const QVariant& value) { session_.insert(key.toUpper(), value); }
    QString sessionId() const { return sessionValue(QStringLiteral("SESSAO")).toString(); }

    QString currentUser() const;  // upper case, as the suite writes user names
    QDateTime serverTime() const;
    qint64 nextSequenceValue(const QString& qualifiedName);

    // Runs one statement without a result (`:name` parameters from `params`).
    void execute(const QString& sql, const QVariantMap& params = {}) const;
    // Runs one statement with `:name` parameters whose values `valueOf` gives (by upper-case
    // name), converted for the backend; a failure raises DatabaseError with the driver's text.
    QSqlQuery run(const QString& sql, const std::function<QVariant(const QString& name)>& valueOf) const;

    // Runs a script statement as written (no parameters; schema mapping on SQLite).
    void executeScript(const QString& sql) const;
    // The first column of the first row, or a null variant.
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) const;

    // A transaction that will write: BEGIN IMMEDIATE on SQLite so that concurrent writers wait.
    void beginWrite();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }

    // An SQL function of this connection (SQLite only; PostgreSQL functions come from the schema).
    void registerSqliteFunction(const QString& name, int argumentCount, SqlFunction function);

    static void addConnectionInitializer(ConnectionInitializer initializer);

    // Tests move the server clock of SQLite (PostgreSQL follows the session's time zone).
    void setServerClockOffsetSeconds(qint64 seconds) { clockOffsetSeconds_ = seconds; }

private:
    explicit Database(ConnectionSettings settings);
    void open(const QVariantMap* inherited);

    ConnectionSettings settings_;
    QString connectionName_;
    QStringList params_;
    QVariantMap session_;
    bool inTransaction_ = false;
    qint64 clockOffsetSeconds_ = 0;
};

// Scoped write transaction: rolls back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Database& db) : db_(db) { db_.beginWrite(); }
    ~WriteTransaction() {
        if (open_) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.commit();
        open_ = false;
    }

private:
    Database& db_;
    bool open_ = true;
};

// Named connections ("Data_Base"): the queries of the module find their connection by alias.
namespace aliases {
void attach(const QString& alias, Database* database);
void detach(const QString& alias);
Database* find(const QString& alias);  // case-insensitive; null when not attached
Database& get(const QString& alias);   // throws DatabaseError when not attached
}  // namespace aliases

}  // namespace norix::db
