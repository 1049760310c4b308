#pragma once

#include "database/Database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The suite's server routines around production rows: the cancel mark of a label, the lot current
// account and the time state of a production order. Each runs on the connection it is given, in
// the caller's transaction.
namespace norix::suite {

// NORIX_PCP.PKG_LOTE_ENTRADA, deleting under the cancel mark: records the label (number,
// terminal, time, reason) and removes its production row with what hangs from it (slaughter-lot
// links, pre-label production; internal labels and shelf positions become free). A label whose
// row was never written (`idLoteEntrada` null) is only recorded. `quando` null: now. Returns the
// cancellation record's id.
qint64 cancelaLoteEntrada(db::Database& database, const QVariant& idLoteEntrada, const QString& numeroCaixa,
                          const QString& nomeTerminal, const QString& motivo, const QDateTime& quando = {});

// One entry of the lot current account (NORIX_PCP.PKG_CONTA_CORRENTE_LOTE.INCLUIR); returns the
// id of the row it created, so that exactly that row can be undone.
struct MovimentoContaCorrente {
    QVariant idLoteEntrada;
    QVariant sequencialProduto;
    QVariant codigoAlmoxarifado;
    QString numeroCaixa;
    QVariant dataProducao;
    QVariant peso;
    QVariant idLoteOrigem;
    QVariant tipoMovimento;
    QString especieMovimento;
    QString entradaSaida;
};
qint64 incluirContaCorrenteLote(db::Database& database, const MovimentoContaCorrente& movimento);

// NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP: "Iniciada" while the order has a
// running time row (state 'A' or 'S' without an end), else "Não Iniciada".
QString situacaoTabelaPcp(db::Database& database, const QVariant& idTabelaPcp);

}  // namespace norix::suite
