#include "ConsultaLayout.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSqlDriver>

namespace norix::labels {

namespace {

// Whether the rest of a statement after its end is only blanks, semicolons and comments.
bool somenteFim(const char* resto) {
    const QString texto = QString::fromUtf8(resto);
    static const QRegularExpression vazio(QStringLiteral("^(\\s|;|--[^\\n]*(\\n|$)|/\\*.*?\\*/)*$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return vazio.match(texto).hasMatch();
}

void recusaEscritaSqlite(db::Database& database, const QString& sql) {
    const QVariant handle = database.connection().driver()->handle();
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
    const QByteArray texto = db::prepareText(sql, db::Backend::SQLite).sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(sqlite, texto.constData(), int(texto.size()), &statement, &resto) != SQLITE_OK)
        return;  // the query itself reports the error
    const bool leitura = statement && sqlite3_stmt_readonly(statement);
    sqlite3_finalize(statement);
    if (!leitura || !somenteFim(resto))
        throw db::DatabaseError(QStringLiteral("a layout query may only read, in one statement"), sql);
}

}  // namespace

void AbreConsultaLayout(db::Query& query) {
    db::Database& database = query.database();
    if (database.isSqlite()) {
        recusaEscritaSqlite(database, query.sqlText());
        query.open();
        return;
    }
    if (database.inTransaction()) {
        // Inside a write transaction the statement still runs as one prepared statement.
        query.open();
        return;
    }
    // The statement runs in its own read-only transaction with a deadline; the session's own
    // settings come back afterwards, also when it fails (one round trip each way).
    database.executeScript(
        QStringLiteral("SET default_transaction_read_only = on; SET statement_timeout = %1")
            .arg(kTempoLimiteConsultaMs));
    const auto restaura = [&database] {
        database.executeScript(
            QStringLiteral("RESET statement_timeout; RESET default_transaction_read_only"));
    };
    try {
        query.open();
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

QStringList ParametrosDeclarados(const QString& sql) {
    QStringList nomes;
    for (const QString& nome : db::parseParameterNames(sql)) {
        static const QRegularExpression marca(QStringLiteral("(?<!:):([A-Za-z0-9_$#]+)"));
        QString escrito = nome;
        for (auto it = marca.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1).compare(nome, Qt::CaseInsensitive) == 0) {
                escrito = m.captured(1);
                break;
            }
        }
        nomes << escrito;
    }
    return nomes;
}

}  // namespace norix::labels
