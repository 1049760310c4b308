#include <gtest/gtest.h>

#include "LoginConsultas.h"
#include "LoginFixture.h"

namespace norix::login::consultas {
namespace {

using LoginConsultas = test::LoginFixture;

// Only an order that is neither closed nor stopped in its time history counts as running.
TEST_P(LoginConsultas, RunningOrderOfTheLine) {
    linha(10, QStringLiteral("Desossa"), QStringLiteral("D"), true, false);  // a closed order only
    linha(20, QStringLiteral("Outra"), QStringLiteral("D"), true, true);     // another line's order
    const struct {
        const char* caso;
        const char* encerramento;  // order closed at
        const char* situacao;      // history state
        const char* fim;           // history end
        bool ativa;
    } casos[] = {
        {"started", nullptr, "A", nullptr, true},
        {"suspended", nullptr, "S", nullptr, true},
        {"finished state", nullptr, "F", nullptr, false},
        {"history ended", nullptr, "A", "2024-05-02 10:00:00", false},
        {"order closed", "2024-05-02 10:00:00", "A", nullptr, false},
    };
    auto quando = [](const char* texto) {
        return texto ? QVariant(
                           QDateTime::fromString(QLatin1String(texto), QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     : QVariant();
    };
    EXPECT_FALSE(ExisteOrdemProducaoAtiva(10));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        execute(QStringLiteral("DELETE FROM NORIX_PCP.HISTORICO_HORAS_TABELA_PCP WHERE ID_TABELA_PCP = 5"));
        execute(QStringLiteral("DELETE FROM NORIX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = 5"));
        execute(QStringLiteral("INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO,"
                               " DATA_ENCERRAMENTO) VALUES (5, 10, 'A', :enc)"),
                {{QStringLiteral("enc"), quando(caso.encerramento)}});
        execute(
            QStringLiteral("INSERT INTO NORIX_PCP.HISTORICO_HORAS_TABELA_PCP (ID_HISTORICO_HORAS_TABELA_PCP,"
                           " ID_TABELA_PCP, SITUACAO, DATA_FIM) VALUES (5, 5, :s, :fim)"),
            {{QStringLiteral("s"), QLatin1String(caso.situacao)}, {QStringLiteral("fim"), quando(caso.fim)}});
        EXPECT_EQ(ExisteOrdemProducaoAtiva(10), caso.ativa);
    }
}

// The user's first location by id, whatever the case the name was stored in; nothing for other
// users or companies; and production by location only where the company's parameters say so.
TEST_P(LoginConsultas, ProductionLocations) {
    EXPECT_FALSE(UsaProducaoPorLocal(kEmpresa));
    producaoPorLocal(true);
    EXPECT_TRUE(UsaProducaoPorLocal(kEmpresa));
    EXPECT_FALSE(UsaProducaoPorLocal(99));  // no parameters for that company
    EXPECT_FALSE(UsaProducaoPorLocal(QVariant()));

    EXPECT_FALSE(BuscaLocalProducao(kEmpresa, operador()).has_value());
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO (ID_LOCAL_PRODUCAO, DESCRICAO) VALUES (1, 'Outro')"));
    execute(QStringLiteral(
        "INSERT INTO NORIX_PCP.LOCAL_PRODUCAO_USUARIO (ID_PARAMETROS, ID_LOCAL_PRODUCAO, USUARIO)"
        " VALUES (1, 1, 'ALGUEM')"));
    EXPECT_FALSE(BuscaLocalProducao(kEmpresa, operador()).has_value());
    localProducao(8, QStringLiteral("Sala B"));
    localProducao(4, QStringLiteral("Sala A"));
    EXPECT_EQ(BuscaLocalProducao(kEmpresa, operador()), 4);
    EXPECT_EQ(BuscaLocalProducao(kEmpresa, operador().toLower()), 4);
    EXPECT_FALSE(BuscaLocalProducao(99, operador()).has_value());
}

NORIX_INSTANTIATE_BACKENDS(LoginConsultas);

}  // namespace
}  // namespace norix::login::consultas
