/*
 * Holds the state of one multiple-label dialog session. `Abre` resets it, switches the shared
 * StationState into multiple-label mode and reads the company's maximum. `VerificaMaximo` and
 * `Imprime` validate a quantity, `Acompanha` records the job sent for the series, and `Cancela`,
 * `PedeFechamento` and `TrabalhoTerminado` coordinate stopping and closing around that job.
 * `Fecha` undoes `Abre`.
 */
#include "QuantidadeEtiquetas.h"

namespace norix::station {

QuantidadeEtiquetas::QuantidadeEtiquetas(StationState& estado, QObject* dono) : estado_(estado) {
    Q_Parametros = new db::Query(db::kDataBase, dono);
    Q_Parametros->setObjectName(QStringLiteral("Q_Parametros"));
    Q_Parametros->setSql(QStringList{QStringLiteral("SELECT /* 6447 */ P.QUANTIDADE_MAX_ETIQ_MULTIPLA"),
                                     QStringLiteral("  FROM NORIX_PCP.PARAMETROS P"),
                                     QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")});
}

QString QuantidadeEtiquetas::mensagemMaximo(int maximo) {
    return QStringLiteral("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de ") +
           QString::number(maximo) + QStringLiteral("!\rEste parâmetro está definido na guia Etiquetas.");
}

QString QuantidadeEtiquetas::mensagemEmAndamento() {
    return QStringLiteral("Processo em andamento !!!\r\rAguarde o encerramento");
}

QString QuantidadeEtiquetas::mensagemSemQuantidade() {
    return QStringLiteral("Informe a quantidade de Etiquetas!");
}

std::optional<int> QuantidadeEtiquetas::Abre(const QVariant& codigoEmpresa, qint64 ordem) {
    trabalho_.reset();
    fimRelatado_ = false;
    aguardandoFim_ = false;
    qtde_etiquetas = 0;
    aberto_ = true;
    ordem_ = ordem;
    estado_.multiplas_etiquetas = true;
    db::Query& q = *Q_Parametros;
    q.close();
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa.toInt());
    q.open();
    // A missing parameter row counts as 0, which means no maximum at all.
    maximo_ = q.isEmpty() ? 0 : q.asInteger(QStringLiteral("QUANTIDADE_MAX_ETIQ_MULTIPLA"));
    q.close();
    if (maximo_ != 0)
        return maximo_;
    return std::nullopt;
}

// Example: with a maximum of 10, 11 is refused. A maximum of 0 never refuses.
std::optional<RecusaConfirmacao> QuantidadeEtiquetas::VerificaMaximo(double quantidade) const {
    if (maximo_ != 0 && quantidade > maximo_)
        return RecusaConfirmacao{mensagemMaximo(maximo_), 15};
    return std::nullopt;
}

std::optional<RecusaConfirmacao> QuantidadeEtiquetas::Imprime(double quantidade) {
    // The checks run in a fixed order, so an over-maximum quantity is reported even while a series
    // is still printing.
    if (auto recusa = VerificaMaximo(quantidade))
        return recusa;
    if (emAndamento())
        return RecusaConfirmacao{mensagemEmAndamento(), 25};
    if (quantidade <= 0)
        return RecusaConfirmacao{mensagemSemQuantidade(), 25};
    // The fraction is dropped, so 12.7 asks for 12 labels.
    qtde_etiquetas = int(quantidade);
    return std::nullopt;
}

void QuantidadeEtiquetas::Acompanha(std::shared_ptr<labels::EstadoTrabalho> trabalho) {
    trabalho_ = std::move(trabalho);
    // A new job counts as running until its own end is reported.
    fimRelatado_ = false;
}

bool QuantidadeEtiquetas::Cancela() {
    if (!emAndamento())
        return false;
    // This only asks the job to stop. `emAndamento` stays true until `TrabalhoTerminado` sees this
    // job.
    trabalho_->SolicitaTermino();
    return true;
}

bool QuantidadeEtiquetas::PedeFechamento() {
    if (!emAndamento())
        return true;
    trabalho_->SolicitaTermino();
    aguardandoFim_ = true;
    return false;
}

bool QuantidadeEtiquetas::TrabalhoTerminado(const std::shared_ptr<labels::EstadoTrabalho>& trabalho) {
    // Reports for any other job are ignored by comparing pointers. The job is kept and only marked
    // finished, and the return value says whether a close was waiting on it.
    if (!trabalho_ || trabalho != trabalho_)
        return false;
    fimRelatado_ = true;
    return aguardandoFim_;
}

void QuantidadeEtiquetas::Fecha() {
    trabalho_.reset();
    fimRelatado_ = false;
    aguardandoFim_ = false;
    aberto_ = false;
    estado_.multiplas_etiquetas = false;
}

}  // namespace norix::station
