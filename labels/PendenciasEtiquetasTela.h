#pragma once

#include "PendenciasEtiquetas.h"
#include "TrabalhoEtiquetas.h"

#include <QList>
#include <memory>

// The pending-box dialog of the station's start: the boxes the terminal's label journal still
// holds, resolved against the database, shown to the operator one by one (number, product,
// weight, time) with what may be done to each. Nothing is done to a box without the operator's
// choice; a box the operator leaves undecided stays for the next start.
namespace norix::labels {

inline const QString kTituloPendencias = QStringLiteral("Caixas pendentes");

// `database` is the station's connection (screen thread); "Imprimir" sends the box's label
// through `executor`. Returns the states of the labels sent.
QList<std::shared_ptr<EstadoTrabalho>> MostraPendenciasEtiquetas(db::Database& database,
                                                                 ExecutorEtiquetas& executor);

}  // namespace norix::labels
