/*
 * Builds the SQL that finds the station's production lot and reads one lot's parameters into the
 * shared StationState. BuscaLote picks one of two statements assembled from shared column, join
 * and filter fragments, binds the company, origin and current database user, and returns the first
 * row. CarregaParametrosLote reads one lot number's flags into the state. Both reuse queries
 * created once in the constructor and close them before binding new parameters.
 */
#include "LoteProducao.h"

#include "database/Database.h"

namespace norix::station {

namespace {

// Every statement here runs on the connection registered under db::kDataBase; OrdemProgramada and
// the user name bound in BuscaLote both come from it.
db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

// The lot's columns as both statements give them, for the lots the session's user may use.
const QString kColunasLote =
    QStringLiteral("SELECT /*PRG# 4902*/ P.NUMERO_LOTE, P.DESCRICAO, P.OPERACAO, P.ID_PARAMETRO_LOTE\n");
const QString kUsuarioDoLote = QStringLiteral(
    "  JOIN NORIX_PCP.PARAMETRO_LOTE_USUARIO U ON U.ID_PARAMETRO_LOTE = P.ID_PARAMETRO_LOTE\n");
// The user's own rows only: a name is compared as a name, never as a pattern.
const QString kDaEmpresaOrigemUsuario = QStringLiteral(
    "   AND P.CODIGO_EMPRESA = :codigo_empresa AND P.ORIGEM = :origem\n"
    "   AND UPPER(U.USUARIO) = UPPER(:username)\n");

}  // namespace

// The lot linked to one order item: the item row carries the ID_PARAMETRO_LOTE that joins to the
// lot, and the user join then drops the row when the session user is not listed for that lot.
const QString LoteProducao::sqlBuscaLoteOP =
    kColunasLote +
    QStringLiteral(
        "  FROM NORIX_PCP.ITEM_TABELA_PCP I\n"
        "  JOIN NORIX_PCP.PARAMETRO_LOTE P ON P.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE\n") +
    kUsuarioDoLote +
    QStringLiteral(
        " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp AND I.ID_TABELA_PCP = :id_tabela_pcp\n") +
    kDaEmpresaOrigemUsuario;

// Sorting by number and then by id makes the first row, the one BuscaLote returns, the lowest lot
// number of the operation, with ties going to the lower parameter id.
const QString LoteProducao::sqlBuscaLote =
    kColunasLote + QStringLiteral("  FROM NORIX_PCP.PARAMETRO_LOTE P\n") + kUsuarioDoLote +
    QStringLiteral(" WHERE P.OPERACAO = :operacao\n") + kDaEmpresaOrigemUsuario +
    QStringLiteral(" ORDER BY P.NUMERO_LOTE, P.ID_PARAMETRO_LOTE");

// Examples: 12.0 passes the whole-number test and gives "12"; 12.5 fails it and comes back through
// toString(); "A1" does not convert, so inteiro stays false and the text is returned as it is.
QString TextoNumeroLote(const QVariant& numero) {
    bool inteiro = false;
    const double valor = numero.toDouble(&inteiro);
    if (inteiro && valor == double(qint64(valor)))
        return QString::number(qint64(valor));
    return numero.toString();
}

LoteProducao::LoteProducao(StationContext& contexto, StationState& estado, QObject* dono)
    : contexto_(contexto), estado_(estado) {
    Q_BuscaLote = new db::Query(db::kDataBase, dono);
    Q_BuscaLote->setObjectName(QStringLiteral("Q_BuscaLote"));
    // Q_ParametroLote keeps this one statement; Q_BuscaLote gets its statement on each BuscaLote
    // call, depending on doItem.
    Q_ParametroLote = new db::Query(db::kDataBase, dono);
    Q_ParametroLote->setObjectName(QStringLiteral("Q_ParametroLote"));
    Q_ParametroLote->setSql(
        QStringLiteral("SELECT /*PRG# 4902*/ ID_PARAMETRO_LOTE, DESCRICAO, VALIDA_PESO, OPERACAO AS "
                       "OPERACAO_LOTE, AMOSTRA,\n"
                       "       VALIDA_QTDE_PECA, SOBRA_PRODUCAO, RETORNO_MATERIA_PRIMA\n"
                       "  FROM NORIX_PCP.PARAMETRO_LOTE\n"
                       " WHERE CODIGO_EMPRESA = :codigo_empresa AND NUMERO_LOTE = :numero_lote\n"
                       " ORDER BY ID_PARAMETRO_LOTE"));
}

bool LoteProducao::OrdemProgramada(double idTabelaPcp) {
    return !banco()
                .scalar(QStringLiteral("SELECT DATA_PROGRAMACAO FROM NORIX_PCP.TABELA_PCP"
                                       " WHERE ID_TABELA_PCP = :id"),
                        {{QStringLiteral("id"), qint64(idTabelaPcp)}})
                .isNull();
}

std::optional<LoteEncontrado> LoteProducao::BuscaLote(bool doItem, double idTabelaPcp,
                                                      const QString& idItem) {
    db::Query& q = *Q_BuscaLote;
    // Closing first lets the statement and every parameter be set again; company, origin and user
    // are bound after the branch because both statements share those placeholders.
    q.close();
    if (doItem) {
        q.setSql(sqlBuscaLoteOP);
        q.setParam(QStringLiteral("id_item_tabela_pcp"), idItem.toLongLong());
        q.setParam(QStringLiteral("id_tabela_pcp"), qint64(idTabelaPcp));
    } else {
        q.setSql(sqlBuscaLote);
        q.setParam(QStringLiteral("operacao"), estado_.Operacao);
    }
    q.setParam(QStringLiteral("codigo_empresa"), contexto_.empresa());
    q.setParam(QStringLiteral("origem"), estado_.Origem);
    q.setParam(QStringLiteral("username"), banco().currentUser());
    q.open();
    // operacao_lote is written before the empty check and cleared when no row came back, so the
    // operation of a lot from an earlier search does not stay in the state.
    estado_.operacao_lote = q.isEmpty() ? QString() : q.asString(QStringLiteral("OPERACAO")).toUpper();
    if (q.isEmpty())
        return std::nullopt;
    return LoteEncontrado{TextoNumeroLote(q.fieldByName(QStringLiteral("NUMERO_LOTE"))),
                          q.asString(QStringLiteral("DESCRICAO")), estado_.operacao_lote,
                          q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).toLongLong()};
}

