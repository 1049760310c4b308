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

    // Product entry calls the scale switch, the confirmation, the dates, the slaughter-lot panel, the
    // pre-label button, the production lot and the stop control.
    ganchosProduto.Desliga = [this] { Desliga(); };
    ganchosProduto.ConfiguraPainelLoteAbate = [this] { ConfiguraPainelLoteAbate(); };
    ganchosProduto.AtualizaBotaoPreEtiqueta = [this] { AtualizaBotaoPreEtiqueta(); };
    ganchosProduto.BuscaLote = [this] { BuscaLote(); };
    ganchosProduto.loteSobra = [this] { return estado.loteSobra; };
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

    // The slaughter-lot panel asks product entry whether the product lists its slaughter lots.
    rotinas.produtoLoteAbate = [this]() -> std::optional<ProdutoLoteAbate> {
        if (!entradaProduto || !entradaProduto->temProduto())
            return std::nullopt;
        return ProdutoLoteAbate{entradaProduto->detalheInt(QStringLiteral("LOTE_ABATE_ETIQUETA")),
                                entradaProduto->detalhe(QStringLiteral("ID_ORDEM_VENDA"))};
    };

    // The production date reads the label and slaughter dates of the product's order item.
    rotinas.datasProduto = [this] {
        DatasProduto datas;
        if (!entradaProduto || !entradaProduto->temProduto())
            return datas;
        datas.aberto = true;
        datas.data_etiqueta = entradaProduto->detalhe(QStringLiteral("DATA_ETIQUETA"));
        datas.DATA_ABATE = entradaProduto->detalhe(QStringLiteral("DATA_ABATE"));
        return datas;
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
