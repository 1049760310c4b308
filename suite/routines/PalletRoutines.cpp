/*
 * Assigns a pallet to a warehouse address and cold chamber. The address is checked with a lookup
 * first; the pallet is checked by how many rows the update changed. Either failure raises a
 * UserError that names the id.
 */
#include "PalletRoutines.h"

namespace norix::suite {

void alocarPallet(db::Database& database, const QVariant& idPallet, const QVariant& idEndereco,
                  const QVariant& idCamara) {
    const QVariant endereco =
        database.scalar(QStringLiteral("SELECT ID_ENDERECO_ALMOXARIFADO FROM NORIX_MAT.ENDERECO_ALMOXARIFADO "
                                       "WHERE ID_ENDERECO_ALMOXARIFADO = :id"),
                        {{QStringLiteral("id"), idEndereco}});
    if (endereco.isNull())
        throw db::UserError(
            QStringLiteral("Endereço de almoxarifado %1 não encontrado!").arg(idEndereco.toString()));
    // The binder compares the name it is given with ID_PALLET and ID_ENDERECO; any other name
    // receives idCamara.
    const QSqlQuery q = database.run(
        QStringLiteral("UPDATE NORIX_PCP.PALLET SET ID_ENDERECO_ALMOXARIFADO = :id_endereco, "
                       "ID_CAMARA = :id_camara WHERE ID_PALLET = :id_pallet"),
        [&](const QString& nome) {
            return nome == u"ID_PALLET" ? idPallet : nome == u"ID_ENDERECO" ? idEndereco : idCamara;
        });
    // Zero changed rows means no pallet has that id.
    if (q.numRowsAffected() != 1)
        throw db::UserError(QStringLiteral("Pallet %1 não encontrado!").arg(idPallet.toString()));
}

}  // namespace norix::suite
