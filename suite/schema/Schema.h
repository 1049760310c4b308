#pragma once

#include "database/Database.h"

#include <QString>
#include <QStringList>

namespace norix::suite {

// The versioned schema scripts of the plant database, applied the same way by a plant
// installation, the demo and the tests. Each script is one version; a database records the
// versions it has and receives the missing ones in order, each in one transaction.
//
// Script format: statements end with ";" at the end of a line (a PostgreSQL "$$" body or a
// SQLite trigger's BEGIN...END runs to its own end). Lines "--@postgres", "--@sqlite" and
// "--@all" select the backend of the lines that follow. "CREATE SEQUENCE S;" makes a counter on
// SQLite; "CREATE SCHEMA" is skipped there (schema names become name prefixes).
struct SchemaScript {
    int version;
    QString name;
    QString text;
};

const QList<SchemaScript>& schemaScripts();
int latestSchemaVersion();
int installedSchemaVersion(db::Database& database);  // 0 on an empty database
void applySchema(db::Database& database);            // up to the latest version
// Up to `targetVersion` only (an older plant's state, for upgrade checks).
void applySchema(db::Database& database, int targetVersion);
QString schemaFingerprint();  // changes whenever any script changes

// The statements of one script for one backend, in order (exposed for tests).
QStringList scriptStatements(const QString& text, db::Backend backend);

}  // namespace norix::suite
