/*
 * Opens the station's database session for the host. The request's user is merged into the
 * settings parsed from the location and its name is checked; then the connection is made. For
 * SQLite the file must exist and the suite checks the password against the database. For any other
 * backend the user is lowercased and the password goes to the server, whose error text decides
 * whether a failure counts as a user fault or a database fault. The session must hold the
 * station's schema; its company is then set and the session rows written before it is returned.
 */
#include "HostSession.h"

#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"
#include "users/Users.h"

#include <QFileInfo>

namespace norix::host {

std::unique_ptr<db::Database> openSession(const SessionRequest& request) {
    suite::installSessionSupport();
    db::ConnectionSettings settings = db::ConnectionSettings::fromLocation(request.location);
    // A user given in the request overrides the one the location carries.
    if (!request.user.isEmpty())
        settings.user = request.user;
    if (settings.user.isEmpty())
        throw HostError(Falha::Usuario, QStringLiteral("Informe o usuário (--user)."));
    // Only the trimmed name is validated: on SQLite the name is then used as given, while on the
    // server path it is trimmed and lowercased before connecting.
    if (!db::isPlainIdentifier(settings.user.trimmed(), false))
        throw HostError(Falha::Usuario, QStringLiteral("Usuário inválido."));

    std::unique_ptr<db::Database> session;
    if (settings.backend == db::Backend::SQLite) {
        // A missing file is reported as not found before any connect is tried.
        if (!QFileInfo::exists(settings.database))
            throw HostError(Falha::Banco,
                            QStringLiteral("Banco de dados não encontrado: %1").arg(settings.database));
        try {
            session = db::Database::connect(settings);
        } catch (const db::DatabaseError& error) {
            throw HostError(Falha::Banco,
                            QStringLiteral("Banco de dados não abriu: %1").arg(error.driverText()));
        }
        // On SQLite the password never reaches the connection; the suite's check alone decides.
        if (!suite::checkPassword(*session, settings.user, request.password))
            throw HostError(Falha::Usuario, QStringLiteral("Usuário ou senha inválidos."));
    } else {
        settings.user = settings.user.trimmed().toLower();
        settings.password = request.password;
        try {
            session = db::Database::connect(settings);
        } catch (const db::DatabaseError& error) {
            // A driver message that mentions "password" or "role", in any case, is reported as bad
            // credentials and its text is hidden; any other message is shown as a database
            // failure.
            const bool credenciais =
                error.driverText().contains(QStringLiteral("password"), Qt::CaseInsensitive) ||
                error.driverText().contains(QStringLiteral("role"), Qt::CaseInsensitive);
            throw HostError(credenciais ? Falha::Usuario : Falha::Banco,
                            credenciais
                                ? QStringLiteral("Usuário ou senha inválidos.")
                                : QStringLiteral("Banco de dados não abriu: %1").arg(error.driverText()));
        }
    }
    // A version of 0 means the station's tables are not installed.
    if (suite::installedSchemaVersion(*session) == 0)
        throw HostError(Falha::Banco, QStringLiteral("O banco de dados não tem as tabelas da estação."));

    int company = request.company;
    // A company of 0 or below takes the lowest CODIGO_EMPRESA linked to the connected user, e.g.
    // companies 3 and 7 give 3; a user with no link gets company 1.
    if (company <= 0) {
        const QVariant first = session->scalar(
            QStringLiteral("SELECT MIN(CODIGO_EMPRESA) FROM NORIX.USUARIO_EMPRESA WHERE USUARIO = :u"),
            {{QStringLiteral("u"), session->currentUser()}});
        company = first.isNull() ? 1 : first.toInt();
    }
    suite::setEmpresa(*session, company);
    writeSessionRows(*session, request.language, company);
    return session;
}

// Both values are stored as text in C_VALUE, with N_VALUE 1 for the language row and 2 for the
// company row.
void writeSessionRows(db::Database& session, int language, int company) {
    const QString insert = QStringLiteral(
        "INSERT INTO NORIX.NORIX_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:name, :value, :ordem)");
    session.execute(insert, {{QStringLiteral("name"), QStringLiteral("*BDE*LANGUAGE")},
                             {QStringLiteral("value"), QString::number(language)},
                             {QStringLiteral("ordem"), 1}});
    session.execute(insert, {{QStringLiteral("name"), QStringLiteral("*BDE*DEFAULT COMPANY")},
                             {QStringLiteral("value"), QString::number(company)},
                             {QStringLiteral("ordem"), 2}});
}

}  // namespace norix::host
