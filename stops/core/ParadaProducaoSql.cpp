/*
 * Runs the stop control's SQL on the database passed in. Stop reads share kSelectParada and map
 * its first row into a Parada; catalogue reads map every row into an ItemParada. Writes are single
 * INSERT or UPDATE statements with named parameters. paradaAberta and leParada differ only in
 * their WHERE clause. insereParada takes its id from the sequence before inserting, so the caller
 * can read the stop back with leParada. encerraParada checks the affected row count, so closing a
 * stop that is already closed raises an error and changes nothing.
 */
#include "ParadaProducaoSql.h"

#include "database/Query.h"

namespace norix::stops {

namespace {

// Used when the configured idle time is null, not a number, or not positive.
constexpr int kIntervaloPadraoMs = 30000;

// The LEFT JOINs keep a stop whose line or scale parameter row is missing; those description
// columns are then null. The scale alias is joined through the line's company, so without a line
// there is no alias either.
const QString kSelectParada = QStringLiteral(
    "SELECT C.ID_CONTROLE_PARADA_PRODUCAO, C.ID_LINHA_PRODUCAO, C.ID_TABELA_PCP, C.ESTACAO_TRABALHO,\n"
    "       C.DATA_HORA_INICIO, C.OPERADOR, C.ORIGEM_PARADA, L.DESCRICAO DESCRICAO_LINHA_PRODUCAO,\n"
    "       B.NOME_ALIAS DESCRICAO_ESTACAO_TRABALHO\n"
    "  FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO C\n"
    "  LEFT JOIN NORIX_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = C.ID_LINHA_PRODUCAO\n"
    "  LEFT JOIN NORIX_PCP.PARAMETRO_BALANCA B\n"
    "         ON B.ESTACAO = C.ESTACAO_TRABALHO AND B.CODIGO_EMPRESA = L.CODIGO_EMPRESA\n");

// Takes only the first row, so the caller's ORDER BY decides which stop is returned. The line and
// order ids are kept as the field values rather than read as integers.
std::optional<Parada> primeiraParada(db::Query& q) {
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Parada p;
    p.id = q.asInteger(QStringLiteral("ID_CONTROLE_PARADA_PRODUCAO"));
    p.idLinhaProducao = q.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO"));
    p.idTabelaPCP = q.fieldByName(QStringLiteral("ID_TABELA_PCP"));
    p.estacaoTrabalho = q.asString(QStringLiteral("ESTACAO_TRABALHO"));
    p.dataHoraInicio = q.asDateTime(QStringLiteral("DATA_HORA_INICIO"));
    p.operador = q.asString(QStringLiteral("OPERADOR"));
    p.origemParada = int(q.asInteger(QStringLiteral("ORIGEM_PARADA")));
    p.descricaoLinhaProducao = q.asString(QStringLiteral("DESCRICAO_LINHA_PRODUCAO"));
    p.descricaoEstacaoTrabalho = q.asString(QStringLiteral("DESCRICAO_ESTACAO_TRABALHO"));
    return p;
}

// Reads from the current row until eof; the query must also select a DESCRICAO column.
QList<ItemParada> itens(db::Query& q, const QString& campoId) {
    q.open();
    QList<ItemParada> lista;
    for (; !q.eof(); q.next())
        lista.append({q.asInteger(campoId), q.asString(QStringLiteral("DESCRICAO"))});
    return lista;
}

}  // namespace

int intervaloOciosoMs(const QVariant& minutos) {
    bool numero = false;
    // For a null value toLongLong is never called, so numero stays false and the default applies.
    // A non-numeric text, 0 or -5 also give 30 000 ms; 10 gives 600 000 ms.
    const qint64 valor = minutos.isNull() ? 0 : minutos.toLongLong(&numero);
    if (!numero || valor <= 0)
        return kIntervaloPadraoMs;
    // A timer counts in int milliseconds: about 24 days at most.
    return int(std::min<qint64>(valor, std::numeric_limits<int>::max() / 60000) * 60000);
}

int leIntervaloOcioso(db::Database& database, const QVariant& codigoEmpresa) {
    // When the scalar comes back null, intervaloOciosoMs returns the default interval.
    return intervaloOciosoMs(database.scalar(
        QStringLiteral(
            "SELECT TEMPO_OCIOSO_CTRL_PARADAS FROM NORIX_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"),
        {{QStringLiteral("empresa"), codigoEmpresa}}));
}

std::optional<Parada> paradaAberta(db::Database& database, const QString& estacaoTrabalho) {
    db::Query q(database);
    // Ordered by start and then by id, so among several open stops the oldest is taken, and for
    // equal starts the lower id.
    q.setSql(kSelectParada + QStringLiteral(" WHERE C.ESTACAO_TRABALHO = :ESTACAO_TRABALHO\n"
                                            "   AND C.DATA_HORA_FINAL IS NULL\n"
                                            " ORDER BY C.DATA_HORA_INICIO, C.ID_CONTROLE_PARADA_PRODUCAO"));
    q.setParam(QStringLiteral("ESTACAO_TRABALHO"), estacaoTrabalho);
    return primeiraParada(q);
}

std::optional<Parada> leParada(db::Database& database, qint64 idParada) {
    db::Query q(database);
    q.setSql(kSelectParada + QStringLiteral(" WHERE C.ID_CONTROLE_PARADA_PRODUCAO = :id"));
    q.setParam(QStringLiteral("id"), idParada);
    return primeiraParada(q);
}

std::optional<OrdemAtiva> buscaOrdemAtiva(db::Database& database, const QString& estacaoTrabalho,
                                          qint64 idLinhaProducao, qint64 idTabelaPCP, const QDate& hoje) {
    db::Query q(database);
    q.addSql(QStringLiteral("SELECT E.ID_TABELA_PCP, T.ID_LINHA_PRODUCAO"));
    q.addSql(QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA E"));
    q.addSql(QStringLiteral("  JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = E.ID_TABELA_PCP"));
    q.addSql(QStringLiteral(" WHERE E.NOME_TERMINAL = :terminal"));
    q.addSql(QStringLiteral("   AND T.ID_LINHA_PRODUCAO = :linha"));
    q.addSql(QStringLiteral("   AND T.DATA_ENCERRAMENTO IS NULL"));
    // A known order narrows the search to it on any date; without one, any order not yet closed
    // that the terminal produced on that day qualifies.
    if (idTabelaPCP > 0) {
        q.addSql(QStringLiteral("   AND E.ID_TABELA_PCP = :ordem"));
        q.setParam(QStringLiteral("ordem"), idTabelaPCP);
    } else {
        // The whole production day, whatever time of day the date carries.
        q.addSql(QStringLiteral("   AND E.DATA_PRODUCAO >= :dia AND E.DATA_PRODUCAO < :dia_seguinte"));
        // The start of the day and the start of the next day bound a half-open range, so a
        // DATA_PRODUCAO of 23:59 still matches and midnight of the next day does not.
        q.setParam(QStringLiteral("dia"), hoje.startOfDay());
        q.setParam(QStringLiteral("dia_seguinte"), hoje.addDays(1).startOfDay());
    }
    // The most recently labelled lot wins; lots without a label date sort last, and the highest
    // lot id breaks ties.
    q.addSql(QStringLiteral(" ORDER BY E.DATA_ETIQUETA DESC NULLS LAST, E.ID_LOTE_ENTRADA DESC"));
    q.addSql(QStringLiteral(" LIMIT 1"));
    q.setParam(QStringLiteral("terminal"), estacaoTrabalho);
    q.setParam(QStringLiteral("linha"), idLinhaProducao);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return OrdemAtiva{q.asInteger(QStringLiteral("ID_TABELA_PCP")),
                      q.asInteger(QStringLiteral("ID_LINHA_PRODUCAO"))};
}

qint64 insereParada(db::Database& database, const OrdemAtiva& ordem, const QString& estacaoTrabalho,
                    const QDateTime& inicio, const QString& operador, TPrograma programa) {
    // The id is taken before the INSERT so it can be returned and the row read back without the
    // insert reporting its key.
    const qint64 id = database.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_CONTROLE_PARADA_PRODUCAO"));
    database.execute(
        QStringLiteral("INSERT INTO NORIX_PCP.CONTROLE_PARADA_PRODUCAO\n"
                       "  (ID_CONTROLE_PARADA_PRODUCAO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, ESTACAO_TRABALHO,\n"
                       "   DATA_HORA_INICIO, OPERADOR, ORIGEM_PARADA)\n"
                       "VALUES (:id, :linha, :ordem, :estacao, :inicio, :operador, :origem)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("linha"), ordem.idLinhaProducao},
         {QStringLiteral("ordem"), ordem.idTabelaPCP},
         {QStringLiteral("estacao"), estacaoTrabalho},
         {QStringLiteral("inicio"), inicio},
         {QStringLiteral("operador"), operador},
         {QStringLiteral("origem"), int(programa)}});
    return id;
}

void atualizaOperador(db::Database& database, qint64 idParada, const QString& operador) {
    database.execute(QStringLiteral("UPDATE NORIX_PCP.CONTROLE_PARADA_PRODUCAO SET OPERADOR = :operador\n"
                                    " WHERE ID_CONTROLE_PARADA_PRODUCAO = :id"),
                     {{QStringLiteral("operador"), operador}, {QStringLiteral("id"), idParada}});
}

void encerraParada(db::Database& database, qint64 idParada, const QString& operador, const QDateTime& fim,
                   qint64 idMotivo) {
    db::Query q(database);
    // The condition on DATA_HORA_FINAL stops a second close from overwriting the end time and
    // motive; the row count below tells the two cases apart.
    q.setSql(QStringLiteral(
        "UPDATE NORIX_PCP.CONTROLE_PARADA_PRODUCAO\n"
        "   SET OPERADOR = :operador, DATA_HORA_FINAL = :fim, ID_CATEGORIA_PARADA_MOTIVO = :motivo\n"
        " WHERE ID_CONTROLE_PARADA_PRODUCAO = :id AND DATA_HORA_FINAL IS NULL"));
    q.setParam(QStringLiteral("operador"), operador);
    q.setParam(QStringLiteral("fim"), fim);
    q.setParam(QStringLiteral("motivo"), idMotivo);
    q.setParam(QStringLiteral("id"), idParada);
    q.execSql();
    // Closed already (by the same operator at another terminal session): the motive was not taken.
    if (q.rowsAffected() != 1)
        throw db::DatabaseError(QStringLiteral("A parada %1 não está aberta").arg(idParada), q.sqlText());
}

QList<ItemParada> categorias(db::Database& database) {
    db::Query q(database);
    // Sorted by description with the id breaking ties, so tiles with equal descriptions keep a
    // stable order.
    q.setSql(
        QStringLiteral("SELECT ID_CATEGORIA_PARADA, DESCRICAO FROM NORIX_PCP.CATEGORIA_PARADA\n"
                       " ORDER BY DESCRICAO, ID_CATEGORIA_PARADA"));
    return itens(q, QStringLiteral("ID_CATEGORIA_PARADA"));
}

QList<ItemParada> motivos(db::Database& database, qint64 idCategoria) {
    db::Query q(database);
    // Only the motives of the given category; a category without motives gives an empty list.
    q.setSql(QStringLiteral(
        "SELECT ID_CATEGORIA_PARADA_MOTIVO, DESCRICAO FROM NORIX_PCP.CATEGORIA_PARADA_MOTIVO\n"
        " WHERE ID_CATEGORIA_PARADA = :categoria ORDER BY DESCRICAO, ID_CATEGORIA_PARADA_MOTIVO"));
    q.setParam(QStringLiteral("categoria"), idCategoria);
    return itens(q, QStringLiteral("ID_CATEGORIA_PARADA_MOTIVO"));
}

}  // namespace norix::stops
