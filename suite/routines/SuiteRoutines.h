#pragma once

#include "database/Database.h"

#include <QString>
#include <QVariant>

// The suite's server routines, behind one interface. Each is written once in portable SQL over
// the SQL functions of the schema (PostgreSQL) or of the connection (SQLite).
namespace norix::suite {

// NORIX.PKG_NORIX.SET_EMPRESA / Get_Empresa: the session's current company (Null when unset).
void setEmpresa(db::Database& database, const QVariant& empresa);
QVariant getEmpresa(db::Database& database);
// NORIX.SET_NLS_PARAMETERS: the session's language and format settings.
void setNlsParameters(db::Database& database);
// NORIX.PERMISSAO_EMPRESA: whether the session's user may work for the company.
bool permissaoEmpresa(db::Database& database, const QVariant& empresa);
// NORIX.PKG_ERRO.MENSAGEM_ERRO: a short Portuguese message for a raw database error text.
QString mensagemErro(db::Database& database, const QString& texto);
// NORIX_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO: records that a layout was used now.
void setarDataUtilizacao(db::Database& database, double idLayoutExp);
// NORIX_PCP.PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA: stores a scale item's port.
void setarPortaSerialBalanca(db::Database& database, double idParametroBalancaItem, const QString& porta);

// Registers the SQLite side of the SQL functions on every connection opened from now on, and
// carries the session company over to worker connections. Idempotent.
void installSessionSupport();

}  // namespace norix::suite
