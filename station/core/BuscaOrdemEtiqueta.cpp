/*
 * Turns a scanned order label into the order and product the station produces.
 * DecodificaEtiquetaOrdem splits the text, and Busca checks that the order part is a number before
 * it runs Q_BuscaOP. The query's two UNION ALL branches are switched by the :tipo parameter, so
 * only one of them returns rows, and Busca takes the first row of the sorted result. For an OP
 * label on a line with grouped processes, Q_ProdutoFichaTecnica then replaces that row's product
 * with the one whose technical sheet lists it as a material. Both queries are built once in the
 * constructor and reopened on each Busca.
 */
#include "BuscaOrdemEtiqueta.h"

namespace norix::station {

CodigoEtiquetaOrdem DecodificaEtiquetaOrdem(const QString& texto) {
    CodigoEtiquetaOrdem c;
    // The type is read from every text. For example, "OP00000123400012345" gives "OP", order
    // "000001234" (positions 3-11) and product "00012345" (from 12 on). A plain "1234" gives type
    // "12", order "1234" trimmed and an empty product, which Busca then sends as 0.
    c.tipo = texto.left(2);
    c.idTabelaPcp = c.etiquetaOP() ? texto.mid(2, 9) : texto.trimmed();
    c.codigoProduto = texto.mid(11);
    return c;
}

BuscaOrdemEtiqueta::BuscaOrdemEtiqueta(QObject* dono) {
    // Both queries are created on db::kDataBase with `dono` passed on, and Busca only closes,
    // re-parameterises and reopens them afterwards.
    Q_BuscaOP = new db::Query(db::kDataBase, dono);
    Q_BuscaOP->setObjectName(QStringLiteral("Q_BuscaOP"));
    // An "OP" label: the weighing of the label's order and product, the order that consumed it
    // (its items whose product is made of the label's product), and the grouped processes of that
    // order's line. Any other label: the order's items of the process.
    Q_BuscaOP->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ T.ID_TABELA_PCP, P.CODIGO_PRODUTO, COALESCE(I.ID_PROCESSO, 0) "
                       "ID_PROCESSO,"),
        QStringLiteral("       (SELECT COUNT(*) FROM NORIX_PCP.LINHA_PRODUCAO_PROCESSO LP"),
        QStringLiteral("         WHERE LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO AND LP.AGRUPAR = 'S')"
                       " POSSUI_PROCESSO_AGRUPADO,"),
        QStringLiteral("       I.PRIORIDADE_PRODUCAO, S.ID_SAIDA_PRODUCAO_PROCESSOS ORDEM"),
        QStringLiteral("  FROM NORIX_PCP.SAIDA_PRODUCAO_PROCESSOS S"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO PS ON PS.SEQUENCIAL_PRODUTO = S.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON PD.ID_PESAGEM_DESOSSA = S.ID_PESAGEM_DESOSSA"),
        QStringLiteral("  JOIN NORIX_PCP.ORDEM_PRODUCAO O ON O.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO"),
        QStringLiteral("  JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = O.ID_TABELA_PCP"),
        QStringLiteral("  JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE :tipo = 'OP' AND S.ID_TABELA_PCP = :id_tabela_pcp"),
        QStringLiteral("   AND PS.CODIGO_PRODUTO = :codigo_produto"),
        QStringLiteral("   AND COALESCE(I.SITUACAO, 'A') <> 'C'"),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM NORIX_PCP.FICHA_TECNICA_ITEM FTI"),
        QStringLiteral("                WHERE FTI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                  AND FTI.SEQUENCIAL_PRODUTO_ITEM = S.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                  AND FTI.ESPECIE = 'M')"),
        QStringLiteral("UNION ALL"),
        QStringLiteral(
            "SELECT I.ID_TABELA_PCP, P.CODIGO_PRODUTO, 0 ID_PROCESSO, 0 POSSUI_PROCESSO_AGRUPADO,"),
        QStringLiteral("       I.PRIORIDADE_PRODUCAO, 0 ORDEM"),
        QStringLiteral("  FROM NORIX_PCP.ITEM_TABELA_PCP I"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE :tipo <> 'OP' AND I.ID_TABELA_PCP = :id_tabela_pcp"),
        QStringLiteral("   AND COALESCE(I.SITUACAO, 'A') <> 'C'"),
        QStringLiteral("   AND (:id_processo = 0 OR I.ID_PROCESSO = :id_processo)"),
        QStringLiteral(" ORDER BY 6, 5, 2")});
    // Lists the products whose technical sheet has the given product as a material ('M'), in
    // sheet-item order, so the first row is the earliest such sheet item.
    Q_ProdutoFichaTecnica = new db::Query(db::kDataBase, dono);
    Q_ProdutoFichaTecnica->setObjectName(QStringLiteral("Q_ProdutoFichaTecnica"));
    Q_ProdutoFichaTecnica->setSql(
        QStringList{QStringLiteral("SELECT /*PRG# 4902*/ PR.CODIGO_PRODUTO"),
                    QStringLiteral(" FROM NORIX_PCP.FICHA_TECNICA_ITEM FTI ,"),
                    QStringLiteral("      NORIX_VEN.PRODUTO PR, NORIX_VEN.PRODUTO PR4"),
                    QStringLiteral(" WHERE PR.SEQUENCIAL_PRODUTO = FTI.SEQUENCIAL_PRODUTO"),
                    QStringLiteral("   AND PR4.SEQUENCIAL_PRODUTO = FTI.SEQUENCIAL_PRODUTO_ITEM"),
                    QStringLiteral("   AND FTI.ESPECIE = 'M'"),
                    QStringLiteral("  AND PR4.codigo_produto = :codigo_produto "),
                    QStringLiteral(" ORDER BY FTI.ID_FICHA_TECNICA_ITEM")});
}

