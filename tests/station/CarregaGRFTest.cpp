// The station's part in printer graphics, on both backends: the items of the current order and
// the layouts they print, listed for the package form.
#include <gtest/gtest.h>

#include "CarregaGRF.h"
#include "StationCoreFixture.h"

#include <algorithm>

namespace norix::test {
namespace {

class CarregaGRFTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        if (IsSkipped())
            return;
        for (int id : {40, 41, 42, 43, 44})
            execute(QStringLiteral(
                        "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO) VALUES (:id, 'L')"),
                    {{QStringLiteral("id"), id}});
        execute(
            QStringLiteral("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, ID_LAYOUT_EXP) "
                           "VALUES (1, 'PERNIL', 40)"));
        execute(
            QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET CODIGO_MATERIAL = 1 WHERE SEQUENCIAL_PRODUTO = 1"));
        execute(QStringLiteral("UPDATE NORIX_PCP.PARAMETROS SET LAYOUT_PALLET_HOMOGENEO = 44"));
        ordem(500, kDesossa, 1, 0);
        ordem(501, kDesossa, 2, 0);
    }
    QList<qint64> layoutsListados() {
        QList<qint64> ids;
        db::Query q(db());
        q.setSql(QStringLiteral("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 99"));
        q.open();
        for (; !q.eof(); q.next())
            ids << q.asInteger(QStringLiteral("NUMERO"));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// An order with items offers the button whatever its layouts; every layout of every item goes
// under key 99 (the material's when the item names none, a missing one as 0).
TEST_P(CarregaGRFTest, ItemsOfTheOrderAndTheirLayouts) {
    station::CarregaGRF grf;
    EXPECT_FALSE(grf.Reabre(QVariant())) << "no order";
    EXPECT_FALSE(grf.Reabre(501)) << "an order without items";

    item(1, 500, 1, 1);  // product 1: its material's layout 40
    item(2, 500, 2, 2);
    execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_ETIQUETA_PALLET = 41 "
                       "WHERE ID_ITEM_TABELA_PCP = 1"));
    execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET ID_LAYOUT_EXP = 42, ID_LAYOUT_EXP_SECUNDARIO = 43 "
        "WHERE ID_ITEM_TABELA_PCP = 2"));
    EXPECT_TRUE(grf.Reabre(500));
    EXPECT_EQ(grf.Q_GRF->recordCount(), 2);
    grf.ListaLayouts();
    EXPECT_EQ(layoutsListados(), (QList<qint64>{0, 0, 0, 0, 40, 41, 42, 43, 44, 44}));
    // Key 88 holds the order alone.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 88 AND NUMERO = 500"))
            .toInt(),
        1);

    // Another order: the lists follow it.
    EXPECT_FALSE(grf.Reabre(501));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN WHERE CHAVE = 88")).toInt(), 1);
    grf.ListaLayouts();
    EXPECT_TRUE(layoutsListados().isEmpty());
}

NORIX_INSTANTIATE_BACKENDS(CarregaGRFTest);

}  // namespace
}  // namespace norix::test
