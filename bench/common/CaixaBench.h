/*
 * Builds the label request for one benchmark box. All plant identifiers are fixed, and the flags
 * for generating the entry lot, validating and printing are switched on. Benchmarks vary only the
 * port, label count, net weight and terminal.
 */
#pragma once

#include "TEtiqueta.h"

#include <QDateTime>
#include <QString>

namespace norix::bench {

// One box of the benchmarks' plant (line 1, order 500, item 600, lot 42, product 101, layout 30),
// printed to `porta`.
inline labels::TEtiqueta CaixaBench(const QString& porta, int quantidade = 1, double peso = 12.5,
                                    const QString& terminal = QStringLiteral("BALANCA-01")) {
    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.OrdemProducaoGenerica = true;
    e.qtdEtiquetas = quantidade;
    e.idLayoutImpressao = 30;
    e.portaImpressora = porta;
    e.idLinhaProducao = 1;
    e.idTabelaPcp = 500;
    e.idItemTabelaPcp = 600;
    e.numeroLote = 42;
    e.idParametroLote = 1;
    e.codigoProduto = QStringLiteral("101");
    e.sequencialProduto = 101;
    e.unidadeMedidaProduto = QStringLiteral("K");
    e.qtdPC = 10;
    e.pesoLiquido = peso;
    e.origemProcessoLinha = QStringLiteral("P");
    e.operacaoProcessoTela = QStringLiteral("PR");
    e.nomeTerminal = terminal;
    // One clock reading feeds all three dates. The printed date equals the production date, and a
    // box produced at 10:00 on day 1 is valid until 10:00 on day 31.
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(30);
    return e;
}

}  // namespace norix::bench
