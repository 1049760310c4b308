/*
 * Writes and reads production-label rows on the given connection: a cancellation record with
 * removal of the lot's dependent rows, one lot current-account entry, and an order's situation
 * read through the server function. Both writers draw their id from the named sequence before
 * inserting, so that id is what they return. In the cancellation, every table that refers to the
 * lot is emptied or unlinked before the LOTE_ENTRADA row itself is deleted.
 */
#include "LabelRoutines.h"

namespace norix::suite {

qint64 cancelaLoteEntrada(db::Database& database, const QVariant& idLoteEntrada, const QString& numeroCaixa,
                          const QString& nomeTerminal, const QString& motivo, const QDateTime& quando) {
    // The id is taken before the insert so the same value can be written and returned.
    const qint64 registro = database.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_LOTE_ENTRADA_CANCELADO"));
    database.execute(
        QStringLiteral("INSERT INTO NORIX_PCP.LOTE_ENTRADA_CANCELADO (ID_LOTE_ENTRADA_CANCELADO, "
                       "ID_LOTE_ENTRADA, NUMERO_CAIXA, NOME_TERMINAL, DATA_HORA, MOTIVO) "
                       "VALUES (:id, :lote, :numero, :terminal, :agora, :motivo)"),
        {{QStringLiteral("id"), registro},
         {QStringLiteral("lote"), idLoteEntrada},
         {QStringLiteral("numero"), numeroCaixa},
         {QStringLiteral("terminal"), nomeTerminal},
         {QStringLiteral("agora"), quando.isValid() ? quando : database.serverTime()},
         {QStringLiteral("motivo"), motivo}});
    // A comparison with NULL is never true in SQL, so with a null id the five statements below
    // could touch no row; the cancellation record is kept either way.
    if (idLoteEntrada.isNull())
        return registro;
    const QVariantMap lote{{QStringLiteral("lote"), idLoteEntrada}};
    // Slaughter-lot links and automatic production are deleted, while internal labels and shelf
    // items survive with their lot reference cleared; LOTE_ENTRADA goes last, once nothing left
    // refers to it.
    for (const char* sql :
         {"DELETE FROM NORIX_PCP.LOTE_ENTRADA_LOTE_ABATE WHERE ID_LOTE_ENTRADA = :lote",
          "DELETE FROM NORIX_PCP.PRODUCAO_AUTOMATICA WHERE ID_LOTE_ENTRADA = :lote",
          "UPDATE NORIX_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = NULL WHERE ID_LOTE_ENTRADA = :lote",
          "UPDATE NORIX_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = NULL WHERE ID_LOTE_ENTRADA = :lote",
          "DELETE FROM NORIX_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :lote"})
        database.execute(QString::fromLatin1(sql), lote);
    return registro;
}

qint64 incluirContaCorrenteLote(db::Database& database, const MovimentoContaCorrente& m) {
    const qint64 id = database.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_CONTA_CORRENTE_LOTE"));
    // Every field of the movement is bound as given; only DATA_CRIACAO is filled here, from the
    // server's time.
    database.execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.CONTA_CORRENTE_LOTE (ID_CONTA_CORRENTE_LOTE, ID_LOTE_ENTRADA, "
            "SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA, DATA_PRODUCAO, PESO, ID_LOTE_ORIGEM, "
            "TIPO_MOVIMENTO, ESPECIE_MOVIMENTO, ENTRADA_SAIDA, DATA_CRIACAO) VALUES (:id, :lote, :produto, "
            ":almoxarifado, :numero, :data, :peso, :origem, :tipo, :especie, :es, :agora)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("lote"), m.idLoteEntrada},
         {QStringLiteral("produto"), m.sequencialProduto},
         {QStringLiteral("almoxarifado"), m.codigoAlmoxarifado},
         {QStringLiteral("numero"), m.numeroCaixa},
         {QStringLiteral("data"), m.dataProducao},
         {QStringLiteral("peso"), m.peso},
         {QStringLiteral("origem"), m.idLoteOrigem},
         {QStringLiteral("tipo"), m.tipoMovimento},
         {QStringLiteral("especie"), m.especieMovimento},
         {QStringLiteral("es"), m.entradaSaida},
         {QStringLiteral("agora"), database.serverTime()}});
    return id;
}

// On SQLite the registered function yields null for an unknown order, and toString turns that null
// into an empty string.
QString situacaoTabelaPcp(db::Database& database, const QVariant& idTabelaPcp) {
    // The server routine of both backends, so that every caller sees the same situation.
    return database
        .scalar(QStringLiteral(
                    "SELECT NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_TABELA_PCP(:op) FROM DUAL"),
                {{QStringLiteral("op"), idTabelaPcp}})
        .toString();
}

}  // namespace norix::suite
