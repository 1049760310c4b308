#pragma once

#include "DadosLogin.h"
#include "OrdensProducao.h"
#include "ParametrosEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "TestDatabase.h"

#include <QDateTime>
#include <memory>

namespace norix::test {

// A plant of one company for the station's core: production parameters, three lines (deboning
// "D" and offal "M" that let the operator choose the order, processed goods "I" that do not),
// two products (one counted in units) with an EAN, and the station's context on a line.
class StationCoreFixture : public DatabaseTest {
protected:
    static constexpr int kDesossa = 1;
    static constexpr int kIndustrializados = 2;
    static constexpr int kMiudos = 3;
    static inline const QString kTerminal = QStringLiteral("ESTACAO01");
    static inline const QString kEan = QStringLiteral("7891234567895");

    void SetUp() override;
    void TearDown() override;

    void execute(const QString& sql, const QVariantMap& params = {});
    // An order of a line, scheduled `diasAtras` days before today (Null = generic).
    void ordem(int id, int linha, int prioridade, const QVariant& diasAtras, const QString& situacao = "A");
    // An item of an order, produced under the fixture's lot of its line's origin.
    void item(int id, int ordem, int sequencialProduto, int prioridade, double quantidade = 100,
              const QString& situacao = "A");
    // The fixture's production lots: one per origin and operation ("PR", "RE"), of company 1, usable
    // by this session's user; the lot's number is its id.
    static inline const QString kOrigensLote = QStringLiteral("PEMIT");
    static int loteFixture(QChar origem, const QString& operacao);
    void etiqueta(int id, int ordem, int item, int sequencialProduto, double peso,
                  const QString& terminal = kTerminal);
    // A scale of this terminal: serial on `porta`, or network on `ip`:`ipPorta`.
    void balanca(int idItem, int empresa, const QString& descricao, const QString& porta,
                 const QString& ip = {}, int ipPorta = 0, int padrao = 0);
    // Puts the station on a line of the login's list (opened again, with lines a test added).
    void naLinha(int idLinha);
    QList<qint64> candidatos();  // CLAUSULA_IN key 9 of this session
    QVariant valor(const QString& sql, const QVariantMap& params = {});
    int caixasRegistradas(const QString& terminal = kTerminal);  // production rows of the terminal

    QDateTime agora_;
    QDateTime hoje_;
    std::unique_ptr<QObject> dono_;
    std::unique_ptr<login::DadosLogin> login_;
    // The login's datasets, with the login's statements: rights, lines, processes, reversal rights.
    db::Query* Q_Direitos_ = nullptr;
    db::Query* linhas_ = nullptr;
    db::Query* processos_ = nullptr;
    db::Query* direitos_ = nullptr;
    std::unique_ptr<station::StationContext> contexto_;
    station::StationState estado_;
    std::unique_ptr<station::ParametrosEstacao> parametros_;
    std::unique_ptr<station::OrdensProducao> ordens_;
};

}  // namespace norix::test
