#pragma once

#include "database/Database.h"

#include <QString>

// Users of the plant database: PostgreSQL roles on a server, Argon2id hashes on SQLite.
// A password is only ever passed through; it is never logged, shown or kept.
namespace norix::suite {

// Creates a user who can log in (or sets a new password for an existing one). User names are
// plain identifiers; they are kept in upper case, as the suite writes them.
void createUser(db::Database& admin, const QString& user, const QString& password);

// Whether the password is the user's. PostgreSQL: a short-lived second connection with the typed
// credentials to the server of `session`, closed at once. SQLite: the stored hash.
bool checkPassword(const db::Database& session, const QString& user, const QString& password);

// The same check before any session exists (the host's login).
bool checkPassword(const db::ConnectionSettings& target, const QString& user, const QString& password);

}  // namespace norix::suite
