#pragma once

#include "DemoPlant.h"
#include "DeviceTestSupport.h"
#include "printing/PrinterSettings.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace norix::test {

// The demo plant under a station test. Its users get a prefix of their own per test (`sigla` and a
// hash of the test's name), because PostgreSQL's roles are the whole server's and the tests run
// side by side; returns the prefix (upper case, as the users are named).
inline QString criaPlantaDemoDoTeste(db::Database& database, const QString& sigla, const QString& senha,
                                     const QString& terminal) {
    suite::DemoOptions opcoes;
    opcoes.password = senha;
    opcoes.terminal = terminal;
    const auto* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString prefixo =
        QStringLiteral("%1%2_").arg(sigla).arg(qHash(QString::fromLatin1(teste->name())) % 100000);
    opcoes.userPrefix = prefixo.toLower();
    EXPECT_TRUE(suite::createDemoPlant(database, opcoes).created);
    return prefixo;
}

// The station's devices for a test: the scale on `pty` as COM1, no other serial port, and the TCP
// printer's status question answered within 2 s.
inline void ligaBalancaDoTeste(DeviceEnvironment& ambiente, const TestPty& pty) {
    ambiente.mapAllComToNothing();
    ambiente.mapCom(1, pty.path());
    QSettings(ambiente.folder() + QStringLiteral("/terminal.ini"), QSettings::IniFormat)
        .setValue(printing::kTcpStatusTimeout, 2000);
}

}  // namespace norix::test
