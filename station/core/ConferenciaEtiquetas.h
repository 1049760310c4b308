#pragma once

#include "StationState.h"

#include <QList>
#include <QString>

namespace norix::station {

// The internal-label checking: the operator reads the internal labels of a box (and a scanned
// code) and confirms them. Until it is built, nothing is confirmed: a product that requires its
// internal labels cannot be confirmed.
class ConferenciaEtiquetas {
public:
    virtual ~ConferenciaEtiquetas() = default;
    // True when the operator confirms, with the labels then read in `etiquetas`.
    virtual bool Confere(const QString& codigoLido, QList<TEtiquetaInterna>& etiquetas) = 0;
};

class ConferenciaEtiquetasIndisponivel : public ConferenciaEtiquetas {
public:
    bool Confere(const QString&, QList<TEtiquetaInterna>&) override { return false; }
};

}  // namespace norix::station
