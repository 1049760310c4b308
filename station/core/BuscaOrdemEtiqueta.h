#pragma once

#include "database/Query.h"

#include <QObject>
#include <QString>
#include <optional>

namespace norix::station {

// What an order label holds: "OP" + the order (characters 3-11) + the product code (12 on), for a
// boning-weighing label; any other text is the order itself.
struct CodigoEtiquetaOrdem {
    QString tipo;  // the first two characters
    QString idTabelaPcp;
    QString codigoProduto;
    bool etiquetaOP() const { return tipo == u"OP"; }
};
CodigoEtiquetaOrdem DecodificaEtiquetaOrdem(const QString& texto);

// The order and product an order label selects.
struct OrdemDaEtiqueta {
    qint64 idTabelaPcp = 0;
    QString codigoProduto;  // empty: a grouped process whose product no technical sheet names
};

// The order label field of the station ("Etiqueta O.P(F7)") without widgets: `Q_BuscaOP` finds
// the order a scanned label stands for. A plain order number gives that order's items of the
// login's process; an "OP" label (a boning weighing of an order's product) is followed to the order
// that consumed it, whose item's product is produced now (on a line with grouped processes, the
// product whose technical sheet has it as a material).
class BuscaOrdemEtiqueta {
public:
    explicit BuscaOrdemEtiqueta(QObject* dono = nullptr);

    static inline const QString kNaoLocalizada =
        QStringLiteral("Ordem de Produção não Localizada para a Etiqueta Lida!");
    static constexpr int kTamanhoMensagem = 15;

    // None: no order for the label.
    std::optional<OrdemDaEtiqueta> Busca(const QString& texto, qint64 idProcesso);

    db::Query* Q_BuscaOP = nullptr;
    db::Query* Q_ProdutoFichaTecnica = nullptr;
};

}  // namespace norix::station
