/*
 * Both routines act only on the rows of INCONSISTENCIA_CONTABIL_PENDENTE whose SESSAO is the
 * current session: one copies them into INCONSISTENCIA_CONTABILIZACAO and the other deletes them.
 * They are kept only if the copy runs before the delete.
 */
#include "AccountingRoutines.h"

namespace norix::suite {

void gravaInconsistencia(db::Database& database) {
    database.execute(QStringLiteral(
        "INSERT INTO NORIX_FIS.INCONSISTENCIA_CONTABILIZACAO "
        "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
        "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO "
        "FROM NORIX_FIS.INCONSISTENCIA_CONTABIL_PENDENTE WHERE SESSAO = NORIX.SESSAO_ATUAL()"));
}

void zeraInconsistencia(db::Database& database) {
    database.execute(QStringLiteral(
        "DELETE FROM NORIX_FIS.INCONSISTENCIA_CONTABIL_PENDENTE WHERE SESSAO = NORIX.SESSAO_ATUAL()"));
}

}  // namespace norix::suite
