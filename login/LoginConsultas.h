#pragma once

#include "database/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The statements of the station login and the routines it runs without a screen. Every value
// reaches the database as a bound parameter, the session user included (computed here, never
// asked of the server inside a statement).
namespace norix::login::consultas {

// Statements of the login's datasets (set on the form's queries).
QStringList sqlDireitos();                // :usuario
QStringList sqlLinha();                   // :codigo_empresa, :usuario
QStringList sqlLinhaPadrao();             // :codigo_empresa, :usuario
QStringList sqlProcesso();                // :ID_LINHA_PRODUCAO
QStringList sqlDireitosUsuarioEstorno();  // :codigo_empresa, :usuario

// The process-type letters the user may label, from the current row of the rights dataset, in
// the order deboning, offal, hanging meat, sausages, processed goods. No row = none.
QStringList LetrasDireitos(const db::Query& direitos);
// Rewrites the IN-list under key 0 with those letters.
void GravaDireitosClausulaIn(const QStringList& letras);

// Whether the company registers production by production location. No row or any failure: false.
bool UsaProducaoPorLocal(const QVariant& codigoEmpresa);
// The user's first production location in the company; nothing when there is none or the
// lookup fails.
std::optional<int> BuscaLocalProducao(const QVariant& codigoEmpresa, const QString& usuario);
// Whether the line has a production order running (started or suspended, neither closed).
bool ExisteOrdemProducaoAtiva(const QVariant& idLinhaProducao);
// Why the printer port typed or chosen may not be stored for this terminal: it names none of the
// ports the printer channels take under the terminal's rights (the same check every label's port
// passes). Nothing when it may; an empty port stores no printer and passes.
std::optional<QString> RecusaPortaImpressora(const QString& porta);
// Stores the terminal's first printer port (an empty port is stored as empty).
void GravaPortaImpressora(const QVariant& idParametroBalanca, const QString& porta);

// The text shown when the line has no running order.
QString MensagemSemOrdemAtiva(const QVariant& idLinha, const QString& descricao);
// The text shown when production by location is on and the user has no location.
QString MensagemSemLocalProducao(const QString& usuario);

}  // namespace norix::login::consultas
