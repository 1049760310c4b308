#include <gtest/gtest.h>

#include "ListaBalancas.h"
#include "StationCoreFixture.h"
#include "serial/ClientSocket.h"
#include "serial/ComPort.h"

namespace norix::test {
namespace {

class ListaBalancasTest : public StationCoreFixture {};

// A network scale sorts before a serial one on one backend and after it on the other when nulls
// decide; each scale item must still find its own connection, and a company change builds the
// list again for the other company's scales.
TEST_P(ListaBalancasTest, EachScaleFindsItsOwnConnection) {
    balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
    balanca(12, 1, QStringLiteral("SERIAL"), QStringLiteral("COM3"));
    balanca(13, 1, QStringLiteral("SERIAL 2"), QStringLiteral("COM3"));
    balanca(21, 2, QStringLiteral("FILIAL"), QStringLiteral("COM1"), QString(), 0, 1);

    QObject dono;
    station::ListaBalancas lista;
    lista.abre(kTerminal, 1, &dono);
    ASSERT_EQ(lista.quantidade(), 3);
    EXPECT_EQ(lista.FListaDeBalanca.size(), 2);
    const struct {
        int item;
        const char* conexao;
        bool serial;
    } casos[] = {{11, "127.0.0.1:4001", false}, {12, "COM3", true}, {13, "COM3", true}};
    for (int linha = 0; linha < 3; ++linha) {
        lista.qryBalanca->moveTo(linha);
        SCOPED_TRACE(linha);
        EXPECT_EQ(lista.itemAtual().toInt(), casos[linha].item);
        EXPECT_EQ(lista.conexaoAtual(), QLatin1String(casos[linha].conexao));
        QObject* objeto = lista.objetoConexao(lista.conexaoAtual());
        ASSERT_NE(objeto, nullptr);
        EXPECT_EQ(qobject_cast<serial::ComPort*>(objeto) != nullptr, casos[linha].serial);
        EXPECT_EQ(qobject_cast<net::ClientSocket*>(objeto) != nullptr, !casos[linha].serial);
        EXPECT_EQ(objeto->parent(), &dono);
    }

    lista.abre(kTerminal, 2, &dono);
    EXPECT_EQ(lista.empresa().toInt(), 2);
    EXPECT_EQ(lista.FListaDeBalanca.keys(), QStringList{QStringLiteral("COM1")});

    lista.abre(kTerminal, 3, &dono);
    EXPECT_TRUE(lista.vazia());
    EXPECT_TRUE(lista.FListaDeBalanca.isEmpty());
}

NORIX_INSTANTIATE_BACKENDS(ListaBalancasTest);

}  // namespace
}  // namespace norix::test
