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

[[noreturn]] void throwError(const QSqlError& error, const QString& statement) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    throw DatabaseError(text, statement);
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
    : settings_(std::move(settings)), connectionName_(newConnectionName()) {}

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
                            QStringLiteral("connect %1").arg(settings_.describe()));
    }
    setSessionValue(QStringLiteral("SESSAO"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (sqlite) {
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
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::connection() const {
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
    QDateTime dt = scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0)")).toDateTime();
    return dt;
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
    runWithMap(*this, sql, params);
}

QSqlQuery Database::run(const QString& sql,
                        const std::function<QVariant(const QString& name)>& valueOf) const {
    const PreparedText prepared = prepareText(sql, backend());
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.prepare(prepared.sql))
        throwError(query.lastError(), sql);
    for (const QString& name : prepared.parameterOrder)
        query.addBindValue(toDriverValue(valueOf(name), backend()));
    if (!query.exec())
        throwError(query.lastError(), sql);
    return query;
}

void Database::executeScript(const QString& sql) const {
    QSqlQuery query(connection());
    if (!query.exec(mapScriptText(sql, backend())))
        throwError(query.lastError(), sql);
}

QVariant Database::scalar(const QString& sql, const QVariantMap& params) const {
    QSqlQuery query = runWithMap(*this, sql, params);
    if (!query.next())
        return QVariant();
    return fromDriverValue(query.value(0), backend());
}

void Database::beginWrite() {
    if (inTransaction_)
        throw DatabaseError(QStringLiteral("a transaction is already open"), QStringLiteral("BEGIN"));
    executeScript(isSqlite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    inTransaction_ = true;
}

void Database::commit() {
    inTransaction_ = false;
    executeScript(QStringLiteral("COMMIT"));
}

void Database::rollback() {
    inTransaction_ = false;
    executeScript(QStringLiteral("ROLLBACK"));
}

void Database::registerSqliteFunction(const QString& name, int argumentCount, SqlFunction function) {
    const QVariant handle = connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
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
QHash<QString, Database*>& table() {
    static QHash<QString, Database*> map;
    return map;
}
}  // namespace

void attach(const QString& alias, Database* database) {
    QMutexLocker lock(&registryMutex());
    table().insert(alias.toUpper(), database);
}

void detach(const QString& alias) {
    QMutexLocker lock(&registryMutex());
    table().remove(alias.toUpper());
}

Database* find(const QString& alias) {
    QMutexLocker lock(&registryMutex());
    return table().value(alias.toUpper(), nullptr);
}

Database& get(const QString& alias) {
    Database* db = find(alias);
    if (!db)
        throw DatabaseError(QStringLiteral("database alias not attached: %1").arg(alias), QString());
    return *db;
}
}  // namespace aliases

}  // namespace norix::db
