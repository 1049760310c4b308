/*
 * Reverses production rows in the caller's transaction. estornaLoteEntrada reads the row, rejects
 * rows that are reversed or shipped, and reads the approval setting. It then records the reversal
 * and marks the row only if it is still unmarked. When the mark fails, the error is raised after
 * the record was inserted, so undoing that record is left to the caller's transaction.
 */
#include "ReversalRoutines.h"

namespace norix::suite {

void apagarProcessosFabricacao(db::Database& database, const QVariant& idLoteEntrada) {
    // No row count is checked: a row with no fabrication processes passes silently.
    database.execute(
        QStringLiteral("DELETE FROM NORIX_PCP.PROCESSO_FABRICACAO WHERE ID_LOTE_ENTRADA = :id_lote_entrada"),
        {{QStringLiteral("id_lote_entrada"), idLoteEntrada}});
}

bool estornaLoteEntrada(db::Database& database, const QVariant& idLoteEntrada,
                        const QVariant& idMotivoEstorno, const QDateTime& quando) {
    // The binder returns the same id for every placeholder; this query has only :id.
    QSqlQuery linha = database.run(
        QStringLiteral("SELECT NUMERO_CAIXA, ID_PALLET, COALESCE(ESTORNO, 0), COALESCE(EXPEDIDO, 0) "
                       "FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :id"),
        [&](const QString&) { return idLoteEntrada; });
    if (!linha.next())
        throw db::UserError(
            QStringLiteral("Lote de entrada %1 não encontrado!").arg(idLoteEntrada.toString()));
    const QString numero = linha.value(0).toString();
    const QVariant pallet = linha.value(1);
    const bool estornada = linha.value(2).toInt() != 0;
    const bool expedida = linha.value(3).toInt() != 0;
    // The result is released before the further statements run on the same connection.
    linha.finish();
    // Any nonzero ESTORNO counts, so a row waiting for approval (2) cannot be reversed again. The
    // reversal check comes first, so a row that is both reversed and shipped reports the reversal.
    if (estornada)
        throw db::UserError(QStringLiteral("A Etiqueta %1 já passou pelo Estorno!").arg(numero));
    if (expedida)
        throw db::UserError(QStringLiteral("A Etiqueta %1 já foi Expedida!").arg(numero));

    // MAX reduces the configuration to one value. With no row, COALESCE gives 0 and no workflow;
    // rows holding 0 and 1 give 1, so the workflow applies.
    const bool aprovacao =
        database
            .scalar(QStringLiteral("SELECT COALESCE(MAX(UTILIZA_WF_PRODUCAO), 0) FROM NORIX.CONFIG_NORIX"))
            .toInt() != 0;
    const qint64 id = database.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_ESTORNO_LOTE_ENTRADA"));
    // SITUACAO is 'A' under the workflow, else 'E'. The pallet read earlier is recorded even
    // though the immediate path clears ID_PALLET below.
    database.execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.ESTORNO_LOTE_ENTRADA (ID_ESTORNO_LOTE_ENTRADA, ID_LOTE_ENTRADA, "
            "NUMERO_CAIXA, ID_MOTIVO_ESTORNO, ID_PALLET, SITUACAO, USUARIO, DATA_ESTORNO) VALUES "
            "(:id, :id_lote_entrada, :numero, :motivo, :pallet, :situacao, :usuario, :quando)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("id_lote_entrada"), idLoteEntrada},
         {QStringLiteral("numero"), numero},
         {QStringLiteral("motivo"), idMotivoEstorno},
         {QStringLiteral("pallet"), pallet},
         {QStringLiteral("situacao"), aprovacao ? QStringLiteral("A") : QStringLiteral("E")},
         {QStringLiteral("usuario"), database.currentUser()},
         {QStringLiteral("quando"), quando.isValid() ? quando : database.serverTime()}});
    // The row is marked only while nobody else marked it: a reversal that raced this one leaves
    // nothing to mark, and the whole reversal goes back.
    const QSqlQuery marca = database.run(
        aprovacao
            ? QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET ESTORNO = 2 WHERE ID_LOTE_ENTRADA = :id "
                             "AND COALESCE(ESTORNO, 0) = 0")
            : QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET ESTORNO = 1, ID_PALLET = NULL "
                             "WHERE ID_LOTE_ENTRADA = :id AND COALESCE(ESTORNO, 0) = 0"),
        [&](const QString&) { return idLoteEntrada; });
    if (marca.numRowsAffected() != 1)
        throw db::UserError(QStringLiteral("A Etiqueta %1 já passou pelo Estorno!").arg(numero));
    // True means the row now waits for approval (ESTORNO 2) and keeps its pallet.
    return aprovacao;
}

}  // namespace norix::suite
