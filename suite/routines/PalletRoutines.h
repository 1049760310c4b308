#pragma once

#include "database/Database.h"

#include <QVariant>

// The suite's routines of pallets, called from the module.
namespace norix::suite {

// NORIX_PCP.PKG_PALLET.ALOCAR_PALLET: stores a pallet at a warehouse address and its cold chamber
// (the pallet row records both), in the caller's transaction. Raises UserError when the pallet or
// the address does not exist.
void alocarPallet(db::Database& database, const QVariant& idPallet, const QVariant& idEndereco,
                  const QVariant& idCamara);

}  // namespace norix::suite
