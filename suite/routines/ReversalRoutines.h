#pragma once

#include "database/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The suite's routines of a label reversal (NORIX_PCP.PKG_LOTE_ENTRADA), called from the module.
// Each runs on the connection it is given, in the caller's transaction.
namespace norix::suite {

// APAGAR_PROCESSOS_FABRICACAO: removes the fabrication processes recorded for a production row.
void apagarProcessosFabricacao(db::Database& database, const QVariant& idLoteEntrada);

// ESTORNA_LOTE_ENTRADA: reverses a production row with its motive (Null: none given). Without the
// approval workflow (NORIX.CONFIG_NORIX.UTILIZA_WF_PRODUCAO 0 or Null) the reversal takes effect
// at once: the row is marked reversed (ESTORNO 1) and taken off its pallet. Under the workflow the
// row is marked waiting for approval (ESTORNO 2) and stays where it is. Either way the reversal is
// recorded (user, time, motive, pallet). Raises UserError when the row does not exist, is already
// reversed or was shipped. Returns true when the reversal went to approval.
bool estornaLoteEntrada(db::Database& database, const QVariant& idLoteEntrada,
                        const QVariant& idMotivoEstorno, const QDateTime& quando = {});

}  // namespace norix::suite
