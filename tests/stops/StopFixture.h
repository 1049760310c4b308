#pragma once

#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "U_ControleParadaProducao.h"

#include <QDateTime>
#include <QVariantMap>
#include <functional>

namespace norix::test {

// A plant with stop control for the terminal "BALANCA01": company 1 with two lines, the open
// order 10 and the closed order 11 on line 1, the open order 20 on line 2, the terminal's alias,
// the idle time of 10 minutes, and two categories with their motives (by description: category
// 1 "LIMPEZA" with motive 11 "LIMPEZA DA LINHA"; category 2 "MANUTENÇÃO" with motives 21
// "AJUSTE DA BALANÇA" and 22 "TROCA DE FACA").
class StopFixture : public DatabaseTest {
protected:
    static constexpr qint64 kLinha = 1;
    static constexpr qint64 kOutraLinha = 2;
    static constexpr qint64 kOrdem = 10;
    static constexpr qint64 kOrdemEncerrada = 11;
    static constexpr qint64 kOrdemOutraLinha = 20;
    static constexpr qint64 kCategoriaLimpeza = 1;
    static constexpr qint64 kMotivoLimpeza = 11;
    static constexpr qint64 kCategoriaManutencao = 2;
    static constexpr qint64 kMotivoBalanca = 21;
    static const QString kTerminal;

    void SetUp() override;
    void TearDown() override;

    // A production row (a label) of `terminal` for `ordem`, produced on `dia`.
    void produz(qint64 ordem, const QDate& dia, const QString& terminal = kTerminal);
    QDateTime servidor() { return db().serverTime(); }
    int paradas() {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO")).toInt();
    }
    // The only stop row, as column -> value.
    QVariantMap parada();
    // An open stop left by an earlier session; returns its id.
    qint64 paradaAbertaDe(const QString& operador, const QDateTime& inicio);

    // Answers the next stop screen with `acao`.
    void naTela(std::function<void(stops::TF_ControleParadaProducao&)> acao);
    // Chooses a category and a motive on the screen and leaves it with "&Voltar".
    static void escolheEVolta(stops::TF_ControleParadaProducao& tela, qint64 categoria, qint64 motivo);

    ScriptedSeam seam_;
    std::unique_ptr<stops::TF_ControleParadaProducao> controle_;

private:
    QByteArray settingsBefore_;
    int caixa_ = 0;
};

}  // namespace norix::test
