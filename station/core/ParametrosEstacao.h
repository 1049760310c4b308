#pragma once

#include "StationState.h"
#include "database/Query.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <optional>

namespace norix::station {

// The station parameter record (`Q_Parametros`): the NORIX_PCP.PARAMETROS row of the line's
// company, and what the station derives from it.
class ParametrosEstacao {
public:
    explicit ParametrosEstacao(QObject* dono = nullptr);

    static const QString mensagemSemProducao;

    // Reopens the record for a company and runs its after-open check:
    // without the production movement type the operator is told so and the result is false (the
    // sequence that opened it stops there); otherwise the movement species go into `estado`.
    bool abre(const QVariant& codigoEmpresa, StationState& estado);

    bool temLinha() const { return Q_Parametros->active() && !Q_Parametros->isEmpty(); }
    // How many times the record was read. Values the station keeps from the database between
    // boxes (the employee's flags, the label-number parameters, the product's print flag) are
    // read again once the record was: when the station reads its parameters (product entry,
    // order search, set-up), it reads those too.
    int leituras() const { return leituras_; }
    QVariant valor(const QString& coluna) const;
    int inteiro(const QString& coluna) const { return valor(coluna).toInt(); }
    // Start of the production day as 'HH:mm', empty when not set.
    QString horaInicioDia() const;
    int limiteTempoEstornoEtiqueta() const;  // seconds; 5 when not set

    // The employee's standard-weight flag (`UTILIZA_PESO_PADRAO` = 1) of a user; none when the user
    // is no employee.
    static std::optional<bool> UsuarioUsaPesoPadrao(const QString& usuario);
    // The label-number parameters of a company (`Q_ParametroNumeroEtiqueta`) print the company.
    bool ImprimeEmpresaNaEtiqueta(const QVariant& codigoEmpresa);

    db::Query* Q_Parametros = nullptr;
    db::Query* Q_ParametroNumeroEtiqueta = nullptr;

private:
    int leituras_ = 0;
};

// The production day: the server's date, or the day before while the server's time of day is
// before the start of the production day ('HH:mm'; empty = the day starts at midnight).
QDate DiaProducao(const QDateTime& servidor, const QString& horaInicioDia);

}  // namespace norix::station
