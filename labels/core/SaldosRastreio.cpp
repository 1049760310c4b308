/*
 * Reads the balances that label checks depend on, each with a single SQL statement through
 * `db::Database`, and turns the one result into a plain value. BuscaSaldoRecepcao and
 * QuantidadePcRestante use `run()`, where a callback supplies the value for each placeholder, and
 * then read only the first row. The other functions use `scalar()` with a map of named values.
 * Optional ids go through numeroOuNulo, so an absent id is bound without a number. The functions
 * share no state and can be called in any order.
 */
#include "SaldosRastreio.h"

#include <QSqlQuery>

namespace norix::labels {

namespace {

// Turns a present id into a double, so a text id "12" binds as 12.0. A null or invalid variant
// becomes an empty QVariant instead, and an SQL equality against it matches no row.
QVariant numeroOuNulo(const QVariant& valor) {
    return valor.isNull() || !valor.isValid() ? QVariant() : QVariant(valor.toDouble());
}

}  // namespace

// The LEFT JOIN to LOTE_ENTRADA keeps a reception item that has no entry lots, and COALESCE turns
// both of its sums into 0. The first sum covers lots tied to a reception item. The second covers
// lots with no reception item and no ID_ITEM_LOTE_DEVOLUCAO but with an ID_TABELA_PCP.
TRastreioOrigem BuscaSaldoRecepcao(const db::Database& db, double idRastreio) {
    TRastreioOrigem saldo;
    // The callback ignores the placeholder name and returns idRastreio for every placeholder,
    // which is enough because the statement has only `:id`.
    QSqlQuery q = db.run(
        QStringLiteral(
            "SELECT r.ID_RECEPCAO_PRODUTO, r.DATA_RECEBIMENTO, p.SIGLA_UNIDADE_MEDIDA, "
            "COALESCE(SUM(CASE WHEN l.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN l.PESO END), 0), "
            "COALESCE(SUM(CASE WHEN l.ID_ITEM_RECEPCAO_PRODUTO IS NULL AND l.ID_TABELA_PCP IS NOT NULL "
            "AND l.ID_ITEM_LOTE_DEVOLUCAO IS NULL THEN l.PESO END), 0) "
            "FROM NORIX_PCP.RECEPCAO_ITEM_RASTREADO ri "
            "JOIN NORIX_VEN.RECEPCAO_PRODUTO r ON r.ID_RECEPCAO_PRODUTO = ri.ID_RECEPCAO_PRODUTO "
            "LEFT JOIN NORIX_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = r.SEQUENCIAL_PRODUTO "
            "LEFT JOIN NORIX_PCP.LOTE_ENTRADA l ON l.ID_RASTREIO_ORIGEM = ri.ID_RECEPCAO_ITEM_RASTREADO "
            "WHERE ri.ID_RECEPCAO_ITEM_RASTREADO = :id AND COALESCE(ri.IGNORAR_RECEPCAO, 0) = 0 "
            "GROUP BY r.ID_RECEPCAO_PRODUTO, r.DATA_RECEBIMENTO, p.SIGLA_UNIDADE_MEDIDA"),
        [idRastreio](const QString&) { return QVariant(idRastreio); });
    // With no row (an unknown item, or one flagged IGNORAR_RECEPCAO), the struct keeps its
    // defaults. That includes idRastreioOrigem, which is set only here, so it stays 0 rather than
    // idRastreio.
    if (q.next()) {
        saldo.idOrdemRecebimento = q.value(0).toDouble();
        saldo.dataRecebimento = q.value(1).toDateTime();
        saldo.idRastreioOrigem = idRastreio;
        saldo.unidadeMedida = q.value(2).toString();
        saldo.pesoRecepcionado = q.value(3).toDouble();
        saldo.pesoProduzido = q.value(4).toDouble();
        // The balance is not clamped. Received 500 and produced 320 gives 180, and produced 520
        // gives -20.
        saldo.saldoProduzir = saldo.pesoRecepcionado - saldo.pesoProduzido;
    }
    // Releases the driver's result set before the query goes out of scope, since no more rows are
    // read.
    q.finish();
    return saldo;
}

// Entry pieces are the heads that entered the order times the item's factor: deboning weighings
// of the order on deboning lines (of raw materials of the product's group, or of no group), and
// carcass weighings of the item on slaughter lines from lots bought for the order's programming
// date and company, of a classification the destination admits. Produced are the product's own
// pieces, those of the other products of its group (weighed by their items' factors) and those of
// the compositions it takes part in.
std::optional<double> QuantidadePcRestante(const db::Database& db, const QVariant& idItemTabelaPcp,
                                           const QString& codigoProduto, const QVariant& idOrdemVenda) {
    // The arithmetic of the statement is (deboning count + carcass count) × item factor, minus the
    // product's own lot quantity, minus round(factor × Σ other group products' lot quantity /
    // their item factor, 2), minus the largest single-product lot total among the composition
    // family's groups, minus the lots of products listed for the product's group. Example: 10
    // heads with factor 2 gives 20. Subtract own lots 5, then another product's 6 pieces at factor
    // 3 (6/3 × 2 = 4), then a composition maximum of 3, then a listed product's 1: the result is
    // 7. A null or zero item factor counts as 1, which also avoids a division by zero.
    QSqlQuery q = db.run(
        QStringLiteral(
            "SELECT ROUND(("
            " (SELECT COUNT(*) FROM NORIX_PEC.PESAGEM_DESOSSA d"
            "   JOIN NORIX_PCP.ORDEM_PRODUCAO o ON o.ID_ORDEM_PRODUCAO = d.ID_ORDEM_PRODUCAO"
            "   JOIN NORIX_PCP.LINHA_PRODUCAO ld ON ld.ID_LINHA_PRODUCAO = d.ID_LINHA_PRODUCAO"
            "  WHERE o.ID_TABELA_PCP = i.ID_TABELA_PCP AND ld.TIPO_PROCESSO = 'D'"
            "    AND (EXISTS (SELECT 1 FROM NORIX_PCP.GRUPO_MATERIA_PRIMA g"
            "                  WHERE g.SEQUENCIAL_PRODUTO = d.SEQUENCIAL_PRODUTO"
            "                    AND g.ID_GRUPO_PRODUTO = p.ID_GRUPO_PRODUTO)"
            "         OR NOT EXISTS (SELECT 1 FROM NORIX_PCP.GRUPO_MATERIA_PRIMA g"
            "                         WHERE g.SEQUENCIAL_PRODUTO = d.SEQUENCIAL_PRODUTO)))"
            " + (SELECT COUNT(*) FROM NORIX_PEC.CARCACA_PESAGEM c"
            "   JOIN NORIX_PEC.COMPRA_GADO_LOTE cg ON cg.ID_LOTE_ABATE = c.ID_LOTE_ABATE"
            "   JOIN NORIX_PCP.LINHA_PRODUCAO lc ON lc.ID_LINHA_PRODUCAO = c.ID_LINHA_PRODUCAO"
            "  WHERE c.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP AND lc.TIPO_PROCESSO = 'M'"
            "    AND cg.CODIGO_EMPRESA = lt.CODIGO_EMPRESA AND cg.DATA_PROGRAMACAO = t.DATA_PROGRAMACAO"
            "    AND ((:ordem_venda = 0 AND c.MERCADO_INTERNO = 1 AND c.TIPO_DESTINO = 'D')"
            "      OR (:ordem_venda <> 0 AND EXISTS (SELECT 1 FROM NORIX_PEC.MODELO_RASTREABILIDADE_VENDA m"
            "           WHERE m.ID_ORDEM_VENDA = :ordem_venda"
            "             AND ((m.MODELO_RASTREABILIDADE = 'N' AND c.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))"
            "               OR (m.MODELO_RASTREABILIDADE IN ('S', 'B') AND c.RESULTADO_CLASSIFICACAO = "
            "'EX'))))))"
            ") * COALESCE(i.FATOR_RASTREABILIDADE_DESOSSA, 1)"
            " - (SELECT COALESCE(SUM(l.QUANTIDADE), 0) FROM NORIX_PCP.LOTE_ENTRADA l"
            "     WHERE l.ID_TABELA_PCP = i.ID_TABELA_PCP AND l.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO)"
            " - ROUND(COALESCE(i.FATOR_RASTREABILIDADE_DESOSSA, 1) *"
            "   (SELECT COALESCE(SUM(l.QUANTIDADE * 1.0 / COALESCE(NULLIF(io.FATOR_RASTREABILIDADE_DESOSSA, "
            "0), 1)), 0)"
            "      FROM NORIX_PCP.LOTE_ENTRADA l"
            "      JOIN NORIX_VEN.PRODUTO pg ON pg.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO"
            "      LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP io ON io.ID_ITEM_TABELA_PCP = l.ID_ITEM_TABELA_PCP"
            "     WHERE l.ID_TABELA_PCP = i.ID_TABELA_PCP AND pg.ID_GRUPO_PRODUTO = p.ID_GRUPO_PRODUTO"
            "       AND pg.SEQUENCIAL_PRODUTO <> p.SEQUENCIAL_PRODUTO), 2)"
            " - COALESCE((SELECT SUM(l.QUANTIDADE) FROM NORIX_PCP.LOTE_ENTRADA l"
            "      JOIN NORIX_VEN.PRODUTO pc ON pc.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO"
            "     WHERE l.ID_TABELA_PCP = i.ID_TABELA_PCP"
            "       AND pc.ID_GRUPO_PRODUTO IN (SELECT f.ID_GRUPO_PRODUTO FROM "
            "NORIX_PCP.FAMILIA_COMPOSICAO_PRODUTO f"
            "                                   WHERE f.SEQUENCIAL_PRODUTO = p.SEQUENCIAL_PRODUTO)"
            "     GROUP BY l.SEQUENCIAL_PRODUTO ORDER BY 1 DESC LIMIT 1), 0)"
            " - (SELECT COALESCE(SUM(l.QUANTIDADE), 0) FROM NORIX_PCP.LOTE_ENTRADA l"
            "     WHERE l.ID_TABELA_PCP = i.ID_TABELA_PCP"
            "       AND l.SEQUENCIAL_PRODUTO IN (SELECT f.SEQUENCIAL_PRODUTO FROM "
            "NORIX_PCP.FAMILIA_COMPOSICAO_PRODUTO f"
            "                                     WHERE f.ID_GRUPO_PRODUTO = p.ID_GRUPO_PRODUTO)), 2)"
            " AS QUANTIDADE_PC_RESTANTE"
            " FROM NORIX_PCP.ITEM_TABELA_PCP i"
            " JOIN NORIX_VEN.PRODUTO p ON p.CODIGO_PRODUTO = :codigo_produto"
            " JOIN NORIX_PCP.TABELA_PCP t ON t.ID_TABELA_PCP = i.ID_TABELA_PCP"
            " JOIN NORIX_PCP.LINHA_PRODUCAO lt ON lt.ID_LINHA_PRODUCAO = t.ID_LINHA_PRODUCAO"
            " WHERE i.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp"),
        [&](const QString& nome) {
            // The product code is trimmed and read as an integer, so " 123 " binds as 123. A
            // non-numeric code reads as 0.
            if (nome == u"CODIGO_PRODUTO")
                return QVariant(codigoProduto.trimmed().toLongLong());
            // A missing sales order binds 0, which selects the statement's `:ordem_venda = 0`
            // branch. Any other id selects the branch that checks the order's traceability model.
            if (nome == u"ORDEM_VENDA")
                return QVariant(idOrdemVenda.isNull() || !idOrdemVenda.isValid() ? 0.0
                                                                                 : idOrdemVenda.toDouble());
            // Any name other than the two above gets the item id.
            return numeroOuNulo(idItemTabelaPcp);
        });
    // The result stays empty when the statement returns no row. Because product and item are inner
    // joins, this happens both for an unknown item and for a product code that matches no PRODUTO.
    std::optional<double> restante;
    if (q.next())
        restante = q.value(0).toDouble();
    q.finish();
    return restante;
}

// COALESCE gives 0 when the company has no PARAMETROS_MATERIAIS row. If `scalar()` yields a null
// value (no product, material or warehouse row), `toInt()` also gives 0.
int DiasFuturosEstoque(const db::Database& db, const QVariant& sequencialProduto) {
    return db
        .scalar(QStringLiteral(
                    "SELECT COALESCE(pm.DIAS_FUTUROS_ESTOQUE, 0) FROM NORIX_VEN.PRODUTO p "
                    "JOIN NORIX_MAT.MATERIAL m ON m.CODIGO_MATERIAL = p.CODIGO_MATERIAL "
                    "JOIN NORIX_MAT.ALMOXARIFADO a ON a.CODIGO_ALMOXARIFADO = m.CODIGO_ALMOXARIFADO "
                    "LEFT JOIN NORIX_MAT.PARAMETROS_MATERIAIS pm ON pm.CODIGO_EMPRESA = a.CODIGO_EMPRESA "
                    "WHERE p.SEQUENCIAL_PRODUTO = :sequencial_produto"),
                {{QStringLiteral("sequencial_produto"), numeroOuNulo(sequencialProduto)}})
        .toInt();
}

// Counts the joined rows and reports true only when at least one family raw material's
// CODIGO_MATERIAL belongs to some product. A null product id counts 0 rows and gives false.
bool PossuiParametroRendimento(const db::Database& db, const QVariant& sequencialProduto) {
    return db.scalar(
                 QStringLiteral(
                     "SELECT COUNT(*) FROM NORIX_VEN.PRODUTO p "
                     "JOIN NORIX_PCP.FAMILIA_MATERIA_PRIMA f ON f.ID_FAMILIA_PRODUTO = p.ID_FAMILIA_PRODUTO "
                     "JOIN NORIX_VEN.PRODUTO mp ON mp.CODIGO_MATERIAL = f.CODIGO_MATERIAL "
                     "WHERE p.SEQUENCIAL_PRODUTO = :sequencial_produto"),
                 {{QStringLiteral("sequencial_produto"), numeroOuNulo(sequencialProduto)}})
               .toInt() > 0;
}

// True only when `scalar()` returns a non-null DESCRICAO, so a row whose DESCRICAO is NULL reads
// as false.
bool PossuiIdioma(const db::Database& db, const QVariant& sequencialProduto, const QVariant& idIdioma) {
    return !db.scalar(
                  QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO_PCP "
                                 "WHERE SEQUENCIAL_PRODUTO = :sequencial_produto AND ID_IDIOMA = :id_idioma"),
                  {{QStringLiteral("sequencial_produto"), numeroOuNulo(sequencialProduto)},
                   {QStringLiteral("id_idioma"), numeroOuNulo(idIdioma)}})
                .isNull();
}

