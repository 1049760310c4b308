// The one credential check of the login and the supervisor dialogs, on both backends: a user whose
// password fails five times in a row waits before each further try, longer each time.
#include <gtest/gtest.h>

#include "ConfereUsuario.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "users/Users.h"

#include <QUuid>

namespace norix::login {
namespace {

class ConfereUsuarioTest : public test::DatabaseTest {};

TEST_P(ConfereUsuarioTest, FailuresInARowBackOff) {
    const QString nome = QStringLiteral("op_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString senha = QStringLiteral("senha certa");
    suite::createUser(db(), nome, senha);
    // The session as the host opens it: on PostgreSQL through the server's password check.
    db::ConnectionSettings conexao =
        isSqlite() ? settings()
                   : test::TestDatabaseFactory::postgresTcp(settings().database, nome.toLower(), senha);
    conexao.user = isSqlite() ? nome.toUpper() : nome.toLower();
    const std::unique_ptr<db::Database> sessao = db::Database::connect(conexao);
    db::aliases::attach(db::kDataBase, sessao.get());
    test::ScriptedSeam seam;
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(SenhaConfere(nome, QStringLiteral("errada")));
    // Five tries at once, then each waits twice as long as the one before.
    EXPECT_EQ(seam.sleeps(), (QList<int>{1000, 2000}));
    // Another user is not held up by them.
    EXPECT_FALSE(SenhaConfere(QStringLiteral("outro_usuario"), QStringLiteral("x")));
    EXPECT_EQ(seam.sleeps().size(), 2);
    // The right password waits its turn too; once in, the count starts again.
    EXPECT_TRUE(SenhaConfere(nome, senha));
    EXPECT_EQ(seam.sleeps(), (QList<int>{1000, 2000, 4000}));
    EXPECT_FALSE(SenhaConfere(nome, QStringLiteral("errada")));
    EXPECT_EQ(seam.sleeps().size(), 3);
    db::aliases::detach(db::kDataBase);

    EXPECT_EQ(EsperaAntesDaConferencia(4), 0);
    EXPECT_EQ(EsperaAntesDaConferencia(5), 1000);
    EXPECT_EQ(EsperaAntesDaConferencia(8), 8000);
    EXPECT_EQ(EsperaAntesDaConferencia(1000), kEsperaMaximaMs);
}

NORIX_INSTANTIATE_BACKENDS(ConfereUsuarioTest);

}  // namespace
}  // namespace norix::login
