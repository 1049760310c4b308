/*
 * Loads the versioned schema scripts from Qt resources, splits each one into statements for one
 * backend, and applies the missing ones to a database. schemaScripts loads and sorts the list on
 * first use and caches it. applySchema reads the installed version from NORIX.VERSAO_ESQUEMA and
 * creates the bookkeeping tables when the database has none. It then runs each newer script up to
 * the target inside its own WriteTransaction, writing the version row in that same transaction.
 * scriptStatements applies the backend markers and statement boundaries, and adaptForSqlite
 * rewrites the statements that SQLite handles differently.
 */
#include "Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

// Resources of a static library must be registered explicitly (outside any namespace).
static void initSchemaResources() {
    Q_INIT_RESOURCE(suite_schema);
}

namespace norix::suite {

namespace {

QList<SchemaScript> loadScripts() {
    // The resources must be registered before the resource directory can be listed.
    initSchemaResources();
    QList<SchemaScript> scripts;
    const QDir dir(QStringLiteral(":/norix/schema"));
    // Only names such as V3_clientes.sql are taken: V, digits, an underscore, and then .sql. Other
    // files, and files that cannot be opened, are skipped without notice.
    static const QRegularExpression versionName(QStringLiteral("^V(\\d+)_.*\\.sql$"));
    for (const QString& file : dir.entryList({QStringLiteral("V*.sql")}, QDir::Files, QDir::Name)) {
        const auto match = versionName.match(file);
        if (!match.hasMatch())
            continue;
        QFile in(dir.filePath(file));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        scripts.append({match.captured(1).toInt(), file, QString::fromUtf8(in.readAll())});
    }
    // A numeric sort is needed because the name order puts V10 before V9.
    std::sort(scripts.begin(), scripts.end(), [](auto& a, auto& b) { return a.version < b.version; });
    return scripts;
}

bool startsTrigger(const QString& statementSoFar) {
    static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+)?TRIGGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return trigger.match(statementSoFar).hasMatch();
}

// Statements that mean something else on SQLite.
QString adaptForSqlite(const QString& statement) {
    static const QRegularExpression schema(QStringLiteral("^\\s*CREATE\\s+SCHEMA\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sequence(
        QStringLiteral(
            "^\\s*CREATE\\s+SEQUENCE\\s+([A-Za-z0-9_.]+)(?:\\s+START\\s+WITH\\s+(\\d+))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // CREATE SCHEMA becomes empty text, which scriptStatements then drops.
    if (schema.match(statement).hasMatch())
        return QString();
    const auto seq = sequence.match(statement);
    if (seq.hasMatch()) {
        // The stored value is one less than the start: START WITH 100 stores 99, and no START WITH
        // stores 0. The sequence name is stored in upper case.
        const qlonglong start = seq.captured(2).isEmpty() ? 1 : seq.captured(2).toLongLong();
        return QStringLiteral("INSERT INTO NORIX_SEQUENCIA (NOME, VALOR) VALUES ('%1', %2)")
            .arg(seq.captured(1).toUpper())
            .arg(start - 1);
    }
    return statement;
}

}  // namespace

const QList<SchemaScript>& schemaScripts() {
    // A function-local static is initialized once, and the language makes that first
    // initialization thread-safe.
    static const QList<SchemaScript> scripts = loadScripts();
    return scripts;
}

int latestSchemaVersion() {
    // The list is sorted, so its last script carries the highest version.
    return schemaScripts().isEmpty() ? 0 : schemaScripts().last().version;
}

QString schemaFingerprint() {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The texts are hashed in version order with no separators, so an edit to any script changes
    // the hash.
    for (const SchemaScript& script : schemaScripts())
        hash.addData(script.text.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QStringList scriptStatements(const QString& text, db::Backend backend) {
    QStringList statements;
    QString current;
    bool included = true;
    bool inDollarBody = false;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        // Markers are honoured only between statements. Any target other than "all" or "postgres",
        // such as "--@sqlite", selects SQLite: on PostgreSQL, false == true excludes those lines.
        if (current.isEmpty() && trimmed.startsWith(QStringLiteral("--@"))) {
            const QString target = trimmed.mid(3).toLower();
            included = target == QStringLiteral("all") ||
                       (target == QStringLiteral("postgres")) == (backend == db::Backend::PostgreSQL);
            continue;
        }
        if (!included)
            continue;
        // Blank and comment lines are dropped only before a statement starts; inside a statement
        // they are kept.
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--"))))
            continue;
        current += line + u'\n';
        // An odd count of $$ opens or closes a body, while a line holding both $$ leaves the state
        // unchanged.
        if (line.count(QStringLiteral("$$")) % 2 == 1)
            inDollarBody = !inDollarBody;
        if (inDollarBody || !trimmed.endsWith(u';'))
            continue;
        // Inside a trigger, a ";" ends the statement only on a line starting with END, so the
        // statements within BEGIN...END stay together.
        if (startsTrigger(current) && !trimmed.toUpper().startsWith(QStringLiteral("END")))
            continue;
        QString statement = current.trimmed();
        // A trigger keeps its final ";"; every other statement loses it.
        if (!startsTrigger(statement))
            statement.chop(1);  // the terminating ";"
        current.clear();
        if (backend == db::Backend::SQLite)
            statement = adaptForSqlite(statement);
        if (!statement.isEmpty())
            statements.append(statement);
    }
    return statements;
}

int installedSchemaVersion(db::Database& database) {
    const QString exists =
        database.isSqlite()
            ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'NORIX_VERSAO_ESQUEMA'")
            : QStringLiteral(
                  "SELECT COUNT(*) FROM information_schema.tables "
                  "WHERE table_schema = 'norix' AND table_name = 'versao_esquema'");
    // Without the version table, the database counts as version 0.
    if (database.scalar(exists).toInt() == 0)
        return 0;
    return database.scalar(QStringLiteral("SELECT COALESCE(MAX(VERSAO), 0) FROM NORIX.VERSAO_ESQUEMA"))
        .toInt();
}

void applySchema(db::Database& database) {
    applySchema(database, latestSchemaVersion());
}

void applySchema(db::Database& database, int targetVersion) {
    int installed = installedSchemaVersion(database);
    // The bookkeeping tables are committed on their own, before any script runs. SQLite also gets
    // the NORIX_SEQUENCIA table that sequences turn into.
    if (installed == 0) {
        db::WriteTransaction transaction(database);
        if (database.isSqlite()) {
            database.executeScript(QStringLiteral(
                "CREATE TABLE NORIX_SEQUENCIA (NOME VARCHAR(100) PRIMARY KEY, VALOR INTEGER NOT NULL)"));
        } else {
            for (const QString& schema : db::suiteSchemas())
                database.executeScript(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
        }
        database.executeScript(
            QStringLiteral("CREATE TABLE NORIX.VERSAO_ESQUEMA (VERSAO INTEGER PRIMARY KEY, NOME "
                           "VARCHAR(200), APLICADA TIMESTAMP)"));
        transaction.commit();
    }
    for (const SchemaScript& script : schemaScripts()) {
        if (script.version <= installed)
            continue;
        // The scripts are sorted, so the first one past the target ends the loop.
        if (script.version > targetVersion)
            break;
        // The version row goes into the same transaction as the script's statements, so it is
        // committed only together with them.
        db::WriteTransaction transaction(database);
        for (const QString& statement : scriptStatements(script.text, database.backend()))
            database.executeScript(statement);
        database.execute(
            QStringLiteral("INSERT INTO NORIX.VERSAO_ESQUEMA (VERSAO, NOME, APLICADA) VALUES (:v, :n, :a)"),
            {{QStringLiteral("v"), script.version},
             {QStringLiteral("n"), script.name},
             {QStringLiteral("a"), QDateTime::currentDateTime()}});
        transaction.commit();
        installed = script.version;
    }
}

}  // namespace norix::suite
