#include "Database.h"

#include "Query.h"
#include "ValueMapping.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <map>

namespace norix::db {

namespace {

QMutex& registryMutex() {
    static QMutex mutex;
    return mutex;
}

std::vector<Database::ConnectionInitializer>& initializers() {
    static std::vector<Database::ConnectionInitializer> list;
    return list;
}

// Unique in the process whoever asks: Qt's registry of connections is one per process, and a
// name taken twice removes the older connection.
QString newConnectionName() {
    return QStringLiteral("norix-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Whether an error means the server is gone: PostgreSQL's connection exceptions (class 08) and
// the server's shutdown or termination of the session (57P01..57P03).
bool isConnectionLost(const QString& code, const QString& text) {
    return code.startsWith(QStringLiteral("08")) || code == QStringLiteral("57P01") ||
           code == QStringLiteral("57P02") || code == QStringLiteral("57P03") ||
           (code.isEmpty() && (text.contains(QStringLiteral("server closed the connection")) ||
                               text.contains(QStringLiteral("no connection to the server"))));
}

PGconn* postgresHandle(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

sqlite3* sqliteHandle(const QSqlDatabase& connection) {
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool isDateValue(const QVariant& value) {
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

QSqlQuery runWithMap(const Database& db, const QString& sql, const QVariantMap& params) {
    QVariantMap upper;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    return db.run(sql, [&upper](const QString& name) { return upper.value(name); });
}

struct SqliteFunctionBox {
    Database::SqlFunction function;
};

QVariant fromSqliteValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return QVariant::fromValue<qlonglong>(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return sqlite3_value_double(value);
        case SQLITE_NULL:
            return QVariant();
        default:
            return fromDriverValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                                     sqlite3_value_bytes(value)),
                                   Backend::SQLite);
    }
}

void sqliteResult(sqlite3_context* context, const QVariant& value) {
    const QVariant stored = toDriverValue(value, Backend::SQLite);
    if (stored.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            sqlite3_result_int64(context, stored.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_result_double(context, stored.toDouble());
            return;
        default: {
            const QByteArray text = stored.toString().toUtf8();
            sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

void callSqliteFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* box = static_cast<SqliteFunctionBox*>(sqlite3_user_data(context));
    QVariantList args;
    for (int i = 0; i < argc; ++i)
        args.append(fromSqliteValue(argv[i]));
    try {
        sqliteResult(context, box->function(args));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

}  // namespace

ConnectionSettings ConnectionSettings::fromLocation(const QString& location) {
    ConnectionSettings settings;
    if (location.startsWith(QStringLiteral("postgresql://")) ||
        location.startsWith(QStringLiteral("postgres://"))) {
        const QUrl url(location);
        settings.backend = Backend::PostgreSQL;
        settings.host = url.host().isEmpty() ? QStringLiteral("127.0.0.1") : url.host();
        settings.port = url.port(5432);
        settings.user = url.userName();
        settings.database = url.path().mid(1);
        return settings;
    }
    settings.backend = Backend::SQLite;
    settings.database = location.startsWith(QStringLiteral("sqlite:")) ? location.mid(7) : location;
    return settings;
}

QString ConnectionSettings::describe() const {
    if (backend == Backend::SQLite)
        return QStringLiteral("SQLite %1").arg(database);
    return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

Database::Database(ConnectionSettings settings)
    : settings_(std::move(settings)),
      connectionName_(newConnectionName()),
      owner_(QThread::currentThread()),
      status_(std::make_unique<ConnectionStatus>()) {}

std::unique_ptr<Database> Database::connect(const ConnectionSettings& settings) {
    std::unique_ptr<Database> db(new Database(settings));
    db->open(nullptr);
    return db;
}

Database::WorkerSession Database::workerSession() const {
    return WorkerSession{settings_, params_, session_, clockOffsetSeconds_};
}

std::unique_ptr<Database> Database::connectWorker(const WorkerSession& session) {
    std::unique_ptr<Database> db(new Database(session.settings));
    db->params_ = session.params;
    db->clockOffsetSeconds_ = session.clockOffsetSeconds;
    db->open(&session.session);
    return db;
}

void Database::open(const QVariantMap* inherited) {
    const bool sqlite = settings_.backend == Backend::SQLite;
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                connectionName_);
    db.setDatabaseName(settings_.database);
    if (!sqlite) {
        db.setHostName(settings_.host);
        db.setPort(settings_.port);
        db.setUserName(settings_.user);
        db.setPassword(settings_.password);
        // A peer that stops answering (a cable pulled, a partition) is given up within seconds
        // instead of the system's two hours of keepalive.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=10;application_name=norix-station;keepalives=1;"
                           "keepalives_idle=%1;keepalives_interval=%2;keepalives_count=3;tcp_user_timeout=%3")
                .arg(std::max(1, settings_.keepaliveIdleSeconds))
                .arg(std::max(1, settings_.keepaliveIdleSeconds / 3))
                .arg(std::max(0, settings_.tcpUserTimeoutMs)));
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                            QStringLiteral("connect %1").arg(settings_.describe()), error.nativeErrorCode());
    }
    attachInterruption();
    setSessionValue(QStringLiteral("SESSAO"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (sqlite)
        registerSqliteFunction(QStringLiteral("NORIX_SESSAO_ATUAL"), 0,
                               [this](const QVariantList&) { return QVariant(sessionId()); });
    setUpSession(inherited);
}

// What every connection of a session sets up, at its opening and again after a reconnection.
void Database::setUpSession(const QVariantMap* inherited) {
    if (isSqlite()) {
        // Error codes tell apart the kinds of failure (SQLITE_CONSTRAINT_UNIQUE, SQLITE_BUSY_SNAPSHOT...).
        if (sqlite3* handle = sqliteHandle(connection()))
            sqlite3_extended_result_codes(handle, 1);
        scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        // In WAL mode NORMAL may lose the last commits at a power loss: a box whose label printed
        // must stay registered.
        executeScript(QStringLiteral("PRAGMA synchronous=FULL"));
        executeScript(QStringLiteral("PRAGMA foreign_keys=ON"));
    } else {
        // One round trip: the session id, commits that wait for the disk, the statement deadline,
        // and the login user (a role the session sets afterwards does not change it).
        const QString timeout = QString::number(std::max(0, settings_.statementTimeoutMs));
        QSqlQuery q = run(QStringLiteral("SELECT set_config('norix.sessao', :sessao, false), "
                                         "set_config('synchronous_commit', 'on', false), "
                                         "set_config('statement_timeout', :timeout, false), "
                                         "CAST(session_user AS VARCHAR(128))"),
                          [&](const QString& name) {
                              return name == u"SESSAO" ? QVariant(sessionId()) : QVariant(timeout);
                          });
        if (q.next())
            setSessionValue(QStringLiteral("USUARIO"), q.value(3).toString().toUpper());
        q.finish();
    }
    std::vector<ConnectionInitializer> hooks;
    {
        QMutexLocker lock(&registryMutex());
        hooks = initializers();
    }
    for (const ConnectionInitializer& hook : hooks)
        hook(*this, inherited);
}

Database::~Database() {
    for (const QPointer<Query>& query : openQueries_)
        if (query)
            query->forgetDatabase(this);
    statements_.clear();  // releases the prepared statements while the connection is open
    interruption_->detach();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::connection() const {
    // In every build: a statement from a thread that does not own the connection would share it
    // silently (Qt's connections are not thread-safe).
    if (QThread::currentThread() != owner_)
        throw DatabaseError(QStringLiteral("connection %1 (%2) belongs to another thread")
                                .arg(connectionName_, settings_.describe()),
                            QString());
    return QSqlDatabase::database(connectionName_, false);
}

QString Database::param(const QString& name) const {
    for (const QString& line : params_) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// The user who logged in: a role the session sets afterwards (NORIX_USER) does not change it.
QString Database::currentUser() const {
    if (isSqlite())
        return settings_.user.toUpper();
    return sessionValue(QStringLiteral("USUARIO")).toString();
}

QDateTime Database::serverTime() const {
    if (isSqlite())
        return QDateTime::currentDateTime().addSecs(clockOffsetSeconds_);
    // Read as text: the wall-clock time of the session's zone, taken as the station's local time
    // (the driver would read a timestamp without zone as UTC and move it to the process's zone).
    const QString text = scalar(QStringLiteral("SELECT CAST(LOCALTIMESTAMP(0) AS VARCHAR(19))")).toString();
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 Database::nextSequenceValue(const QString& qualifiedName) {
    const QString name = qualifiedName.trimmed();
    if (!isPlainIdentifier(name))
        throw DatabaseError(QStringLiteral("invalid sequence name"), name);
    if (isSqlite()) {
        const QVariant value = scalar(
            QStringLiteral("UPDATE NORIX_SEQUENCIA SET VALOR = VALOR + 1 WHERE NOME = :nome RETURNING VALOR"),
            {{QStringLiteral("nome"), name.toUpper()}});
        if (value.isNull())
            throw DatabaseError(QStringLiteral("no such sequence: %1").arg(name), name);
        return value.toLongLong();
    }
    return scalar(QStringLiteral("SELECT nextval(:nome)"), {{QStringLiteral("nome"), name.toLower()}})
        .toLongLong();
}

void Database::execute(const QString& sql, const QVariantMap& params) const {
    runWithMap(*this, sql, params).finish();
}

QSqlQuery Database::run(const QString& sql,
                        const std::function<QVariant(const QString& name)>& valueOf) const {
    connection();  // the owner's thread only
    refuseIfInterrupted(sql);
    ensureOpen();
    const PreparedText& prepared = preparedText(sql);
    QVariantList values;
    QList<bool> timestamps;
    bool anyTimestamp = false;
    for (const QString& name : prepared.parameterOrder) {
        const QVariant value = valueOf(name);
        timestamps.append(isDateValue(value));
        anyTimestamp |= timestamps.back();
        values.append(toDriverValue(value, backend()));
    }
    // PostgreSQL infers a parameter's type from the statement; a date gets its type spelled out.
    const QString mapped =
        anyTimestamp && !isSqlite() ? withTimestampPlaceholders(prepared, timestamps) : prepared.sql;
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        QSqlQuery query = statement(mapped, &reused);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        ++counts_.run;
        if (query.exec())
            return query;
        const QSqlError error = query.lastError();
        query.finish();
        // A kept statement whose tables changed shape since it was prepared: prepare it again.
        if (reused && attempt == 0 && error.nativeErrorCode() == QStringLiteral("0A000")) {
            forgetStatement(mapped);
            continue;
        }
        fail(error, sql);
    }
}

const PreparedText& Database::preparedText(const QString& sql) const {
    auto it = texts_.find(sql);
    if (it == texts_.end()) {
        if (texts_.size() >= 4 * std::max(cacheCapacity_, 16))
            texts_.clear();
        it = texts_.insert(sql, prepareText(sql, backend()));
    }
    return it.value();
}

// The cache and the caller share one prepared statement (QSqlQuery's copies share their result),
// which is what keeping it prepared means; Qt marks such copies deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QSqlQuery Database::statement(const QString& mappedSql, bool* reused) const {
    for (auto it = statements_.begin(); it != statements_.end(); ++it) {
        if (it->sql != mappedSql)
            continue;
        if (it->query.isActive())  // still being read by a caller: leave it alone
            break;
        statements_.splice(statements_.begin(), statements_, it);
        *reused = true;
        return statements_.front().query;
    }
    QSqlQuery query(connection());
    // Results come whole (read row by row, the driver would leave the connection busy between
    // statements, and an idle server's goodbye could not be told from a result still coming).
    query.setForwardOnly(false);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    ++counts_.prepared;
    if (!query.prepare(mappedSql))
        fail(query.lastError(), mappedSql);
    if (cacheCapacity_ > 0) {
        forgetStatement(mappedSql);
        statements_.push_front(CachedStatement{mappedSql, query});
        while (int(statements_.size()) > cacheCapacity_)
            statements_.pop_back();
    }
    return query;
}

#pragma GCC diagnostic pop

void Database::forgetStatement(const QString& mappedSql) const {
    statements_.remove_if([&](const CachedStatement& cached) { return cached.sql == mappedSql; });
}

void Database::setStatementCacheCapacity(int capacity) {
    cacheCapacity_ = std::max(0, capacity);
    while (int(statements_.size()) > cacheCapacity_)
        statements_.pop_back();
}

void Database::fail(const QSqlError& error, const QString& statement) const {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    const QString code = error.nativeErrorCode();
    const bool lost = !isSqlite() && isConnectionLost(code, text);
    if (lost)
        markLost(text);
    throw DatabaseError(text, statement, code, lost);
}

void Database::executeScript(const QString& sql) const {
    QSqlQuery query(connection());
    refuseIfInterrupted(sql);
    ensureOpen();
    ++counts_.run;
    if (!query.exec(mapScriptText(sql, backend())))
        fail(query.lastError(), sql);
}

QVariant Database::scalar(const QString& sql, const QVariantMap& params) const {
    QSqlQuery query = runWithMap(*this, sql, params);
    const QVariant value = query.next() ? fromDriverValue(query.value(0), backend()) : QVariant();
    query.finish();
    return value;
}

void Database::beginWrite() {
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("a transaction is already open"), QStringLiteral("BEGIN"));
    executeScript(isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    inTransaction_ = true;
}

// A COMMIT that fails may leave the transaction open (SQLite: busy, a deferred constraint), so
// the flag follows what the backend says, not what was asked.
void Database::commit() {
    try {
        executeScript(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        inTransaction_ = backendInTransaction();
        throw;
    }
    inTransaction_ = false;
}

void Database::rollback() {
    if (!inTransaction_)
        return;  // none open: a lost connection took it, or a failed COMMIT ended it
    try {
        executeScript(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError&) {
        inTransaction_ = backendInTransaction();
        throw;
    }
    inTransaction_ = false;
}

// PostgreSQL ends the transaction on a failed COMMIT; SQLite may keep it.
bool Database::backendInTransaction() const {
    if (!isSqlite())
        return false;
    sqlite3* sqlite = sqliteHandle(connection());
    return sqlite && sqlite3_get_autocommit(sqlite) == 0;
}

// Whether the connection's server went away: a server says nothing to a client that asked
// nothing unless it is ending the session (a shutdown, a terminated backend), then closes the
// socket. What the socket holds is read into the client library's buffer (harmless to a result
// still being delivered), which then knows whether the server closed the connection.
bool Database::peerGone() const {
    PGconn* conn = postgresHandle(QSqlDatabase::database(connectionName_, false));
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return true;
    if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
        pollfd peer{PQsocket(conn), POLLIN, 0};
        return peer.fd < 0 || ::poll(&peer, 1, 0) > 0;  // nothing was asked: anything is the end
    }
    for (int read = 0; read < 4; ++read) {
        pollfd peer{PQsocket(conn), POLLIN, 0};
        if (peer.fd < 0)
            return true;
        if (::poll(&peer, 1, 0) <= 0)
            break;
        if (PQconsumeInput(conn) == 0 || PQstatus(conn) != CONNECTION_OK)
            return true;
    }
    return false;
}

void Database::ensureOpen() const {
    if (isSqlite() || inTransaction_ || settingUp_)
        return;  // inside a transaction a loss is the statement's own error (the transaction is gone)
    if (!lost_ && !peerGone())
        return;
    if (!const_cast<Database*>(this)->reconnect())
        throw DatabaseError(QStringLiteral("no connection to the server"),
                            QStringLiteral("connect %1").arg(settings_.describe()), QStringLiteral("08006"),
                            true);
}

void Database::markLost(const QString& reason) const {
    inTransaction_ = false;  // the server ends the transaction with the session
    if (lost_)
        return;
    lost_ = true;
    emit status_->lost(reason);
}

bool Database::reconnect() {
    if (isSqlite())
        return true;
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("cannot connect again inside a transaction"),
                            QStringLiteral("BEGIN"));
    if (!lost_)
        markLost(QStringLiteral("server closed the connection"));
    if (interruption_->interrupted())
        return false;     // stopped on purpose: it stays down
    statements_.clear();  // prepared on the session that is gone
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    interruption_->detach();
    db.close();
    if (!db.open())
        return false;
    attachInterruption();
    lost_ = false;
    settingUp_ = true;
    try {
        const QVariantMap kept = session_;
        setUpSession(&kept);
        for (const QString& sql : sessionStatements_)
            executeScript(sql);
        settingUp_ = false;
    } catch (const DatabaseError&) {
        settingUp_ = false;
        if (!lost_)
            markLost(QStringLiteral("session set-up failed"));
        return false;
    }
    emit status_->restored();
    // Read again once the statement that found the loss is done, from the connection's thread.
    QMetaObject::invokeMethod(
        status_.get(), [this] { reopenQueries(); }, Qt::QueuedConnection);
    return true;
}

bool Database::checkConnection() {
    if (isSqlite())
        return true;
    if (inTransaction_ || settingUp_)
        return !lost_;
    if (!lost_ && !peerGone())
        return true;
    return reconnect();
}

void Database::reopenQueries() {
    const std::vector<QPointer<Query>> queries = openQueries_;
    for (const QPointer<Query>& query : queries) {
        if (!query || !query->active())
            continue;
        try {
            query->open();
        } catch (const DatabaseError& error) {
            qWarning("query not read again after reconnecting: %s", qPrintable(error.driverText()));
            return;  // lost again: the next reconnection reads them
        }
    }
}

// Run as a script, not prepared: PostgreSQL cannot prepare some of them (SET ROLE).
void Database::executeSessionStatement(const QString& sql) {
    executeScript(sql);
    if (!sessionStatements_.contains(sql))
        sessionStatements_.append(sql);
}

void Database::trackOpenQuery(Query* query) {
    std::erase_if(openQueries_, [](const QPointer<Query>& q) { return q.isNull(); });
    for (const QPointer<Query>& q : openQueries_)
        if (q == query)
            return;
    openQueries_.emplace_back(query);
}

void Database::forgetQuery(Query* query) {
    std::erase_if(openQueries_, [query](const QPointer<Query>& q) { return q.isNull() || q == query; });
}

QString Database::currentTransactionId() {
    if (isSqlite())
        return QString();
    if (!inTransaction_)
        throw DatabaseError(QStringLiteral("no transaction is open"), QStringLiteral("pg_current_xact_id"));
    return scalar(QStringLiteral("SELECT CAST(pg_current_xact_id() AS TEXT)")).toString();
}

TransactionOutcome Database::transactionOutcome(const QString& xid) {
    if (isSqlite() || xid.isEmpty())
        return TransactionOutcome::Unknown;
    // A COMMIT whose answer was lost may still be finishing on the server: ask again for a while.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString status;
        try {
            status = scalar(QStringLiteral("SELECT pg_xact_status(CAST(:xid AS xid8))"),
                            {{QStringLiteral("xid"), xid}})
                         .toString();
        } catch (const DatabaseError& error) {
            if (!error.connectionLost())
                return TransactionOutcome::Unknown;
            if (attempt >= 2)
                return TransactionOutcome::Unknown;
            QThread::msleep(200);
            continue;
        }
        if (status == QStringLiteral("committed"))
            return TransactionOutcome::Committed;
        if (status == QStringLiteral("aborted"))
            return TransactionOutcome::Aborted;
        if (status != QStringLiteral("in progress"))
            return TransactionOutcome::Unknown;  // too old, or never known to this server
        QThread::msleep(100);
    }
    return TransactionOutcome::Unknown;
}

void Interruption::interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);  // the socket stays open: its number cannot be reused
    if (sqlite_)
        sqlite3_interrupt(sqlite_);
}

bool Interruption::interrupted() const {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

void Interruption::attach(int socket, sqlite3* handle) {
    std::lock_guard lock(mutex_);
    socket_ = socket;
    sqlite_ = handle;
    if (interrupted_ && socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

// A writer waits for another's lock up to 30 s, in short naps so that an interruption ends the
// wait too (SQLite's own timeout sleeps through sqlite3_interrupt).
int Interruption::sqliteBusyWait(void* self, int attempt) {
    auto* interruption = static_cast<Interruption*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0)
        interruption->busySince_ = now;
    if (interruption->interrupted() ||
        now - interruption->busySince_ >= std::chrono::milliseconds(kSqliteBusyTimeoutMs))
        return 0;
    sqlite3_sleep(std::min(1 << std::min(attempt, 5), 25));
    return 1;
}

void Database::attachInterruption() {
    const QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (isSqlite()) {
        sqlite3* handle = sqliteHandle(db);
        if (handle)
            sqlite3_busy_handler(handle, &Interruption::sqliteBusyWait, interruption_.get());
        interruption_->attach(-1, handle);
    } else {
        PGconn* conn = postgresHandle(db);
        interruption_->attach(conn ? PQsocket(conn) : -1, nullptr);
    }
}

void Database::refuseIfInterrupted(const QString& sql) const {
    if (sql != u"ROLLBACK" && interruption_->interrupted())
        throw DatabaseError(QStringLiteral("the connection was stopped"), sql, QStringLiteral("57014"),
                            !isSqlite());
}

void Database::registerSqliteFunction(const QString& name, int argumentCount, SqlFunction function) {
    sqlite3* sqlite = sqliteHandle(connection());
    if (!sqlite)
        return;
    auto* box = new SqliteFunctionBox{std::move(function)};
    const int rc = sqlite3_create_function_v2(
        sqlite, name.toUpper().toUtf8().constData(), argumentCount, SQLITE_UTF8 | SQLITE_INNOCUOUS, box,
        callSqliteFunction, nullptr, nullptr, [](void* p) { delete static_cast<SqliteFunctionBox*>(p); });
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite)), name);
}

void Database::addConnectionInitializer(ConnectionInitializer initializer) {
    QMutexLocker lock(&registryMutex());
    initializers().push_back(std::move(initializer));
}

namespace aliases {
namespace {
using Key = std::pair<QString, QThread*>;
std::map<Key, Database*>& table() {
    static std::map<Key, Database*> map;
    return map;
}
}  // namespace

void attach(const QString& alias, Database* database) {
    QMutexLocker lock(&registryMutex());
    table()[Key(alias.toUpper(), database->ownerThread())] = database;
}

void detach(const QString& alias) {
    QMutexLocker lock(&registryMutex());
    table().erase(Key(alias.toUpper(), QThread::currentThread()));
}

Database* find(const QString& alias) {
    QMutexLocker lock(&registryMutex());
    const auto it = table().find(Key(alias.toUpper(), QThread::currentThread()));
    return it == table().end() ? nullptr : it->second;
}

Database& get(const QString& alias) {
    Database* db = find(alias);
    if (!db)
        throw DatabaseError(QStringLiteral("database alias not attached on this thread: %1").arg(alias),
                            QString());
    return *db;
}
}  // namespace aliases

WorkerConnection::WorkerConnection(const Database::WorkerSession& session)
    : database_(Database::connectWorker(session)) {
    aliases::attach(kDataBase, database_.get());
}

WorkerConnection::~WorkerConnection() {
    if (aliases::find(kDataBase) == database_.get())
        aliases::detach(kDataBase);
}

}  // namespace norix::db
