#pragma once

#include "ParametrosEstacao.h"
#include "Pesos.h"
#include "StationContext.h"
#include "StationState.h"
#include "database/Query.h"

#include <QObject>
#include <optional>

namespace norix::station {

// The piece count a product presets and whether the operator may change it.
struct PresetPecas {
    int quantidade = 0;
    bool editavel = false;
};

// What the piece preset of a product depends on.
struct RegraPecas {
    bool exigeEtiquetaInterna = false;
    bool porcionado = false;
    int pecasPorcionado = 0;
    bool loteAbateComPainel = false;   // slaughter-lot product with the lot panel shown
    bool reimpressaoOuTendal = false;  // operation "RE" or a carcass-with-bone line
    int informarQtdePecas = 0;         // the line's INFORMAR_QTDE_PECAS
    int quantidadeEmbalagem = 0;
    int qtdMinimaPecas = 0;
    int qtdMaximaPecas = 0;
};
PresetPecas PecasDoProduto(const RegraPecas& regra);
// Carcass-with-bone lines: one piece per internal label, else the box's count when the line lets
// the operator type it, else one.
PresetPecas PecasTendal(bool exigeEtiquetaInterna, int informarQtdePecas, int quantidadeEmbalagem);

// The description size of the product label: 24 points up to 30 characters, 21 up to 40, else 18.
int TamanhoFonteDescricao(const QString& descricao);

// Product entry without widgets: the product details (`Q_DetalhesProduto`) every later step reads,
// the checks a product must pass, the packaging and container tares (`Q_Tara`,
// `Q_RecipienteIndustrial`) and the standard weight. Everything runs on "Data_Base" with bound
// values.
class EntradaProduto {
public:
    EntradaProduto(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                   QObject* dono = nullptr);

    db::Query* Q_DetalhesProduto = nullptr;
    db::Query* Q_Tara = nullptr;
    db::Query* Q_RecipienteIndustrial = nullptr;

    // The product details are open with a product.
    bool temProduto() const;
    QVariant detalhe(const QString& coluna) const;
    int detalheInt(const QString& coluna) const { return detalhe(coluna).toInt(); }
    double detalheFloat(const QString& coluna) const { return detalhe(coluna).toDouble(); }
    bool porcionado() const;  // the product came from a portioned product's label

    // Reopens the details of a product under an order item (order 0: the product alone); the
    // row's LIMITE_PESO is the least weight that counts as a box for the station's origin.
    void AbreDetalhes(qint64 ordemProducao, qint64 idItem, const QString& codigoProduto,
                      const QString& origem);

    // The product has an EAN: whether it needs pre-weighing; none when it has no EAN.
    std::optional<bool> EanCadastrado(const QString& codigoProduto) const;
    // The newest block record of the product's material is a block ('B').
    bool ProdutoBloqueado(const QString& codigoProduto) const;
    // The description of a production lot number of the line's company; Null when none.
    QVariant DescricaoLote(const QVariant& numeroLote) const;
    // PESO_LIQUIDO of a product, 0 when missing.
    double PesoLiquidoProduto(const QString& codigoProduto) const;
    // The session's user may register standard weights (NORIX_RH.FUNCIONARIO.UTILIZA_PESO_PADRAO);
    // read again once the parameter record was.
    bool UsuarioUsaPesoPadrao() const;
    // Piece control and the date source of the order's slaughter destination (operation "P"):
    // sets `utilizaControlePC` and `DataProducaoDataAbate`.
    void ConfiguraControlePecas();

    // The product search's statement: the products with an active item of an active order of the
    // line (and of the process, when given; of started orders under production control) that have
    // an EAN of the company and whose material is not blocked, by their production priority.
    static QString PesquisaProdutos(qint64 empresa, qint64 linha, qint64 processo, bool controleProducao);

    // Tares. `ConfiguraTaraRecipiente`: whether the product uses industrial containers (its rod
    // tare goes into the state; the container list is reopened when it does).
    bool ConfiguraTaraRecipiente(const QString& codigoProduto);
    // The container and rods of the line's newest box of the product today; none when there is
    // none or it had no container.
    struct RecipienteSugerido {
        qint64 idRecipiente = 0;
        int varas = 0;
    };
    std::optional<RecipienteSugerido> SugereRecipiente(const QString& codigoProduto) const;
    // The container's tare for `varas` rods of the container list's current row; all 0 when the
    // panel is hidden or the list is closed.
    TaraRecipiente AtualizaTaraRecipiente(bool painelVisivel, int varas);
    // Recomputes the box's tare for the piece count; false (tare unchanged from 0) when the
    // packaging registration makes it negative.
    bool Atualiza_Tara(int pecas, const QVariant& idItem);

private:
    void calculaColunasTara();

    StationContext& contexto_;
    StationState& estado_;
    ParametrosEstacao& parametros_;
    // UsuarioUsaPesoPadrao as read at the parameter record's read `usaPesoPadraoLido_`.
    mutable std::optional<bool> usaPesoPadrao_;
    mutable int usaPesoPadraoLido_ = -1;
};

}  // namespace norix::station
