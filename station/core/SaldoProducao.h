#pragma once

#include "database/Query.h"

#include <QObject>

namespace norix::station {

// The balance of one product of an order, as the balance window shows it: the order, its contract
// and client, the quantity to produce, what the production labels made of it (boxes for items
// counted in units, kilograms otherwise) and what is left. One indexed query.
class SaldoProducao {
public:
    explicit SaldoProducao(QObject* dono = nullptr);

    // Reopens the balance; a reprint closes it instead (the window goes blank).
    void atualiza(const QVariant& idTabelaPcp, const QVariant& sequencialProduto, bool reimpressao);

    db::Query* Q_SaldoProducao = nullptr;
};

// Quantities as the balance window and the summary show them: "###,###,###,##0.000" with "." for
// decimals and "," for thousands, whatever the machine's locale.
QString FormataQuantidade(double valor);
// The same, with `casas` decimals.
QString FormataNumero(double valor, int casas);

}  // namespace norix::station
