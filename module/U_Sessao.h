#pragma once

#include "database/Database.h"

#include <QDateTime>
#include <QStringList>

// The session hand-off between the host and the module, and the clock check before the station
// opens.
namespace norix::module {

// Reads the host's session rows (names carrying "*BDE*") in `n_value` order as name=value lines,
// and deletes them: a second call finds none.
QStringList LeParametrosSessao(db::Database& database);

// The value of a name=value line list, or an empty text.
QString ValorParametro(const QStringList& parametros, const QString& nome);

// The language number of the "LANGUAGE" parameter; 1 when missing or not a number.
int IdiomaDosParametros(const QStringList& parametros);

// The company of the "DEFAULT COMPANY" parameter; 1 when missing or not a number.
int EmpresaPadraoDosParametros(const QStringList& parametros);

// Whether the two clocks are within three hours of each other (either way).
bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local);

inline const QString kAvisoRelogio =
    QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

}  // namespace norix::module
