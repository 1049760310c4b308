/*
 * Reads the company's production parameter row and its label-number parameter row through two
 * queries parented to `dono`, and derives station values from them. `abre` has to run first: until
 * then `valor` returns a null QVariant, so `horaInicioDia` gives empty text and
 * `limiteTempoEstornoEtiqueta` gives its default. Each `abre` call counts one read and writes the
 * movement species into the station state. `DiaProducao` turns a server timestamp and the day's
 * start hour into the production date.
 */
#include "ParametrosEstacao.h"

#include "U_RotinasBanco.h"
#include "seam/Seam.h"

namespace norix::station {

namespace {

// Looks up the species code of a movement type by its code in NORIX_MAT.TIPO_MOVIMENTACAO.
QString especieDe(const QVariant& tipoMovimento) {
    return module::BuscaValor(QStringLiteral("NORIX_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
                              QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), tipoMovimento)
        .toString();
}

// Null, empty and blank-only values all count as unset, so a parameter column holding only spaces
// is treated like a missing one.
bool vazio(const QVariant& valor) {
    return valor.isNull() || valor.toString().trimmed().isEmpty();
}

}  // namespace

const QString ParametrosEstacao::mensagemSemProducao = QStringLiteral(
    "É necessário configurar a especie de movimentação da produção nos Parâmetros de Produção!");

ParametrosEstacao::ParametrosEstacao(QObject* dono) {
    Q_Parametros = new db::Query(db::kDataBase, dono);
    Q_Parametros->setObjectName(QStringLiteral("Q_Parametros"));
    Q_Parametros->setSql(QStringList{QStringLiteral("SELECT /*PRG# 4902*/ t.*"),
                                     QStringLiteral("  FROM NORIX_PCP.PARAMETROS t"),
                                     QStringLiteral(" WHERE t.codigo_empresa = :codigo_empresa")});
    Q_ParametroNumeroEtiqueta = new db::Query(db::kDataBase, dono);
    Q_ParametroNumeroEtiqueta->setObjectName(QStringLiteral("Q_ParametroNumeroEtiqueta"));
    Q_ParametroNumeroEtiqueta->setSql(QStringList{
        QStringLiteral("select /*PRG# 4902*/ p.*, e.sif, p.imprime_empresa as imprime_empresa_etiqueta"),
        QStringLiteral("  from norix_pcp.parametro_numero_etiqueta p"),
        QStringLiteral("  join norix_fis.empresa e on e.codigo_empresa = p.codigo_empresa"),
        QStringLiteral(" where p.codigo_empresa = :codigo_empresa")});
}

// Uses its own local query instead of a member, which lets it be static; the user name matches
// with case ignored on both sides. A found row whose flag is anything other than 1 gives false,
// not none.
std::optional<bool> ParametrosEstacao::UsuarioUsaPesoPadrao(const QString& usuario) {
    db::Query q(db::kDataBase);
    q.setSql(QStringList{QStringLiteral("SELECT /*PRG# 4902*/ UTILIZA_PESO_PADRAO FROM NORIX_RH.FUNCIONARIO"),
                         QStringLiteral("WHERE UPPER(USERNAME) = UPPER(:USERNAME)")});
    q.setParam(QStringLiteral("USERNAME"), usuario);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.asInteger(QStringLiteral("UTILIZA_PESO_PADRAO")) == 1;
}

bool ParametrosEstacao::ImprimeEmpresaNaEtiqueta(const QVariant& codigoEmpresa) {
    db::Query& q = *Q_ParametroNumeroEtiqueta;
    // The shared query is closed before its parameter changes so that a call for another company
    // runs again instead of keeping the previous result set.
    q.close();
    q.setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    q.open();
    return !q.isEmpty() && q.asInteger(QStringLiteral("IMPRIME_EMPRESA_ETIQUETA")) == 1;
}

QVariant ParametrosEstacao::valor(const QString& coluna) const {
    return temLinha() ? Q_Parametros->fieldByName(coluna) : QVariant();
}

bool ParametrosEstacao::abre(const QVariant& codigoEmpresa, StationState& estado) {
    // The read is counted before the open, so a read that fails on a missing PRODUCAO still
    // counts.
    ++leituras_;
    Q_Parametros->close();
    Q_Parametros->setParam(QStringLiteral("codigo_empresa"), codigoEmpresa);
    Q_Parametros->open();
    const QVariant producao = valor(QStringLiteral("PRODUCAO"));
    if (vazio(producao)) {
        // On this path the species in `estado` keep whatever an earlier read left there.
        seam::message(QStringLiteral("Erro"), mensagemSemProducao, seam::Icon::Error);
        return false;
    }
    estado.v_especieMovimento = especieDe(producao);
    const QVariant reprocessamento = valor(QStringLiteral("REPROCESSAMENTO"));
    // Reprocessing and reclassification are optional: when blank, the species is cleared to empty
    // text so an earlier company's value does not remain.
    estado.v_especieReprocessamento = vazio(reprocessamento) ? QString() : especieDe(reprocessamento);
    const QVariant reclassificacao = valor(QStringLiteral("RECLASSIFICACAO"));
    estado.v_especieReclassificacao = vazio(reclassificacao) ? QString() : especieDe(reclassificacao);
    return true;
}

QString ParametrosEstacao::horaInicioDia() const {
    const QVariant hora = valor(QStringLiteral("HORA_INICIO_DIA"));
    if (hora.isNull())
        return QString();
    // Only the time of day of HORA_INICIO_DIA is used; a value that does not convert to a valid
    // date-time also counts as unset.
    const QDateTime momento = hora.toDateTime();
    return momento.isValid() ? momento.toString(QStringLiteral("HH:mm")) : QString();
}

int ParametrosEstacao::limiteTempoEstornoEtiqueta() const {
    const QVariant limite = valor(QStringLiteral("LIMITE_TEMPO_ESTORNO_ETIQUETA"));
    return limite.isNull() ? 5 : limite.toInt();
}

QDate DiaProducao(const QDateTime& servidor, const QString& horaInicioDia) {
    const QString horaTransacao = servidor.toString(QStringLiteral("HH:mm"));
    // Zero-padded 24-hour 'HH:mm' text sorts like the times it holds. With a start of "06:00", a
    // server time of 05:59 on the 10th gives the 9th, and 06:00 gives the 10th.
    if (!horaInicioDia.isEmpty() && horaTransacao < horaInicioDia)
        return servidor.date().addDays(-1);
    return servidor.date();
}

}  // namespace norix::station
