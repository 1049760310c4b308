#pragma once

#include "database/Query.h"

#include <QObject>
#include <QString>

namespace norix::station {

// The orderings of the product/process grid; the value is the index of "Classificar por" and the
// name the marked section of the statement that is switched on.
enum class TOrdemProdutosProcesso { DESCRICAO, CODIGO_PRODUTO, MAIS_PRODUZIDO };

// The per-product progress of an order on a process (lines with process steps): what each
// product's item asks for, the weight and boxes produced, and the percentage done.
class ProdutosProcessos {
public:
    explicit ProdutosProcessos(QObject* dono = nullptr);

    // `atualizarGridProdutosProcessos`: reopens the grid's rows, back on the product that was
    // current; an empty result leaves the rows closed.
    void atualiza(const QString& nomeTerminal, TOrdemProdutosProcesso ordem, int filtroMinhaEstacao,
                  qint64 idProcesso, qint64 idTabelaPcp);
    QString produtoAtual() const;
    // Products of the line's process steps are assigned to this terminal (its "Minha Estação").
    static bool TerminalTemProdutos(const QString& nomeTerminal);

    db::Query* Q_SaldoProducao = nullptr;
};

// "produced / to produce KG" with one decimal, point decimals and comma thousands.
QString DescricaoPercentual(double produzido, double produzir);

}  // namespace norix::station
