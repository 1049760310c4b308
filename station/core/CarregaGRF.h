#pragma once

#include "database/Query.h"

#include <QObject>
#include <QVariant>

namespace norix::station {

// The station's part in printer graphics, without widgets: `Q_GRF`, the items of the current order
// (under IN-list key 88) with the layouts they print, read again whenever a product is entered;
// "&Carregar GRF" is offered once the order has an item, and lists the items' layouts under key
// 99 for the package form.
class CarregaGRF {
public:
    explicit CarregaGRF(QObject* dono = nullptr);

    db::Query* Q_GRF = nullptr;

    // Reads the items of order `idTabelaPcp` (a null or non-positive id: none); true when the
    // order has an item, so that the button shows.
    bool Reabre(const QVariant& idTabelaPcp);
    // Lists under key 99 every layout of every item (primary, secondary, reprocess, pallet and
    // the company's homogeneous pallet layout; a missing one as 0).
    void ListaLayouts();
};

}  // namespace norix::station
