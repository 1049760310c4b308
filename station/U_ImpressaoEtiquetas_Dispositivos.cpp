#include "U_ImpressaoEtiquetas.h"

#include "errors/UnexpectedErrors.h"
#include "serial/DeviceSupervisor.h"

#include <QLabel>

// The scale and the serial reader kept open while the station runs: a device that goes away
// (unplugged, a scale that restarts) turns the scale's light red and is reopened by itself; the
// start of production (F1) reopens at once one that looks connected but is dead.
namespace norix::station {

void TF_ImpressaoEtiquetas::LigaDispositivos() {
    supervisorBalanca = new serial::DeviceSupervisor(this);
    supervisorLeitor = new serial::DeviceSupervisor(this);
    // The light follows the scale at once, not at its next tick only.
    connect(supervisorBalanca, &serial::DeviceSupervisor::lost, this,
            [this] { errors::guarded([&] { Timer1Timer(); }); });
    connect(supervisorBalanca, &serial::DeviceSupervisor::restored, this,
            [this] { errors::guarded([&] { Timer1Timer(); }); });
}

void TF_ImpressaoEtiquetas::SupervisionaBalanca(const TParametrizacaoPeriferico& parametro) {
    if (parametro.balancaComunicacao == u"S" && ComPortBalanca && !parametro.PortaComunicacao.isEmpty())
        supervisorBalanca->supervise(ComPortBalanca.data());
    else if (parametro.balancaComunicacao == u"I" && ssClientBalanca)
        supervisorBalanca->supervise(ssClientBalanca.data());
    else
        supervisorBalanca->stop();
}

// A reader that did not open at all keeps the port name it had (its record's settings are put on
// the port only when the device is there): it is opened again by the next start of production.
void TF_ImpressaoEtiquetas::SupervisionaLeitor() {
    if (ComPortLeitor->connected())
        supervisorLeitor->supervise(ComPortLeitor);
    else
        supervisorLeitor->stop();
}

void TF_ImpressaoEtiquetas::VerificaDispositivos() {
    supervisorBalanca->verify();
    supervisorLeitor->verify();
}

void TF_ImpressaoEtiquetas::SinalizaPerdaBalanca() {
    const bool perdida = supervisorBalanca && supervisorBalanca->deviceLost();
    StatusBalanca->setPerdida(perdida);
    const QString dica =
        perdida ? QStringLiteral("Balança desconectada, reconectando: ") + supervisorBalanca->problem()
                : QString();
    if (StatusBalanca->toolTip() != dica)
        StatusBalanca->setToolTip(dica);
}

}  // namespace norix::station
