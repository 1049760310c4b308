#include "U_ImpressaoEtiquetas.h"

namespace norix::station {

// Turns the station's state into one label job. Not wired yet: no job is started and no number is
// taken.
QString TF_ImpressaoEtiquetas::ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa,
                                               bool somenteImpressao) {
    Q_UNUSED(qtdEtq);
    Q_UNUSED(somenteImpressao);
    return numeroCaixa;
}

}  // namespace norix::station
