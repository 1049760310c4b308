#pragma once

#include "database/Query.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace norix::station {

// What the slaughter-lot panel needs of the product: whether its boxes list their slaughter lots
// (LOTE_ABATE_ETIQUETA) and the sales order it is produced for.
struct ProdutoLoteAbate {
    int LOTE_ABATE_ETIQUETA = 0;
    QVariant id_ordem_venda;
};

// One row of the lot entry grid (`Q_LoteAbate`): kept in memory for one box.
struct LinhaLoteAbate {
    QVariant numero_lote;
    QVariant id_lote_abate;
    QVariant quantidade_peca;
    QVariant sequencia;
};

// The slaughter lots of the station: those linked to the order (`Q_LoteAbateOrdemProducao`), the
// lots of the product's last box in the order (`Q_UltimoLoteInformado`) and the grid the operator
// types the box's lots into (`Q_LoteAbate`, never written back by itself).
class LotesAbate {
public:
    explicit LotesAbate(QObject* dono = nullptr);

    // Whether boxes of the product list their slaughter lots; `porDestino`: the line's
    // lote_abate_etiqueta_op_destino = 1 (then the sales order's destination must use them too).
    static bool ProdutoExigeLoteAbate(const std::optional<ProdutoLoteAbate>& produto, bool porDestino);
    // Whether the destination of the sales order (the default domestic one when the order has
    // none) lists slaughter lots on its boxes.
    static bool DestinoUsaLoteAbateTesteira(const QVariant& idOrdemVenda);

    // The lots of the order, newest number first (order 0: none), and an empty grid.
    void CarregaLotesAbateOrdem(double idOrdem);
    // A grid row without its lot sequence is dropped; an empty grid then takes the lots of the
    // product's last box in the order. Database errors leave the grid as it was.
    void CarregaUltimoLoteInformado(const QString& codigoProduto, double idOrdem);

    // The grid.
    const QList<LinhaLoteAbate>& linhas() const { return linhas_; }
    int linhaAtual() const { return atual_; }
    bool emEdicao() const { return emEdicao_; }
    LinhaLoteAbate* atual() { return atual_ >= 0 && atual_ < linhas_.size() ? &linhas_[atual_] : nullptr; }
    // A new row at the end, current and being inserted.
    void insere();
    // The row being edited or inserted is kept when its pieces are typed, else dropped.
    void confirmaOuCancela();
    // Up and Down in the grid: the row being edited is settled first. Down at the last row
    // appends a new one; returns true then (the lot-number box takes the focus).
    void acima();
    bool abaixo();
    // The first row becomes current (the row being edited is settled first).
    void primeira();
    // Drops the rows without pieces (0 or none typed): those lots are not in the box.
    void removeSemPecas();
    int somaPecas() const;  // the box's pieces: those of all its lots

    db::Query* Q_LoteAbateOrdemProducao = nullptr;
    db::Query* Q_UltimoLoteInformado = nullptr;

private:
    QList<LinhaLoteAbate> linhas_;
    int atual_ = -1;
    bool emEdicao_ = false;
};

}  // namespace norix::station
