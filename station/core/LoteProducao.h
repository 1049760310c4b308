#pragma once

#include "StationContext.h"
#include "StationState.h"
#include "database/Query.h"

#include <QObject>
#include <QString>
#include <optional>

namespace norix::station {

// A production lot as the station shows it: its number and description, and its operation.
struct LoteEncontrado {
    QString numero;  // "Número do Lote"
    QString descricao;
    QString operacao;
    qint64 id = 0;
};

// The production lot the station's boxes are made under, without widgets: the default lot
// (`Q_BuscaLote` with one of its two statements) and the lot's parameters (`Q_ParametroLote`).
// A lot is offered only to the users listed for it. Everything runs on "Data_Base" with bound
// values.
class LoteProducao {
public:
    LoteProducao(StationContext& contexto, StationState& estado, QObject* dono = nullptr);

    // The order item's lot, and the user's lots of the station's operation.
    static const QString sqlBuscaLoteOP;
    static const QString sqlBuscaLote;

    db::Query* Q_BuscaLote = nullptr;
    db::Query* Q_ParametroLote = nullptr;

    // The order has a programming date (it is not a generic order).
    static bool OrdemProgramada(double idTabelaPcp);
    // The lot of the order item (`doItem`: its order and item), or else the first of the user's
    // lots of the line's company and the station's origin for the station's operation; none when
    // the user may use none. `operacao_lote` takes the lot's operation (empty without a lot).
    std::optional<LoteEncontrado> BuscaLote(bool doItem, double idTabelaPcp, const QString& idItem);
    // Loads the parameters of a lot number of the line's company into the station's state; the
    // lot's description, or none when the number is no lot of the company.
    std::optional<QString> CarregaParametrosLote(const QString& numeroLote);

private:
    StationContext& contexto_;
    StationState& estado_;
};

// A lot number as the operator reads it: a whole number without decimals (numbers come back from
// the servers as numerics); other text as it is.
QString TextoNumeroLote(const QVariant& numero);

}  // namespace norix::station
