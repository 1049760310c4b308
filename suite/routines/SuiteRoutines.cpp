/*
 * Wraps a handful of the suite's server routines as single SQL statements run through
 * db::Database, and installs one initializer for new connections. setEmpresa records the session
 * company in two places: on the server through its routine, and beside the connection as the
 * session value named EMPRESA. The initializer that installSessionSupport registers reads EMPRESA
 * from the inherited map of a fresh connection and calls setEmpresa on it again. On SQLite
 * connections the initializer also registers the SQL functions that these statements and mapped
 * statements call.
 */
#include "SuiteRoutines.h"

#include "SuiteSqlText.h"

#include "SqliteFunctions.h"

#include <mutex>

namespace norix::suite {

void setEmpresa(db::Database& database, const QVariant& empresa) {
    database.scalar(QStringLiteral("SELECT NORIX.PKG_NORIX_SET_EMPRESA(:empresa) FROM DUAL"),
                    {{QStringLiteral("empresa"), empresa}});
    // Kept beside the connection too, so that worker connections continue the same company.
    database.setSessionValue(QStringLiteral("EMPRESA"), getEmpresa(database));
}

QVariant getEmpresa(db::Database& database) {
    return database.scalar(QStringLiteral("SELECT NORIX.PKG_NORIX_GET_EMPRESA() EMPRESA FROM DUAL"));
}

void setNlsParameters(db::Database& database) {
    // Set again whenever the connection is opened again.
    database.executeSessionStatement(QStringLiteral("SELECT NORIX.SET_NLS_PARAMETERS() FROM DUAL"));
}

bool permissaoEmpresa(db::Database& database, const QVariant& empresa) {
    // Any result other than 1 counts as no permission, including Null, which toInt turns into 0.
    return database
               .scalar(QStringLiteral("SELECT NORIX.PERMISSAO_EMPRESA(:empresa) FROM DUAL"),
                       {{QStringLiteral("empresa"), empresa}})
               .toInt() == 1;
}

QString mensagemErro(db::Database& database, const QString& texto) {
    return database
        .scalar(QStringLiteral("SELECT NORIX.PKG_ERRO_MENSAGEM_ERRO(:texto) MENSAGEM FROM DUAL"),
                {{QStringLiteral("texto"), texto}})
        .toString();
}

void setarDataUtilizacao(db::Database& database, double idLayoutExp) {
    // PostgreSQL takes its own wall-clock time (what `serverTime` reads) in the same statement.
    if (!database.isSqlite()) {
        // On PostgreSQL the server stamps the row itself; LOCALTIMESTAMP(0) drops fractional
        // seconds.
        database.execute(QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = LOCALTIMESTAMP(0) "
                                        "WHERE ID_LAYOUT_EXP = :id"),
                         {{QStringLiteral("id"), idLayoutExp}});
        return;
    }
    // On SQLite the time comes from serverTime and is bound as a parameter.
    database.execute(
        QStringLiteral("UPDATE NORIX_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = :agora WHERE ID_LAYOUT_EXP = :id"),
        {{QStringLiteral("agora"), database.serverTime()}, {QStringLiteral("id"), idLayoutExp}});
}

void setarPortaSerialBalanca(db::Database& database, double idParametroBalancaItem, const QString& porta) {
    database.execute(
        QStringLiteral("UPDATE NORIX_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = :porta "
                       "WHERE ID_PARAMETRO_BALANCA_ITEM = :id"),
        {{QStringLiteral("porta"), porta.trimmed()}, {QStringLiteral("id"), idParametroBalancaItem}});
}

void installSessionSupport() {
    static std::once_flag once;
    // call_once registers the initializer a single time, even when several threads call this at
    // once.
    std::call_once(once, [] {
        db::Database::addConnectionInitializer([](db::Database& fresh, const QVariantMap* inherited) {
            if (fresh.isSqlite()) {
                registerSqliteFunctions(fresh);
                registerFormatFunctions(fresh);
            }
            // When no map is passed, or it holds no EMPRESA, the fresh connection starts with no
            // company from it.
            if (inherited) {
                const QVariant empresa = inherited->value(QStringLiteral("EMPRESA"));
                if (!empresa.isNull())
                    setEmpresa(fresh, empresa);
            }
        });
    });
}

}  // namespace norix::suite
