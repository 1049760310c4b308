#pragma once

#include "DatabaseError.h"
#include "SqlText.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

struct sqlite3;

namespace norix::db {

// The alias of the module's shared connection.
inline const QString kDataBase = QStringLiteral("Data_Base");

struct ConnectionSettings {
    Backend backend = Backend::SQLite;
    QString database;  // SQLite: the file; PostgreSQL: the database name
    QString host;      // PostgreSQL: host name, address or socket folder
    int port = 5432;
    QString user;      // the session's user
    QString password;  // PostgreSQL only; kept for the worker connections of this session
    // PostgreSQL: how long one statement may run (a lock never released, a stuck server), and how
    // soon a silent peer counts as gone (TCP keepalive, and unacknowledged data).
    int statementTimeoutMs = 60000;
    int keepaliveIdleSeconds = 10;
    int tcpUserTimeoutMs = 20000;

    // "sqlite:/path/plant.db", a plain path, or "postgresql://user@host:port/dbname".
    static ConnectionSettings fromLocation(const QString& location);
    QString describe() const;  // for messages: never includes the password
};

class Query;

// Stops what a connection is doing from another thread: a station closing while its worker's
// statement waits for a stuck server or a lock. PostgreSQL's socket is shut down (the statement
// fails at once, whatever the server does), an embedded database is interrupted; from then on the
// connection fails every statement at once and never connects again. Only a ROLLBACK still runs.
class Interruption {
public:
    void interrupt();
    bool interrupted() const;

private:
    friend class Database;
    // Set by the connection's own thread whenever it opens or closes its handle, so that an
    // interruption never reaches a socket number the process has given to something else.
    void attach(int socket, sqlite3* handle);
    void detach() { attach(-1, nullptr); }

    static constexpr int kSqliteBusyTimeoutMs = 30000;
    static int sqliteBusyWait(void* self, int attempt);

    mutable std::mutex mutex_;
    std::chrono::steady_clock::time_point busySince_;  // the connection's own thread only
    int socket_ = -1;
    sqlite3* sqlite_ = nullptr;
    bool interrupted_ = false;
};

// What a connection tells its screen: lost (the server went away; statements fail until it is
// back) and restored (connected again with the same session, the open queries read again).
// Lives on the connection's thread.
class ConnectionStatus : public QObject {
    Q_OBJECT
signals:
    void lost(const QString& reason);
    void restored();
};

// What became of a transaction whose COMMIT got no answer.
enum class TransactionOutcome { Committed, Aborted, Unknown };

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

    // The thread that opened this connection: the only one that may run statements on it.
    QThread* ownerThread() const { return owner_; }

    Backend backend() const { return settings_.backend; }
    bool isSqlite() const { return settings_.backend == Backend::SQLite; }
    const ConnectionSettings& settings() const { return settings_; }
    // Qt's connection; raises DatabaseError when the calling thread does not own it.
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
    // The next value of a sequence. On SQLite the counter is a table row: drawn inside a
    // transaction it goes back with a rollback, so a number that must never be reused is drawn
    // outside any transaction (each draw then commits by itself, as PostgreSQL's sequences do).
    qint64 nextSequenceValue(const QString& qualifiedName);

    // Runs one statement without a result (`:name` parameters from `params`).
    void execute(const QString& sql, const QVariantMap& params = {}) const;
    // Runs one statement with `:name` parameters whose values `valueOf` gives (by upper-case
    // name), converted for the backend; a failure raises DatabaseError with the driver's text.
    // The statement is prepared once and kept in this connection's cache; call `finish()` on the
    // result once read (a statement still being read is never reused: a fresh one is prepared).
    QSqlQuery run(const QString& sql, const std::function<QVariant(const QString& name)>& valueOf) const;

    // Statements this connection ran and prepared (each prepare is a round trip on PostgreSQL,
    // and so is releasing a prepared statement).
    struct StatementCounts {
        quint64 run = 0;
        quint64 prepared = 0;
    };
    StatementCounts statementCounts() const { return counts_; }
    // How many prepared statements the cache keeps (least recently used leave first); 0 prepares
    // every statement afresh and releases it after use.
    void setStatementCacheCapacity(int capacity);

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

