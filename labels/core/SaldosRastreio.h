#pragma once

#include "database/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Balances a label is checked against: the pieces an order may still produce from the raw
// material that entered it, the reception a traced label comes from, the boning input still
// available for returns. Each is one statement; a database error raises `db::DatabaseError`.
namespace norix::labels {

// Balance of a traced raw-material reception item.
struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// The reception item `idRastreio` (not ignored) with what it received and what was produced from
// it; zeros and an empty unit when there is no such item.
TRastreioOrigem BuscaSaldoRecepcao(const db::Database& db, double idRastreio);

// Pieces the order item may still produce of product `codigoProduto` from the heads that entered
// its order; nothing when the item does not exist.
std::optional<double> QuantidadePcRestante(const db::Database& db, const QVariant& idItemTabelaPcp,
                                           const QString& codigoProduto, const QVariant& idOrdemVenda);

// Days ahead of today a production date may lie for the company owning the product's warehouse.
int DiasFuturosEstoque(const db::Database& db, const QVariant& sequencialProduto);

// Whether the product reaches a raw material through its family (yield parameter).
bool PossuiParametroRendimento(const db::Database& db, const QVariant& sequencialProduto);

// Whether the product has a description in the language.
bool PossuiIdioma(const db::Database& db, const QVariant& sequencialProduto, const QVariant& idIdioma);

// The largest boning-input balance still available for returns among the order's slaughter-side
// orders (0 when it has none).
double SaldoRetorno(const db::Database& db, const QVariant& idTabelaPcp, const QVariant& sequencialProduto,
                    double idLinhaProducao);

}  // namespace norix::labels