std::optional<QString> LoteProducao::CarregaParametrosLote(const QString& numeroLote) {
    db::Query& q = *Q_ParametroLote;
    q.close();
    q.setParam(QStringLiteral("codigo_empresa"), contexto_.empresa());
    // The number is trimmed and parsed as an integer: " 15 " binds 15, and text that does not
    // parse binds 0.
    q.setParam(QStringLiteral("numero_lote"), numeroLote.trimmed().toLongLong());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    StationState& e = estado_;
    // Only the first row, the lowest ID_PARAMETRO_LOTE, is read; each flag is set only when its
    // column is exactly 1.
    e.parametro_lote = q.fieldByName(QStringLiteral("ID_PARAMETRO_LOTE")).toString();
    e.valida_qtde_peca = q.asInteger(QStringLiteral("VALIDA_QTDE_PECA")) == 1;
    e.validaPesoMinimoMaximo = q.asInteger(QStringLiteral("VALIDA_PESO")) == 1;
    // Kept as the database gives it, unlike BuscaLote, which uppercases it; the reclassification
    // test below uppercases its own copy.
    e.operacao_lote = q.asString(QStringLiteral("OPERACAO_LOTE"));
    e.loteSobra = q.asInteger(QStringLiteral("SOBRA_PRODUCAO")) == 1;
    // A lot of another operation ends a reclassification the last lot started.
    e.reclassifica = e.operacao_lote.toUpper() == u"RC";
    return q.asString(QStringLiteral("DESCRICAO"));
}

}  // namespace norix::station
