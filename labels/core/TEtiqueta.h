#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace norix::labels {

// A slaughter lot of the box and its pieces.
struct TLoteAbate {
    QVariant idLoteAbate;
    QVariant quantidadePeca;
};

// One label being produced: the values a job copies when it is created. The screen objects the
// station refreshes are not part of it; the additional layout parameters are a copy of their rows
// (name, value), taken on the screen thread.
struct TEtiqueta {
    int iteracaoEtiquetas = 0;
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    QVariant idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool usaSpoolImpressora = false;
    bool imprimeTesteira = true;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    int qtdEtiquetas = 1;
    bool validaQtdMinima = false;
    int qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    int qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    bool ImprimePallet = false;  // the label of a pallet (its number "ISENTO")
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    QVariant idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    int qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    QDateTime dataProducao;
    QDateTime dataImpressa;
    bool validarDataValidade = false;
    QDateTime dataValidade;
    QVariant dataAbate;
    QVariant dataCongelamento;
    QVariant sexo;
    int producao = 0;
    int reimpressao = 0;
    int reprocessamento = 0;
    int reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    QVariant idLocalProducao, tipoEmbalagem, idOrdemVenda, sequencialPedido, idTabelaPcp, idItemTabelaPcp,
        idLoteAnteriorRep;
    QString cracha;
    QVariant idCarcacaPesagem;
    QVariant idLoteEntrada;
    int banda = 0;
    double idLinhaProducao = 0;
    QVariant codigoEmpresa;
    bool validaIdiomaProduto = false;
    QVariant idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    QString sqlFixaImpressao;
    QVariant codigoCliente, codigoProdutoSimilar, sequencialProdutoSimilar, idPallet, idGancheira;
    // The box goes onto its order item's open pallet, chosen when the box is registered (`idPallet`
    // then names it); a pallet opened for it gets this storage and dismantling flag.
    bool montaPallet = false;
    QVariant codigoAlmoxarifadoPallet;
    int desmontarPallet = 0;
    int atualizaLoteAbate = 0;
    QString nomeTerminal;
    QList<TLoteAbate> listaLoteAbate;
    double pesoPadraoReal = 0;
    // Where the weight came from, recorded with the production row: "BALANCA" (the scale),
    // "ARQUIVO" (the scale simulation file) or "PADRAO" (the standard weight); empty = not known.
    QString origemPeso;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    double qtdeVara = 0, idRecipienteIndustrial = 0, taraTotalVara = 0, pesoRecipiente = 0;
    QString rastreabilidade;
    // Ids of the internal labels read for this box (a copy of the station's query, taken on the
    // screen thread when the job is created).
    QList<qint64> etiquetasInternasLidas;
    // Rows of the additional-parameter query ("parametro", "valor"); empty when it is not set.
    QList<QPair<QString, QString>> parametrosAdicionais;
    bool etiquetaInterna = false;
    bool atualizarQuantidadeEtiquetasInternasImpressas = false;
    QString dataBaseName;
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    QString codigoBarrasEtiquetaInterna;
    QVariant idRecepcaoOrigem, idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
};

}  // namespace norix::labels
