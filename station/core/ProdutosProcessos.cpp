/*
 * Builds and refreshes the per-product progress grid of one started order on one process, plus a
 * check of whether a terminal has products assigned. The constructor loads a fixed statement into
 * `Q_SaldoProducao`. `atualiza` reopens it with new parameters and one ORDER BY section switched
 * on, then moves back to the product that was current before. `produtoAtual` reads that product
 * from the open rows. `TerminalTemProdutos` runs its own short-lived query, and
 * `DescricaoPercentual` only formats numbers through `FormataNumero`.
 */
#include "ProdutosProcessos.h"

#include "SaldoProducao.h"
#include "U_RotinasBanco.h"

namespace norix::station {

namespace {

// The order of these names must match TOrdemProdutosProcesso, because `atualiza` indexes this list
// with the enum's value: MAIS_PRODUZIDO is 2 and picks "MAIS_PRODUZIDO". Each name is also the tag
// around one ORDER BY line at the end of `sqlSaldoProducao`.
const QStringList kOrdenacoes{QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                              QStringLiteral("MAIS_PRODUZIDO")};

// The labels of an item: their weight and their count.
QString totalEtiquetas(const char* agregado) {
    // Wraps the aggregate in a correlated subquery over the item's production labels (PRODUCAO =
    // 1). COALESCE makes an item with no labels read 0 rather than null, so the percentage below
    // still computes.
    return QStringLiteral(
               "COALESCE((SELECT %1 FROM NORIX_PCP.LOTE_ENTRADA LE"
               " WHERE LE.ID_ITEM_TABELA_PCP = IT.ID_ITEM_TABELA_PCP"
               " AND LE.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO AND LE.PRODUCAO = 1), 0)")
        .arg(QLatin1String(agregado));
}

QStringList sqlSaldoProducao() {
    // Worked percentage: 450 kg produced of 600 to produce gives ROUND(45000 / 600, 2) = 75.00. A
    // zero target divides by 1 instead of failing, so 30 produced against 0 shows 3000. Items in
    // situation 'C' always show 100. PESO_PRODUZIR: 100 units of a product with PESO_BRUTO 12.5
    // gives 1250, while a 'P' item keeps its quantity. PECAS_PRODUZIR reverses this (1250 / 12.5 =
    // 100) and is 0 when the gross weight is missing or zero.
    return {
        QStringLiteral("SELECT /*PRG# 4902*/ TMP.*,"),
        QStringLiteral("       CASE WHEN TMP.SITUACAO_ITEM = 'C' THEN 100"),
        QStringLiteral(
            "            ELSE ROUND(TMP.PESO_PRODUZIDO * 100 / CASE WHEN TMP.PESO_PRODUZIR = 0 THEN 1"),
        QStringLiteral("                                                    ELSE TMP.PESO_PRODUZIR END, 2)"),
        QStringLiteral("       END AS PERCENTUAL_PRODUZIDO"),
        QStringLiteral("  FROM (SELECT PR.CODIGO_PRODUTO, PR.DESCRICAO, PR.TIPO_UNIDADE_MEDIDA AS "
                       "CODIGO_UNIDADE_MEDIDA,"),
        QStringLiteral("               IT.QUANTIDADE_PRODUZIR, ") + totalEtiquetas("SUM(LE.PESO)") +
            QStringLiteral(" AS PESO_PRODUZIDO,"),
        QStringLiteral("               ") + totalEtiquetas("COUNT(*)") + QStringLiteral(" AS CAIXAS,"),
        QStringLiteral("               CASE WHEN PR.TIPO_UNIDADE_MEDIDA = 'P' THEN IT.QUANTIDADE_PRODUZIR"),
        QStringLiteral(
            "                    ELSE ROUND(IT.QUANTIDADE_PRODUZIR * COALESCE(PR.PESO_BRUTO, 0), 0) END "
            "AS PESO_PRODUZIR,"),
        QStringLiteral("               CASE WHEN COALESCE(PR.PESO_BRUTO, 0) = 0 THEN 0"),
        QStringLiteral("                    WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE_PRODUZIR"),
        QStringLiteral("                    ELSE ROUND(IT.QUANTIDADE_PRODUZIR / PR.PESO_BRUTO, 0) END AS "
                       "PECAS_PRODUZIR,"),
        QStringLiteral("               T.ID_TABELA_PCP, IT.SITUACAO AS SITUACAO_ITEM"),
        QStringLiteral("          FROM NORIX_PCP.TABELA_PCP T"),
        QStringLiteral("          JOIN NORIX_PCP.ITEM_TABELA_PCP IT ON IT.ID_TABELA_PCP = T.ID_TABELA_PCP"),
        QStringLiteral(
            "          JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"),
        QStringLiteral("         WHERE T.ID_TABELA_PCP = :ID_TABELA_PCP"),
        QStringLiteral("           AND IT.ID_PROCESSO = :ID_PROCESSO"),
        QStringLiteral("           AND T.SITUACAO = 'A'"),
        QStringLiteral(
            "           AND NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) "
            "= 'Iniciada'"),
        QStringLiteral(
            "           AND NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_HISTORICO(T.ID_TABELA_PCP) "
            "IN ('A', 'S')"),
        QStringLiteral(
            "           AND (CAST(:FILTRO_MINHA_ESTACAO AS INTEGER) = 0 OR IT.SEQUENCIAL_PRODUTO IN ("),
        QStringLiteral(
            "                SELECT LTP.SEQUENCIAL_PRODUTO FROM NORIX_PCP.LINHA_PROC_TERMINAL_PRODUTO LTP"),
        QStringLiteral("                  JOIN NORIX_PCP.LINHA_PRODUCAO_PROC_TERMINAL LT"),
        QStringLiteral(
            "                    ON LT.ID_LINHA_PRODUCAO_PROC_TERM = LTP.ID_LINHA_PRODUCAO_PROC_TERM"),
        QStringLiteral("                  JOIN NORIX_PCP.PARAMETRO_BALANCA P ON P.ID_PARAMETRO_BALANCA = "
                       "LT.ID_PARAMETRO_BALANCA"),
        QStringLiteral("                 WHERE LT.TIPO = 'S' AND P.ESTACAO = :NOME_COMPUTADOR))) TMP"),
        QStringLiteral("/*DESCRICAO(I)*/ ORDER BY TMP.DESCRICAO /*DESCRICAO(F)*/"),
        QStringLiteral("/*CODIGO_PRODUTO(I)*/ ORDER BY TMP.CODIGO_PRODUTO /*CODIGO_PRODUTO(F)*/"),
        QStringLiteral("/*MAIS_PRODUZIDO(I)*/ ORDER BY TMP.peso_produzido DESC /*MAIS_PRODUZIDO(F)*/")};
}

}  // namespace

// The query is created with `dono`, and this class has no destructor that deletes it.
ProdutosProcessos::ProdutosProcessos(QObject* dono) {
    Q_SaldoProducao = new db::Query(db::kDataBase, dono);
    Q_SaldoProducao->setObjectName(QStringLiteral("Q_SaldoProducao"));
    Q_SaldoProducao->setSql(sqlSaldoProducao());
}

QString ProdutosProcessos::produtoAtual() const {
    // An unopened or empty result gives an empty string, which `atualiza` treats as "nothing to
    // return to".
    if (!Q_SaldoProducao->active() || Q_SaldoProducao->isEmpty())
        return QString();
    return Q_SaldoProducao->asString(QStringLiteral("CODIGO_PRODUTO"));
}

void ProdutosProcessos::atualiza(const QString& nomeTerminal, TOrdemProdutosProcesso ordem,
                                 int filtroMinhaEstacao, qint64 idProcesso, qint64 idTabelaPcp) {
    // This must be read before `close()`, because afterwards the current row is gone.
    const QString anterior = produtoAtual();
    db::Query& q = *Q_SaldoProducao;
    q.close();
    // First every ordering mark is passed with false, then only the chosen one with true. This
    // leaves a single ORDER BY section on, whatever ordering the previous call used.
    module::AlternaMarcasSQL(q, kOrdenacoes, false);
    q.setParam(QStringLiteral("ID_TABELA_PCP"), idTabelaPcp);
    q.setParam(QStringLiteral("ID_PROCESSO"), idProcesso);
    q.setParam(QStringLiteral("FILTRO_MINHA_ESTACAO"), filtroMinhaEstacao);
    q.setParam(QStringLiteral("NOME_COMPUTADOR"), nomeTerminal);
    module::AlternaMarcasSQL(q, {kOrdenacoes.at(int(ordem))}, true);
    q.open();
    // This tries to put the cursor back on the product the operator had selected before the
    // refresh.
    if (!anterior.isEmpty())
        q.locate(QStringLiteral("CODIGO_PRODUTO"), anterior);
    // When the result is empty the query is left closed, so later `produtoAtual` calls return an
    // empty string.
    if (q.isEmpty())
        q.close();
}

// Example: 1234.56 produced of 5000 gives "1,234.6 / 5,000.0 KG".
QString DescricaoPercentual(double produzido, double produzir) {
    return FormataNumero(produzido, 1) + QStringLiteral(" / ") + FormataNumero(produzir, 1) +
           QStringLiteral(" KG");
}

// Uses the same terminal-product join as the FILTRO_MINHA_ESTACAO branch of the grid. The query is
// local and closes with the function, and any matching row makes the result true.
bool ProdutosProcessos::TerminalTemProdutos(const QString& nomeTerminal) {
    db::Query q(db::kDataBase);
    q.setSql(QStringList{
        QStringLiteral("select /*PRG# 4902*/ 1 from norix_pcp.linha_proc_terminal_produto ltp"),
        QStringLiteral("  join norix_pcp.linha_producao_proc_terminal lt"),
        QStringLiteral("    on lt.id_linha_producao_proc_term = ltp.id_linha_producao_proc_term"),
        QStringLiteral(
            "  join norix_pcp.parametro_balanca p on p.id_parametro_balanca = lt.id_parametro_balanca"),
        QStringLiteral(" where lt.tipo = 'S' and p.estacao = :nome_computador")});
    q.setParam(QStringLiteral("nome_computador"), nomeTerminal);
    q.open();
    return !q.isEmpty();
}

}  // namespace norix::station
