/*
 * Creates users who can log in and checks their passwords on either backend. On SQLite a user is a
 * row of NORIX.USUARIO holding a libsodium crypto_pwhash string, which createUser inserts or
 * updates and checkPassword verifies. On PostgreSQL a user is a server role: createUser creates it
 * when missing, sets its password and grants NORIX_USER, all under an advisory lock, and
 * checkPassword tries to open a connection with the typed credentials. User names pass
 * isPlainIdentifier before they are placed into statement text.
 */
#include "Users.h"

#include "database/Query.h"

#include <sodium.h>

#include <QByteArray>
#include <QScopeGuard>

namespace norix::suite {

namespace {

void requireSodium() {
    // sodium_init may be called repeatedly and returns a negative value only on failure, so each
    // hashing call can check it first.
    if (sodium_init() < 0)
        throw db::UserError(QStringLiteral("libsodium não pôde ser iniciada"));
}

QString hashPassword(const QString& password) {
    requireSodium();
    const QByteArray utf8 = password.toUtf8();
    // The buffer has room for the NUL-terminated hash string, which is ASCII, so fromLatin1 reads
    // it exactly.
    char hash[crypto_pwhash_STRBYTES];
    // The cost limits are encoded in the resulting string, so verifyHash later reuses them without
    // needing them passed in.
    if (crypto_pwhash_str(hash, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw db::UserError(QStringLiteral("Memória insuficiente para gerar a senha"));
    return QString::fromLatin1(hash);
}

bool verifyHash(const QString& hash, const QString& password) {
    requireSodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), utf8.size()) == 0;
}

QString requireUserName(const QString& user) {
    const QString name = user.trimmed();
    // The name is spliced into CREATE ROLE and ALTER ROLE text, which cannot take bind parameters,
    // so only plain identifiers are allowed. The trimmed name is returned: " ana " becomes "ana".
    if (!db::isPlainIdentifier(name, false))
        throw db::UserError(QStringLiteral("Usuário inválido: %1").arg(user));
    return name;
}

QString sqlLiteral(const QString& text) {
    QString escaped = text;
    // Single quotes are doubled, so O'Neil becomes 'O''Neil'.
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

bool checkSqlite(const db::Database& database, const QString& user, const QString& password) {
    const QVariant hash =
        database.scalar(QStringLiteral("SELECT SENHA_HASH FROM NORIX.USUARIO WHERE USERNAME = :u"),
                        {{QStringLiteral("u"), user.trimmed().toUpper()}});
    // A user with no row gives Null and false, with no hashing done.
    return !hash.isNull() && verifyHash(hash.toString(), password);
}

}  // namespace

// The advisory lock the server's role changes take turns under.
constexpr qint64 kRoleChangesLock = 7342001;

void createUser(db::Database& admin, const QString& user, const QString& password) {
    const QString name = requireUserName(user);
    if (admin.isSqlite()) {
        const QString hash = hashPassword(password);
        const QVariant existing =
            admin.scalar(QStringLiteral("SELECT USER_ID FROM NORIX.USUARIO WHERE USERNAME = :u"),
                         {{QStringLiteral("u"), name.toUpper()}});
        if (existing.isNull()) {
            // The new USER_ID is computed inside the insert itself: the first user gets 1, and
            // later ones get the highest id plus 1.
            admin.execute(QStringLiteral("INSERT INTO NORIX.USUARIO (USERNAME, USER_ID, SENHA_HASH) "
                                         "SELECT :u, COALESCE(MAX(USER_ID), 0) + 1, :h FROM NORIX.USUARIO"),
                          {{QStringLiteral("u"), name.toUpper()}, {QStringLiteral("h"), hash}});
        } else {
            admin.execute(QStringLiteral("UPDATE NORIX.USUARIO SET SENHA_HASH = :h WHERE USERNAME = :u"),
                          {{QStringLiteral("u"), name.toUpper()}, {QStringLiteral("h"), hash}});
        }
        return;
    }
    // Roles belong to the whole server: an existing role keeps its name and gets the new password.
    // Two sessions changing the same role at once fail with "tuple concurrently updated": role
    // changes made here take turns under a server-wide lock.
    admin.execute(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kRoleChangesLock));
    const auto unlock = qScopeGuard([&admin] {
        try {
            admin.execute(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kRoleChangesLock));
        } catch (const db::DatabaseError&) {
            // a lost session released it
        }
    });
    // PostgreSQL role names are kept in lower case here, while SQLite rows use upper case.
    const QString role = name.toLower();
    const QString exists = QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = :r");
    if (admin.scalar(exists, {{QStringLiteral("r"), role}}).toInt() == 0) {
        try {
            admin.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role));
        } catch (const db::DatabaseError&) {
            // If the role exists after CREATE failed, another session created it in between, and
            // the password is still set below.
            if (admin.scalar(exists, {{QStringLiteral("r"), role}}).toInt() == 0)
                throw;  // not a race
        }
    }
    // The statement holds the password: a failure reports the server's text and the statement
    // without it.
    try {
        admin.executeScript(
            QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(role, sqlLiteral(password)));
    } catch (const db::DatabaseError& e) {
        QString texto = e.driverText();
        // An empty password is not replaced, because replacing empty text would insert "***"
        // between every character.
        if (!password.isEmpty())
            texto.replace(password, QStringLiteral("***"));
        throw db::DatabaseError(texto, QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD ***").arg(role), e.code(),
                                e.connectionLost());
    }
    // The grant runs for existing roles as well as new ones.
    admin.executeScript(QStringLiteral("GRANT NORIX_USER TO %1").arg(role));
}

bool checkPassword(const db::Database& session, const QString& user, const QString& password) {
    if (session.isSqlite())
        return checkSqlite(session, user, password);
    // The password is checked through a second connection made from this session's own settings.
    return checkPassword(session.settings(), user, password);
}

bool checkPassword(const db::ConnectionSettings& target, const QString& user, const QString& password) {
    // Names that could not be a user are rejected before any connection is made.
    if (user.trimmed().isEmpty() || !db::isPlainIdentifier(user.trimmed(), false))
        return false;
    if (target.backend == db::Backend::SQLite) {
        db::ConnectionSettings settings = target;
        settings.user = user;
        // On SQLite the connection is made only to read the stored hash; the typed password is not
        // part of the settings.
        auto database = db::Database::connect(settings);
        return checkSqlite(*database, user, password);
    }
    db::ConnectionSettings settings = target;
    settings.user = user.trimmed().toLower();
    settings.password = password;
    try {
        // Connecting is the check itself: any DatabaseError gives false, including an unreachable
        // server. The probe connection is dropped at the end of this scope.
        auto probe = db::Database::connect(settings);
        return true;
    } catch (const db::DatabaseError&) {
        return false;
    }
}

}  // namespace norix::suite
