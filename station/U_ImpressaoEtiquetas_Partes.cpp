#include "U_ImpressaoEtiquetas.h"

#include "U_ControleParadaProducao.h"

#include <QPushButton>

namespace norix::station {

// The station's parts call each other through hooks, so that each part can be built and tested on
// its own; here they are joined for the station as it runs.
void TF_ImpressaoEtiquetas::LigaPartes() {
    // Weighing reads the product being produced from product entry.
    campoProduto = [this](const QString& coluna) {
        return entradaProduto ? entradaProduto->detalhe(coluna) : QVariant();
    };

    // Product entry calls the scale switch, the confirmation, the dates and the stop control. The
    // slaughter-lot panel and the pre-label button also set the piece field's read-only state; they
    // are left out of product entry until their order with its piece presets is settled.
    ganchosProduto.Desliga = [this] { Desliga(); };
    ganchosProduto.BitBtn31Click = [this] { BitBtn31Click(BitBtn3); };
    ganchosProduto.CarregaLotesAbateOrdem = [this](qint64 idTabelaPcp) {
        CarregaLotesAbateOrdem(static_cast<double>(idTabelaPcp));
    };
    ganchosProduto.AtualizaDataProducao = [this] { AtualizaDataProducao(); };
    ganchosProduto.ConfiguraDataImpressao = [this] { ConfiguraDataImpressao(); };
    ganchosProduto.setIdTabelaPCP = [this](qint64 idTabelaPcp) {
        if (F_ControleParadaProducao)
            F_ControleParadaProducao->setIdTabelaPCP(idTabelaPcp);
    };

    // The key map's actions that belong to the tares and the scale.
    rotinas.Atualiza_Tara = [this] { Atualiza_Tara(); };
    rotinas.AtualizaPesoPadrao = [this] { AtualizaPesoPadrao(); };
    rotinas.limpaBuffersBalanca = [this] {
        if (ComPortBalanca && ComPortBalanca->connected())
            ComPortBalanca->clearBuffers(true, true);
    };
}

}  // namespace norix::station
