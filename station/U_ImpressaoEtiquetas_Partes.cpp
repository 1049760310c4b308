#include "U_ImpressaoEtiquetas.h"

namespace norix::station {

// What the parts of the station read from product entry: a column of the product being produced,
// its dates, and whether its boxes list their slaughter lots.

QVariant TF_ImpressaoEtiquetas::campoProduto(const QString& coluna) const {
    return entradaProduto ? entradaProduto->detalhe(coluna) : QVariant();
}

DatasProduto TF_ImpressaoEtiquetas::DatasDoProduto() const {
    DatasProduto datas;
    if (!entradaProduto || !entradaProduto->temProduto())
        return datas;
    const db::Query& produto = *entradaProduto->Q_DetalhesProduto;
    auto coluna = [&](const QString& nome) {
        return produto.hasField(nome) ? produto.fieldByName(nome) : QVariant();
    };
    datas.aberto = true;
    datas.data_etiqueta = coluna(QStringLiteral("DATA_ETIQUETA"));
    datas.data_producao = coluna(QStringLiteral("DATA_PRODUCAO"));
    datas.DATA_ABATE = coluna(QStringLiteral("DATA_ABATE"));
    return datas;
}

std::optional<ProdutoLoteAbate> TF_ImpressaoEtiquetas::ProdutoComLoteAbate() const {
    if (!entradaProduto || !entradaProduto->temProduto())
        return std::nullopt;
    return ProdutoLoteAbate{entradaProduto->detalheInt(QStringLiteral("LOTE_ABATE_ETIQUETA")),
                            entradaProduto->detalhe(QStringLiteral("ID_ORDEM_VENDA"))};
}

void TF_ImpressaoEtiquetas::LimpaBuffersBalanca() {
    if (ComPortBalanca && ComPortBalanca->connected())
        ComPortBalanca->clearBuffers(true, true);
}

}  // namespace norix::station