    // PostgreSQL: the id of the open transaction (pg_current_xact_id(), as text), to ask about
    // the transaction later when its COMMIT gets no answer; empty on SQLite.
    QString currentTransactionId();
    // What became of transaction `xid`, asked after connecting again when the connection is lost
    // (pg_xact_status(), asked again while the transaction is still in progress); Unknown when
    // the server cannot be reached or no longer knows it.
    TransactionOutcome transactionOutcome(const QString& xid);

    // Connection loss (PostgreSQL): a statement that finds the server gone fails with
    // `connectionLost()`, and the next statement outside a transaction first connects again with
    // the same session (SESSAO, company, the session statements below); a server that went away
    // while the connection was idle is noticed before the statement is sent.
    bool isLost() const { return lost_; }
    // Connects again now; false (and still lost) when the server does not answer.
    bool reconnect();
    // Notices a server that went away while the connection was idle (without a round trip) and,
    // when lost, connects again; true when connected afterwards. Inside a transaction it only
    // tells whether the connection is known to be lost.
    bool checkConnection();
    // The handle another thread uses to stop this connection (see Interruption).
    std::shared_ptr<Interruption> interruption() const { return interruption_; }
    ConnectionStatus* status() const { return status_.get(); }
    // A statement that sets up the session (a role, date formats): run now and again after every
    // reconnection.
    void executeSessionStatement(const QString& sql);
    // The open queries of this connection: read again after a reconnection.
    void trackOpenQuery(Query* query);
    void forgetQuery(Query* query);

    // Tests move the server clock of SQLite (PostgreSQL follows the session's time zone).
    void setServerClockOffsetSeconds(qint64 seconds) { clockOffsetSeconds_ = seconds; }

private:
    struct CachedStatement {
        QString sql;
        QSqlQuery query;
    };

    explicit Database(ConnectionSettings settings);
    void open(const QVariantMap* inherited);
    void setUpSession(const QVariantMap* inherited);
    void ensureOpen() const;
    bool peerGone() const;
    void markLost(const QString& reason) const;
    void reopenQueries();
    const PreparedText& preparedText(const QString& sql) const;
    QSqlQuery statement(const QString& mappedSql, bool* reused) const;
    void forgetStatement(const QString& mappedSql) const;
    [[noreturn]] void fail(const QSqlError& error, const QString& statement) const;
    bool backendInTransaction() const;

    ConnectionSettings settings_;
    QString connectionName_;
    QThread* owner_ = nullptr;
    QStringList params_;
    QVariantMap session_;
    mutable bool inTransaction_ = false;
    qint64 clockOffsetSeconds_ = 0;
    int cacheCapacity_ = 64;
    mutable std::list<CachedStatement> statements_;  // most recently used first
    mutable QHash<QString, PreparedText> texts_;     // statement as written -> mapped text
    mutable StatementCounts counts_;
    mutable bool lost_ = false;
    bool settingUp_ = false;  // a reconnection is setting its session up
    std::unique_ptr<ConnectionStatus> status_;
    QStringList sessionStatements_;
    std::vector<QPointer<Query>> openQueries_;
    std::shared_ptr<Interruption> interruption_ = std::make_shared<Interruption>();
    void attachInterruption();
    void refuseIfInterrupted(const QString& sql) const;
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

// Named connections ("Data_Base"): the queries of the module find their connection by alias. An
// alias is attached per thread (the connection's own): the same name resolves to the calling
// thread's own connection, so a worker never reaches the screen thread's.
namespace aliases {
void attach(const QString& alias, Database* database);
void detach(const QString& alias);     // the calling thread's
Database* find(const QString& alias);  // case-insensitive; null when not attached on this thread
Database& get(const QString& alias);   // throws DatabaseError when not attached on this thread
}  // namespace aliases

// The long-lived connection of a worker thread: opened once, on the worker, with the session
// (user, company) of the connection it was taken from, attached as "Data_Base" for that thread
// and kept until the worker destroys it. Create and destroy it on the worker thread.
class WorkerConnection {
public:
    explicit WorkerConnection(const Database::WorkerSession& session);
    ~WorkerConnection();
    WorkerConnection(const WorkerConnection&) = delete;
    WorkerConnection& operator=(const WorkerConnection&) = delete;

    Database& database() { return *database_; }

private:
    std::unique_ptr<Database> database_;
};

}  // namespace norix::db
