#include "Database.h"

#include "ValueMapping.h"

#include <sqlite3.h>

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <QUuid>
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
      owner_(QThread::currentThread()) {}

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
    if (sqlite) {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        db.setHostName(settings_.host);
        db.setPort(settings_.port);
        db.setUserName(settings_.user);
        db.setPassword(settings_.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=norix-station"));
    }
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DatabaseError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                            QStringLiteral("connect %1").arg(settings_.describe()), error.nativeErrorCode());
    }
    setSessionValue(QStringLiteral("SESSAO"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (sqlite) {
        // Error codes tell apart the kinds of failure (SQLITE_CONSTRAINT_UNIQUE, SQLITE_BUSY_SNAPSHOT...).
        if (sqlite3* handle = sqliteHandle(db))
            sqlite3_extended_result_codes(handle, 1);
        scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        executeScript(QStringLiteral("PRAGMA foreign_keys=ON"));
        registerSqliteFunction(QStringLiteral("NORIX_SESSAO_ATUAL"), 0,
                               [this](const QVariantList&) { return QVariant(sessionId()); });
    } else {
        scalar(QStringLiteral("SELECT set_config('norix.sessao', :sessao, false)"),
               {{QStringLiteral("sessao"), sessionId()}});
        // Read once: the login user of a connection never changes.
        setSessionValue(
            QStringLiteral("USUARIO"),
            scalar(QStringLiteral("SELECT CAST(session_user AS VARCHAR(128))")).toString().toUpper());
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
    statements_.clear();  // releases the prepared statements while the connection is open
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
    query.setForwardOnly(true);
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
    throw DatabaseError(text, statement, code, !isSqlite() && isConnectionLost(code, text));
}

void Database::executeScript(const QString& sql) const {
    QSqlQuery query(connection());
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