// Per slaughter-side order of the order: boning weighings of the piece types the product may be
// returned from (the line's company parameters) minus what was already returned.
double SaldoRetorno(const db::Database& db, const QVariant& idTabelaPcp, const QVariant& sequencialProduto,
                    double idLinhaProducao) {
    return db
        .scalar(
            QStringLiteral("SELECT MAX("
                           " COALESCE((SELECT SUM(d.PESO) FROM NORIX_PEC.PESAGEM_DESOSSA d"
                           "   JOIN NORIX_VEN.PRODUTO pd ON pd.SEQUENCIAL_PRODUTO = d.SEQUENCIAL_PRODUTO"
                           "  WHERE d.ID_ORDEM_PRODUCAO = o.ID_ORDEM_PRODUCAO AND pd.ID_TIPO_PECA IN ("
                           "    SELECT r.ID_TIPO_PECA FROM NORIX_PCP.PARAMETROS_PRODUTO_RETORNO r"
                           "      JOIN NORIX_PCP.PARAMETROS pa ON pa.ID_PARAMETROS = r.ID_PARAMETROS"
                           "      JOIN NORIX_PCP.LINHA_PRODUCAO lp ON lp.CODIGO_EMPRESA = pa.CODIGO_EMPRESA"
                           "     WHERE lp.ID_LINHA_PRODUCAO = :id_linha_producao"
                           "       AND r.SEQUENCIAL_PRODUTO = :sequencial_produto)), 0)"
                           " - COALESCE((SELECT SUM(x.PESO) FROM NORIX_PEC.ENTRADA_DESOSSA_RETORNO x"
                           "   WHERE x.ID_ORDEM_PRODUCAO = o.ID_ORDEM_PRODUCAO), 0)) AS SALDO_RETORNO"
                           " FROM NORIX_PCP.ORDEM_PRODUCAO o WHERE o.ID_TABELA_PCP = :id_tabela_pcp"),
            {{QStringLiteral("id_linha_producao"), idLinhaProducao},
             {QStringLiteral("sequencial_produto"), numeroOuNulo(sequencialProduto)},
             {QStringLiteral("id_tabela_pcp"), numeroOuNulo(idTabelaPcp)}})
        .toDouble();
}

}  // namespace norix::labels
