/*
 * Registers the SQLite versions of the order functions that the schema's SQL calls, and closes
 * production orders. The registered functions run inside a statement, so they query through lookup
 * on the raw handle that is captured at registration. The situation function first reads the
 * order's closing date, then the newest open history row. encerraOrdemProducao checks, outside any
 * transaction, that the order may close, then writes the order and its history in one write
 * transaction.
 */
#include "OrderRoutines.h"

#include "SqliteFunctions.h"

namespace norix::suite {

namespace {

// The SITUACAO of the newest open history row of an order, or Null.
const char* kSituacaoHistorico =
    "SELECT H.SITUACAO FROM NORIX_PCP_HISTORICO_HORAS_TABELA_PCP H "
    " WHERE H.ID_TABELA_PCP = ?1 AND H.DATA_FIM IS NULL "
    " ORDER BY H.DATA_INICIO IS NULL, H.DATA_INICIO DESC, H.ID_HISTORICO_HORAS_TABELA_PCP DESC LIMIT 1";

}  // namespace

void registerOrderFunctions(db::Database& database) {
    // The handle is read once and captured by value, so the functions depend on that connection
    // staying open.
    sqlite3* sqlite = handleOf(database);
    database.registerSqliteFunction(
        QStringLiteral("NORIX_PCP_PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_HISTORICO"), 1,
        [sqlite](const QVariantList& a) { return lookup(sqlite, kSituacaoHistorico, {a.value(0)}); });
    database.registerSqliteFunction(
        QStringLiteral("NORIX_PCP_PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_TABELA_PCP"), 1,
        [sqlite](const QVariantList& a) -> QVariant {
            // COALESCE separates three cases: null means no order row, an empty string an open
            // order, and any text a closed one.
            const QVariant encerramento =
                lookup(sqlite,
                       "SELECT COALESCE(CAST(DATA_ENCERRAMENTO AS TEXT), '') FROM NORIX_PCP_TABELA_PCP "
                       "WHERE ID_TABELA_PCP = ?1",
                       {a.value(0)});
            if (encerramento.isNull())
                return QVariant();  // no such order
            // A closed order reports Encerrada whatever its history rows say.
            if (!encerramento.toString().isEmpty())
                return QStringLiteral("Encerrada");
            // Only open rows count: rows with a start date come first, then the latest start, then
            // the highest id. For example, open rows 'S' started 08:00 and 'A' started 09:00 give
            // 'A', so Iniciada.
            const QString historico = lookup(sqlite, kSituacaoHistorico, {a.value(0)}).toString();
            return historico == u"A" || historico == u"S" ? QStringLiteral("Iniciada")
                                                          : QStringLiteral("Não Iniciada");
        });
    // Answers 1 for any three arguments.
    database.registerSqliteFunction(QStringLiteral("NORIX_PCP_PKG_LINHA_PRODUCAO_VISUALIZAOPTURNO"), 3,
                                    [](const QVariantList&) { return QVariant(1); });
}

bool encerraOrdemProducao(db::Database& database, qint64 idTabelaPcp) {
    const QVariantMap ordem{{QStringLiteral("id"), idTabelaPcp}};
    // The count is 1 only for an existing, unclosed order with no item whose SITUACAO (null read
    // as 'A') differs from 'C'; an order with no items at all also qualifies.
    const QVariant aberta =
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.TABELA_PCP T "
                                       " WHERE T.ID_TABELA_PCP = :id AND T.DATA_ENCERRAMENTO IS NULL "
                                       "   AND NOT EXISTS (SELECT 1 FROM NORIX_PCP.ITEM_TABELA_PCP I "
                                       "                    WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP "
                                       "                      AND COALESCE(I.SITUACAO, 'A') <> 'C')"),
                        ordem);
    if (aberta.toInt() == 0)
        return false;
    QVariantMap fechamento = ordem;
    // One timestamp is shared by both updates, so the closing date and the history end times
    // match.
    fechamento.insert(QStringLiteral("agora"), database.serverTime());
    db::WriteTransaction transacao(database);
    // Repeating DATA_ENCERRAMENTO IS NULL keeps the first date if the order was closed after the
    // check above.
    database.execute(QStringLiteral("UPDATE NORIX_PCP.TABELA_PCP SET DATA_ENCERRAMENTO = :agora "
                                    " WHERE ID_TABELA_PCP = :id AND DATA_ENCERRAMENTO IS NULL"),
                     fechamento);
    database.execute(QStringLiteral("UPDATE NORIX_PCP.HISTORICO_HORAS_TABELA_PCP SET DATA_FIM = :agora "
                                    " WHERE ID_TABELA_PCP = :id AND DATA_FIM IS NULL"),
                     fechamento);
    // Commit is reached only after both updates have run.
    transacao.commit();
    return true;
}

}  // namespace norix::suite
