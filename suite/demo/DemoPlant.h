#pragma once

#include "database/Database.h"

#include <QString>
#include <QStringList>

// The demonstration plant: a small but complete plant to open the station against, on SQLite or
// PostgreSQL. Two companies; lines of every type (deboning D, sausages E, offal M, processed
// goods I with process steps, hanging meat T); two operators and a supervisor who log in with the
// given password; the terminal with one serial scale on COM1 and a GENERIC label printer;
// products with EAN-13 codes; today's production orders, started.
//
// The scale item expects generic frames "<STX>012.345E<CR>": the weight in characters 1-7 with
// three decimals, character 8 'E' when stable ('O' while it moves).
namespace norix::suite {

struct DemoOptions {
    QString password;           // of every demo user; required, no upper-case letters
    QString terminal;           // the terminal name; empty = this computer's name
    qint64 productionRows = 0;  // production rows to add (only where NORIX_PCP.LOTE_ENTRADA exists)
    QString userPrefix;         // put before every demo user name (roles are server-wide on PostgreSQL)
};

struct DemoResult {
    bool created = false;  // false: the database already held a plant; nothing was changed
    QString terminal;
    QStringList users;  // the demo users, as they log in
    qint64 productionRows = 0;
    QStringList notes;  // what was skipped and why
};

// Refuses options the demo cannot work with (a missing or unusable password) with db::UserError.
void checkDemoOptions(const DemoOptions& options);

// Applies the schema and creates the plant in one transaction. Throws db::UserError for a
// missing or unusable password, db::DatabaseError when the database refuses.
DemoResult createDemoPlant(db::Database& database, const DemoOptions& options);

// Gives the database session's own user the rights a demo user has (its companies, kinds of line,
// lines, lots and reversal right), so that a program that opens the station on the demo plant
// under its own session (a test, a benchmark) is listed what that user would be at the login.
void grantSessionUserTheRightsOf(db::Database& database, const QString& demoUser);

// The barcodes of the demo's internal labels (product 10106 of today's deboning order), in order.
QStringList demoInternalLabels();
// The barcodes of the demo's pre-labels (product 10105 on the conveyor line "ESTEIRA DESOSSA"):
// product code in characters 1-9, pre-label id in 10-19, pieces in 23-24. The last one was packed
// for today's conveyor order.
QStringList demoPreLabels();

// The terminal name of this computer, as the station derives it (upper case).
QString defaultTerminalName();

// The check digit of the first 12 digits of an EAN-13 code; -1 when they are not 12 digits.
int ean13CheckDigit(const QString& first12);

}  // namespace norix::suite
