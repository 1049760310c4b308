// Printer graphics from the station: "&Carregar GRF" and the items of the current order.
#include "U_ImpressaoEtiquetaInternaGRF.h"
#include "U_ImpressaoEtiquetas.h"

#include <QPushButton>

namespace norix::station {

void TF_ImpressaoEtiquetas::ReabreGRF() {
    const db::Query& ordem = *ordens->Q_OrdemProducao;
    const QVariant id = ordem.active() && !ordem.isEmpty() && !ordem.eof()
                            ? ordem.fieldByName(QStringLiteral("ID_TABELA_PCP"))
                            : QVariant();
    if (grf->Reabre(id))
        btnCarregarGRF->setVisible(true);
}

void TF_ImpressaoEtiquetas::btnCarregarGRFClick() {
    labels::TF_ImpressaoEtiquetaInternaGRF pacotes(this);
    grf->ListaLayouts();
    pacotes.ShowModal();
}

}  // namespace norix::station
