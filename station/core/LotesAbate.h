#pragma once

#include "database/Query.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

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

// A row of the grid that cannot be posted: the message for the operator and the box that takes
// the focus.
struct RecusaLoteAbate {
    enum class Campo { NumeroLote, Pecas };
    QString mensagem;
    Campo foco = Campo::NumeroLote;
    static constexpr int tamanhoFonte = 15;
};

// The slaughter lots of the station: those linked to the order (`Q_LoteAbateOrdemProducao`), the
// lots of the product's last box in the order (`Q_UltimoLoteInformado`) and the grid the operator
// types the box's lots into (`Q_LoteAbate`, never written back by itself).
//
// The grid behaves as the in-memory dataset it stands for: its current row is browsed, edited or
// being inserted; a row is posted only once it names a slaughter lot of the order's raw material
// and its pieces (`ValidaLoteOP`), and every post or delete makes the box's piece count the sum of
// the rows (`SomaPecasLoteAbate`).
class LotesAbate {
public:
    explicit LotesAbate(QObject* dono = nullptr);

    // Whether boxes of the product list their slaughter lots; `porDestino`: the line's
    // lote_abate_etiqueta_op_destino = 1 (then the sales order's destination must use them too).
    static bool ProdutoExigeLoteAbate(const std::optional<ProdutoLoteAbate>& produto, bool porDestino);
    // Whether the destination of the sales order (the default domestic one when the order has
    // none) lists slaughter lots on its boxes.
    static bool DestinoUsaLoteAbateTesteira(const QVariant& idOrdemVenda);

    // The order the grid's lots must belong to; its lots, newest number first (order 0: none,
    // nothing is read), and an empty grid.
    void CarregaLotesAbateOrdem(double idOrdem);
    // A grid row without its lot sequence is dropped; an empty grid then takes the lots of the
    // product's last box in the order, each row posted as typed (a lot no longer in the order's
    // raw material is left out). Database errors leave the grid as it was.
    void CarregaUltimoLoteInformado(const QString& codigoProduto, double idOrdem);

    // The grid.
    enum class Estado { Navegacao, Edicao, Insercao };
    const QList<LinhaLoteAbate>& linhas() const { return linhas_; }
    int linhaAtual() const { return atual_; }
    Estado estado() const { return estado_; }
    bool emEdicao() const { return estado_ != Estado::Navegacao; }
    const LinhaLoteAbate* atual() const {
        return atual_ >= 0 && atual_ < linhas_.size() ? &linhas_[atual_] : nullptr;
    }
    // What the operator types in the current row's boxes: the row goes into edit mode first (an
    // empty grid starts a new row).
    void defineSequencia(const QVariant& sequencia);
    void definePecas(const QVariant& pecas);
    // A new row at the end, current and being inserted; the row being edited is posted first (none
    // is added when it cannot be).
    std::optional<RecusaLoteAbate> insere();
    // Posts the row being edited or inserted (`Q_LoteAbateBeforePost`, `Q_LoteAbateAfterPost`).
    std::optional<RecusaLoteAbate> posta();
    // Gives up the edit: a row being inserted goes away, an edited row gets its values back.
    void cancela();
    // Ctrl+Del: the current row goes away (a row being inserted is only given up).
    void exclui();
    // The row being edited is posted when its pieces are typed, else given up (the arrows, and
    // what "Confirma (F5)" posts).
    std::optional<RecusaLoteAbate> assenta();
    // Up and Down: the row being edited is settled first; Up stops at the first row, Down at the
    // last row appends a new one (`novaLinha`).
    std::optional<RecusaLoteAbate> acima();
    struct Abaixo {
        std::optional<RecusaLoteAbate> recusa;
        bool novaLinha = false;
    };
    Abaixo abaixo();
    // A row as the operator picks it (the row being edited is settled first).
    std::optional<RecusaLoteAbate> vaiPara(int linha);
    // The first row becomes current; an edit not posted is given up.
    void primeira();
    // Drops the rows without pieces (0 or none typed): those lots are not in the box.
    void removeSemPecas();
    int somaPecas() const;  // the box's pieces: those of all its lots (`SomaPecasLoteAbate`)

    // The row's slaughter lot must be one of the order's raw material, and its pieces more than 0;
    // the row takes the lot's id and number.
    std::optional<RecusaLoteAbate> ValidaLoteOP(LinhaLoteAbate& linha);

    // The slaughter lots of a registered box ("Lote Abate", "Quantidade"), newest link first.
    void ResumoLote(const QVariant& idLoteEntrada);

    db::Query* Q_LoteAbateOrdemProducao = nullptr;
    db::Query* Q_UltimoLoteInformado = nullptr;
    db::Query* Q_ResumoLote = nullptr;

private:
    LinhaLoteAbate* linhaAtual_() {
        return atual_ >= 0 && atual_ < linhas_.size() ? &linhas_[atual_] : nullptr;
    }
    void edita();
    void removeAtual();

    QList<LinhaLoteAbate> linhas_;
    int atual_ = -1;
    Estado estado_ = Estado::Navegacao;
    LinhaLoteAbate original_;  // the edited row as it was
    double idOrdem_ = 0;
};

}  // namespace norix::station
