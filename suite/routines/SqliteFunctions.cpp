/*
 * Registers, on one SQLite connection, the SQL functions that SQLite lacks or that must answer as
 * the server does, and provides the two helpers that every registration file uses: the raw handle
 * and a one-value lookup. The functions share the raw handle and a pointer to the Database, whose
 * session value EMPRESA the company setter and getter read and write. registerSqliteFunctions also
 * switches on case-sensitive LIKE and then runs the order and product registrations.
 */
#include "SqliteFunctions.h"

#include <sqlite3.h>

#include <QSqlDriver>

namespace norix::suite {

sqlite3* handleOf(db::Database& database) {
    const QVariant handle = database.connection().driver()->handle();
    // For the SQLite driver the handle variant holds a sqlite3 pointer; constData points at that
    // pointer.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// A one-value lookup on the connection itself, from inside a function call (the driver's own
// query is still running, so this goes straight to SQLite).
QVariant lookup(sqlite3* sqlite, const char* sql, const QVariantList& args) {
    sqlite3_stmt* statement = nullptr;
    // A statement that fails to prepare raises runtime_error carrying SQLite's message.
    if (sqlite3_prepare_v2(sqlite, sql, -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(sqlite));
    // SQLite parameters are 1-based, so ?1 takes args[0], ?2 args[1].
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& arg = args[i];
        if (arg.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (arg.typeId() == QMetaType::LongLong || arg.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(statement, i + 1, arg.toLongLong());
        } else if (arg.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, arg.toDouble());
        } else {
            const QByteArray text = arg.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    QVariant result;
    // Only the first column of the first row is read. No row, a NULL value or a failing step all
    // yield a null QVariant.
    if (sqlite3_step(statement) == SQLITE_ROW) {
        switch (sqlite3_column_type(statement, 0)) {
            case SQLITE_INTEGER:
                result = QVariant::fromValue<qlonglong>(sqlite3_column_int64(statement, 0));
                break;
            case SQLITE_FLOAT:
                result = sqlite3_column_double(statement, 0);
                break;
            case SQLITE_NULL:
                break;
            // Text and blob columns are both read as UTF-8 text.
            default:
                result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
    }
    sqlite3_finalize(statement);
    return result;
}

namespace {

// Numbers and numeric text become an integer, truncated toward zero ("12.9" becomes 12); text that
// does not parse becomes null.
QVariant asCompany(const QVariant& value) {
    if (value.isNull())
        return QVariant();
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QVariant::fromValue<qlonglong>(qlonglong(number)) : QVariant();
}

}  // namespace

void registerSqliteFunctions(db::Database& database) {
    // The raw pointer is captured, so these functions must not run after the Database is gone.
    db::Database* session = &database;
    sqlite3* sqlite = handleOf(database);
    // The server's UPPER and LOWER know every letter (the searches of the screens rely on it);
    // SQLite's own change ASCII letters only.
    database.registerSqliteFunction(QStringLiteral("UPPER"), 1, [](const QVariantList& a) {
        // Null stays null; anything else goes through QString::toUpper, which maps non-ASCII
        // letters too ("ação" becomes "AÇÃO").
        return a.value(0).isNull() ? QVariant() : QVariant(a.value(0).toString().toUpper());
    });
    database.registerSqliteFunction(QStringLiteral("LOWER"), 1, [](const QVariantList& a) {
        return a.value(0).isNull() ? QVariant() : QVariant(a.value(0).toString().toLower());
    });
    // LIKE tells cases apart, as on the server.
    sqlite3_exec(sqlite, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
    database.registerSqliteFunction(
        QStringLiteral("NORIX_PKG_NORIX_SET_EMPRESA"), 1, [session](const QVariantList& a) {
            // The value is stored after asCompany, so GET_EMPRESA returns an integer or null and
            // never text.
            session->setSessionValue(QStringLiteral("EMPRESA"), asCompany(a.value(0)));
            return QVariant(1);
        });
    database.registerSqliteFunction(
        QStringLiteral("NORIX_PKG_NORIX_GET_EMPRESA"), 0,
        [session](const QVariantList&) { return session->sessionValue(QStringLiteral("EMPRESA")); });
    database.registerSqliteFunction(QStringLiteral("NORIX_SET_NLS_PARAMETERS"), 0,
                                    [](const QVariantList&) { return QVariant(1); });
    // Answers 1 only when a row pairs the current user with the company code, else 0.
    database.registerSqliteFunction(
        QStringLiteral("NORIX_PERMISSAO_EMPRESA"), 1, [session, sqlite](const QVariantList& a) {
            const QVariant found = lookup(
                sqlite, "SELECT 1 FROM NORIX_USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2",
                {session->currentUser(), asCompany(a.value(0))});
            return QVariant(found.isNull() ? 0 : 1);
        });
    database.registerSqliteFunction(
        QStringLiteral("NORIX_PKG_ERRO_MENSAGEM_ERRO"), 1, [sqlite](const QVariantList& a) {
            const QString text = a.value(0).toString();
            // The text is upper-cased before matching, so only TRECHO values stored in upper case
            // can match. The lowest PRIORIDADE wins, and with no match the argument comes back
            // unchanged.
            const QVariant message = lookup(sqlite,
                                            "SELECT MENSAGEM FROM NORIX_REGRA_MENSAGEM_ERRO "
                                            "WHERE INSTR(?1, TRECHO) > 0 ORDER BY PRIORIDADE LIMIT 1",
                                            {text.toUpper()});
            return message.isNull() ? a.value(0) : message;
        });
    registerOrderFunctions(database);
    registerProductFunctions(database);
}

}  // namespace norix::suite