std::optional<OrdemDaEtiqueta> BuscaOrdemEtiqueta::Busca(const QString& texto, qint64 idProcesso) {
    const CodigoEtiquetaOrdem codigo = DecodificaEtiquetaOrdem(texto);
    bool ordemNumerica = false;
    // Only the order part must be a number. A plain text that is no number, or an OP label with
    // non-digits in positions 3-11, ends here before any database work.
    const qint64 ordem = codigo.idTabelaPcp.trimmed().toLongLong(&ordemNumerica);
    if (!ordemNumerica)
        return std::nullopt;  // no order has that number
    bool produtoNumerico = false;
    // A product part that is no number is sent as 0, so such an OP label matches no weighing; the
    // non-OP branch never reads this parameter.
    const qint64 produto = codigo.codigoProduto.trimmed().toLongLong(&produtoNumerico);
    db::Query& q = *Q_BuscaOP;
    // Closing first lets this reading's parameters replace the previous ones.
    q.close();
    q.setParam(QStringLiteral("id_tabela_pcp"), ordem);
    // An idProcesso of 0 keeps every item of the order in the non-OP branch.
    q.setParam(QStringLiteral("id_processo"), idProcesso);
    q.setParam(QStringLiteral("tipo"), codigo.tipo);
    q.setParam(QStringLiteral("codigo_produto"), produtoNumerico ? produto : 0);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Rows sort by ORDEM, then PRIORIDADE_PRODUCAO, then product code. For OP labels the lowest
    // output-process id comes first; for other labels (ORDEM always 0) the item with the lowest
    // priority value comes first.
    q.first();
    OrdemDaEtiqueta r;
    r.idTabelaPcp = q.asInteger(QStringLiteral("ID_TABELA_PCP"));
    r.codigoProduto = q.asString(QStringLiteral("CODIGO_PRODUTO"));
    // The grouped-process count only matters for OP labels; the non-OP branch returns 0 for it
    // anyway.
    if (codigo.etiquetaOP() && q.asInteger(QStringLiteral("POSSUI_PROCESSO_AGRUPADO")) != 0) {
        db::Query& ficha = *Q_ProdutoFichaTecnica;
        ficha.close();
        // The lookup uses the product found by Q_BuscaOP, which is the order item's product, not
        // the weighed product on the label.
        ficha.setParam(QStringLiteral("codigo_produto"), q.fieldByName(QStringLiteral("CODIGO_PRODUTO")));
        ficha.open();
        // When no sheet names that product, the product is left empty while the order is still
        // returned.
        r.codigoProduto = ficha.isEmpty() ? QString() : ficha.asString(QStringLiteral("CODIGO_PRODUTO"));
    }
    return r;
}

}  // namespace norix::station
