#include "SqliteFunctions.h"

#include <cmath>

namespace norix::suite {

namespace {

// Grams, halves away from zero; the nudge keeps a half that binary fractions store a hair low
// (1.0005 is 1.000499999...) a half, as the server's decimal arithmetic sees it.
double gramas(double quilos) {
    const double escalado = quilos * 1000.0;
    return std::round(escalado + std::copysign(1e-7, escalado)) / 1000.0;
}

}  // namespace

void registerProductFunctions(db::Database& database) {
    sqlite3* sqlite = handleOf(database);
    // NORIX_VEN.PESO_BRUTO_PRODUTO(product, net weight, pieces, boxes, order's packaging tare): the
    // net weight, each box's outer packaging (the order's tare when not 0, else the packaging's
    // weight) and, with plastic packaging, each piece's plastic.
    database.registerSqliteFunction(
        QStringLiteral("NORIX_VEN_PESO_BRUTO_PRODUTO"), 5, [sqlite](const QVariantList& a) -> QVariant {
            const QVariant embalagem = lookup(
                sqlite,
                "SELECT COALESCE(E.PESO, 0) || ';' || COALESCE(E.UTILIZA_EMBALAGEM_PLASTICA, 0) || ';' || "
                "       COALESCE(E.PESO_EMBALAGEM_PLASTICA, 0) "
                "  FROM NORIX_VEN_PRODUTO P "
                "  LEFT JOIN NORIX_VEN_EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM "
                " WHERE P.SEQUENCIAL_PRODUTO = ?1",
                {a.value(0)});
            const QStringList partes = embalagem.toString().split(u';');
            const double peso = partes.value(0).toDouble();
            const bool plastica = partes.value(1).toDouble() == 1;
            const double plastico = partes.value(2).toDouble();
            const double taraOrdem = a.value(4).toDouble();
            const double externa = taraOrdem != 0 ? taraOrdem : peso;
            return gramas(a.value(1).toDouble() + a.value(3).toDouble() * externa +
                          (plastica ? a.value(2).toDouble() * plastico : 0.0));
        });
}

}  // namespace norix::suite
