/*
 * Loads the items of one order, with the label layouts they print, through the IN-list table the
 * query filters on. Reabre fills key 88 with the order id and reopens Q_GRF. ListaLayouts then
 * copies the layouts of every loaded item under key 99, so it lists nothing unless Reabre has
 * opened the query first.
 */
#include "CarregaGRF.h"

#include "U_RotinasBanco.h"

namespace norix::station {

namespace {
constexpr int kChaveOrdem = 88;
constexpr int kChaveLayouts = 99;
}  // namespace

// The SQL filters on key 88 written literally, which has to match kChaveOrdem for the list Reabre
// writes to reach the query.
CarregaGRF::CarregaGRF(QObject* dono) : Q_GRF(new db::Query(db::kDataBase, dono)) {
    Q_GRF->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ I.ID_ITEM_TABELA_PCP, I.ID_TABELA_PCP,"),
        QStringLiteral("       COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP,"),
        QStringLiteral(
            "       I.ID_LAYOUT_EXP_SECUNDARIO, I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_ETIQUETA_PALLET,"),
        QStringLiteral("       PA.LAYOUT_PALLET_HOMOGENEO, I.SEQUENCIAL_PRODUTO, L.CODIGO_EMPRESA"),
        QStringLiteral("  FROM NORIX_PCP.ITEM_TABELA_PCP I"),
        QStringLiteral("  JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP"),
        QStringLiteral("  JOIN NORIX_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN NORIX_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
        QStringLiteral(
            " WHERE I.ID_TABELA_PCP IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 88)"),
        QStringLiteral(" ORDER BY I.ID_ITEM_TABELA_PCP")});
}

bool CarregaGRF::Reabre(const QVariant& idTabelaPcp) {
    Q_GRF->close();
    // The list is cleared before the id check, so a rejected id leaves the query closed and no
    // order listed.
    module::LimpaClausulaIn(kChaveOrdem);
    if (idTabelaPcp.isNull() || idTabelaPcp.toLongLong() <= 0)
        return false;
    module::InsereClausulaIn(kChaveOrdem, idTabelaPcp.toLongLong());
    Q_GRF->open();
    return !Q_GRF->isEmpty();
}

void CarregaGRF::ListaLayouts() {
    module::LimpaClausulaIn(kChaveLayouts);
    // Key 99 is emptied even when no order is loaded, which leaves an empty list.
    if (!Q_GRF->active())
        return;
    static const QString colunas[] = {
        QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO"),
        QStringLiteral("ID_LAYOUT_EXP_REPROCESSO"), QStringLiteral("ID_LAYOUT_ETIQUETA_PALLET"),
        QStringLiteral("LAYOUT_PALLET_HOMOGENEO")};
    // Every row adds five entries, duplicates included, and a null column adds 0; two items give
    // ten entries.
    for (Q_GRF->first(); !Q_GRF->eof(); Q_GRF->next())
        for (const QString& coluna : colunas)
            module::InsereClausulaIn(kChaveLayouts, Q_GRF->fieldByName(coluna).toLongLong());
    // The cursor goes back to the first item for whoever reads Q_GRF next.
    Q_GRF->first();
}

}  // namespace norix::station
