#include <gtest/gtest.h>

#include "DemoPlant.h"
#include "HostSession.h"
#include "LoginFixture.h"
#include "ModuleLoader.h"
#include "SessaoDoHost.h"
#include "U_RotinasBanco.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <functional>

namespace norix::test {
namespace {

QWidget* janelaVisivel(const QString& titulo) {
    for (QWidget* janela : QApplication::topLevelWidgets())
        if (janela->isVisible() && janela->windowTitle() == titulo)
            return janela;
    return nullptr;
}

void fotografa(QWidget* janela, const QString& arquivo) {
    const QString pasta = qEnvironmentVariable("NORIX_SCREENS");
    if (!pasta.isEmpty())
        janela->grab().save(QDir(pasta).filePath(arquivo));
}

// The shipped plug-in, loaded as the host loads it, with its own real windows: an operator types
// the password on the login and confirms; once the station window is on screen it is closed,
// which ends the host's call. The password check on PostgreSQL opens a connection of its own: the
// module's connection must still be the host's session, and usable, at the station. Pictures of both go to
// NORIX_SCREENS when set.
bool operadorChegaAEstacao(db::Database& sessao, const QString& senha, const QString& foto,
                           const std::function<void(QWidget&)>& naEstacao = {}) {
    expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    host::ModuleLoader modulo(QStringLiteral(NORIX_MODULE_PATH));
    bool senhaDigitada = false;
    bool estacaoAberta = false;
    bool conexaoDoModuloUsavel = false;
    QTimer operador;
    operador.setInterval(20);
    QObject::connect(&operador, &QTimer::timeout, [&] {
        QWidget* login = janelaVisivel(QStringLiteral("Login"));
        if (!login || senhaDigitada)
            return;
        senhaDigitada = true;
        fotografa(login, QStringLiteral("login.png"));
        login->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(senha);
        login->findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();
    });
    QTimer olhar;
    olhar.setInterval(20);
    QObject::connect(&olhar, &QTimer::timeout, [&] {
        QWidget* estacao = janelaVisivel(QStringLiteral("Saída da Produção"));
        if (!estacao || estacaoAberta)
            return;
        estacaoAberta = true;
        try {
            db::Database& doModulo = db::aliases::get(db::kDataBase);
            conexaoDoModuloUsavel =
                &doModulo == &sessao && doModulo.scalar(QStringLiteral("SELECT 1 FROM DUAL")).toInt() == 1;
        } catch (const std::exception& erro) {
            ADD_FAILURE() << erro.what();
        }
        fotografa(estacao, foto);
        if (naEstacao)
            naEstacao(*estacao);
        estacao->findChild<QPushButton*>(QStringLiteral("B_Sair"))->click();
    });
    operador.start();
    olhar.start();
    modulo.run(sessao, true);
    modulo.libExit();
    EXPECT_TRUE(senhaDigitada);
    EXPECT_TRUE(conexaoDoModuloUsavel);
    EXPECT_EQ(sessao.scalar(QStringLiteral("SELECT 1 FROM DUAL")).toInt(), 1);
    EXPECT_EQ(janelaVisivel(QStringLiteral("Login")), nullptr);
    return estacaoAberta;
}

using HostWalkthrough = LoginFixture;

TEST_P(HostWalkthrough, OperatorGoesFromTheHostThroughTheLoginToTheStation) {
    linha(10, QStringLiteral("Desossa 1"), QStringLiteral("D"));
    host::writeSessionRows(sessao(), 1, kEmpresa);
    EXPECT_TRUE(operadorChegaAEstacao(sessao(), kSenha, QStringLiteral("station-from-host.png")));
}

// The demo plant as scripts/run creates it, and the host's own log-in of its first operator.
using DemoWalkthrough = DatabaseTest;

TEST_P(DemoWalkthrough, DemoOperatorReachesTheStation) {
    suite::DemoOptions opcoes;
    opcoes.password = QStringLiteral("demo1234");
    opcoes.terminal = module::NomeTerminal();
    if (!isSqlite())  // roles belong to the whole server
        opcoes.userPrefix = QStringLiteral("w") + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
    opcoes.productionRows = 20;  // today's boxes of this terminal: the line is producing
    const suite::DemoResult demo = suite::createDemoPlant(db(), opcoes);
    ASSERT_TRUE(demo.created);
    const QString operador = demo.users.value(0);
    ASSERT_TRUE(operador.endsWith(QStringLiteral("OPERADOR1"))) << operador.toStdString();

    auto sessao = abreSessaoDoHost(settings(), operador, opcoes.password);
    // The demo plant controls its stops: F12 raises the stop screen, which closes with a motive.
    bool painelParar = false;
    bool telaParada = false;
    QTimer motivo;
    motivo.setInterval(20);
    QObject::connect(&motivo, &QTimer::timeout, [&] {
        QWidget* tela = janelaVisivel(QStringLiteral("Controle Parada Produção"));
        if (!tela || telaParada)
            return;
        telaParada = true;
        fotografa(tela, QStringLiteral("stop-demo.png"));
        for (const char* grade : {"DBCtrlGrid1", "DBCtrlGrid2"})
            tela->findChild<QWidget*>(QLatin1String(grade))->findChildren<QPushButton*>().value(0)->click();
        tela->findChild<QPushButton*>(QStringLiteral("btnVoltar"))->click();
    });
    const auto para = [&](QWidget& estacao) {
        painelParar = estacao.findChild<QWidget*>(QStringLiteral("pnlParar"))->isVisible();
        motivo.start();
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(&estacao, &f12);
    };
    EXPECT_TRUE(operadorChegaAEstacao(*sessao, opcoes.password, QStringLiteral("station-demo.png"), para));
    EXPECT_TRUE(painelParar);
    EXPECT_TRUE(telaParada);
    EXPECT_EQ(db().scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM NORIX_PCP.CONTROLE_PARADA_PRODUCAO "
                              "WHERE DATA_HORA_FINAL IS NOT NULL AND ID_CATEGORIA_PARADA_MOTIVO IS NOT NULL"))
                  .toInt(),
              1);
}

NORIX_INSTANTIATE_BACKENDS(HostWalkthrough);
NORIX_INSTANTIATE_BACKENDS(DemoWalkthrough);

}  // namespace
}  // namespace norix::test
