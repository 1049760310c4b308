/*
 * Reads the current row of the login's line, process and reversal-rights datasets, returning an
 * empty value or 0 when a dataset has no row. It also moves the line and process datasets to a
 * chosen row.
 */
#include "StationContext.h"

namespace norix::station {

QVariant StationContext::linha(const QString& coluna) const {
    return Q_Linha.isEmpty() ? QVariant() : Q_Linha.fieldByName(coluna);
}

qint64 StationContext::idProcesso() const {
    if (!Q_Processo.active() || Q_Processo.isEmpty())
        return 0;
    return Q_Processo.asInteger(QStringLiteral("ID_PROCESSO"));
}

QString StationContext::tipoPermissaoEstorno() const {
    if (!Q_DireitosUsuarioEstorno.active() || Q_DireitosUsuarioEstorno.isEmpty())
        return QString();
    return Q_DireitosUsuarioEstorno.asString(QStringLiteral("TIPO_PERMISSAO_ESTORNO"));
}

void StationContext::selecionaLinha(int linha) {
    // A negative or past-the-end row is ignored, and the dataset stays on its current row.
    if (linha >= 0 && linha < Q_Linha.recordCount())
        Q_Linha.moveTo(linha);
}

void StationContext::selecionaProcesso(int linha) {
    if (linha >= 0 && linha < Q_Processo.recordCount())
        Q_Processo.moveTo(linha);
}

}  // namespace norix::station
