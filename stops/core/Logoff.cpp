/*
 * Default ending: exits the Qt event loops with code 0.
 */
#include "Logoff.h"

#include <QCoreApplication>

namespace norix::stops {

void EncerramentoPorEventLoop::encerraAplicacao() {
    QCoreApplication::exit(0);
}

}  // namespace norix::stops
