/*
 * Reads the balance of one product within one order, and formats numbers in a fixed style.
 * `atualiza` closes and, unless this is a reprint, reopens `Q_SaldoProducao` for the given order
 * and product. `FormataNumero` and `FormataQuantidade` are used by the product grid as well.
 */
#include "SaldoProducao.h"

#include <QLocale>

namespace norix::station {

SaldoProducao::SaldoProducao(QObject* dono) {
    Q_SaldoProducao = new db::Query(db::kDataBase, dono);
    Q_SaldoProducao->setObjectName(QStringLiteral("Q_SaldoProducao"));
    // The CROSS JOIN with an ungrouped aggregate always yields one row, so the order shows even
    // without a matching item, with both quantities COALESCEd to 0. A label counts 1 for a 'U'
    // product and its weight otherwise. Example: 1000 to produce and 350 produced gives
    // FALTA_PRODUZIR 650. The LEFT JOINs keep the order when it has no contract or client.
    Q_SaldoProducao->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ T.ID_TABELA_PCP,"),
        QStringLiteral("       CAST(C.ID_CONTRATO AS VARCHAR(20)) || ' - ' || C.DESCRICAO AS CONTRATO,"),
        QStringLiteral(
            "       CAST(CL.CODIGO_CLIENTE AS VARCHAR(20)) || ' - ' || CL.RAZAO_SOCIAL AS CLIENTE,"),
        QStringLiteral("       Q.QUANTIDADE_PRODUZIR, Q.QUANTIDADE_PRODUZIDA,"),
        QStringLiteral("       Q.QUANTIDADE_PRODUZIR - Q.QUANTIDADE_PRODUZIDA AS FALTA_PRODUZIR"),
        QStringLiteral("  FROM NORIX_PCP.TABELA_PCP T"),
        QStringLiteral("  LEFT JOIN NORIX_PCP.CONTRATO C ON C.ID_CONTRATO = T.ID_CONTRATO"),
        QStringLiteral("  LEFT JOIN NORIX_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"),
        QStringLiteral(
            "  CROSS JOIN (SELECT COALESCE(SUM(I.QUANTIDADE_PRODUZIR), 0) AS QUANTIDADE_PRODUZIR,"),
        QStringLiteral(
            "                     COALESCE((SELECT SUM(CASE WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN 1"),
        QStringLiteral("                                               ELSE LE.PESO END)"),
        QStringLiteral("                                 FROM NORIX_PCP.LOTE_ENTRADA LE"),
        QStringLiteral("                                 JOIN NORIX_VEN.PRODUTO PR"),
        QStringLiteral("                                   ON PR.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
        QStringLiteral("                                WHERE LE.ID_TABELA_PCP = :id_tabela_pcp"),
        QStringLiteral("                                  AND LE.SEQUENCIAL_PRODUTO = :sequencial_produto"),
        QStringLiteral("                                  AND LE.PRODUCAO = 1), 0) AS QUANTIDADE_PRODUZIDA"),
        QStringLiteral("                FROM NORIX_PCP.ITEM_TABELA_PCP I"),
        QStringLiteral("               WHERE I.ID_TABELA_PCP = :id_tabela_pcp"),
        QStringLiteral("                 AND I.SEQUENCIAL_PRODUTO = :sequencial_produto) Q"),
        QStringLiteral(" WHERE T.ID_TABELA_PCP = :id_tabela_pcp")});
}

void SaldoProducao::atualiza(const QVariant& idTabelaPcp, const QVariant& sequencialProduto,
                             bool reimpressao) {
    Q_SaldoProducao->close();
    // The close comes before this check, so a reprint leaves the window with no rows.
    if (reimpressao)
        return;
    Q_SaldoProducao->setParam(QStringLiteral("id_tabela_pcp"), idTabelaPcp);
    Q_SaldoProducao->setParam(QStringLiteral("sequencial_produto"), sequencialProduto);
    Q_SaldoProducao->open();
}

QString FormataNumero(double valor, int casas) {
    // Built once on first use. The C locale gives "." decimals and "," groups on any machine, and
    // resetting its options turns grouping on.
    static const QLocale c = [] {
        QLocale l(QLocale::C);
        l.setNumberOptions(QLocale::DefaultNumberOptions);  // group thousands
        return l;
    }();
    return c.toString(valor, 'f', casas);
}

QString FormataQuantidade(double valor) {
    // Example: 1234567.8 becomes "1,234,567.800".
    return FormataNumero(valor, 3);
}

}  // namespace norix::station
