/*
 * Exercises the station plug-in's entry points against a real database on each backend. DBSync
 * consumes the host's session rows into DataModule_Library and registers the session under the
 * "data_base" alias. Ex_F_ImpressaoEtiquetasLogin opens a login, and a modal login first compares
 * the server clock with the local one. Errors raised inside errors::guarded reach TF_Erro
 * translated, even from a worker thread. LibExit frees the plug-in's globals. Most tests call
 * DBSync first, and TearDown calls LibExit, so no test inherits another's windows or alias.
 */
#include <gtest/gtest.h>

#include "HostSession.h"
#include "Library.h"
#include "ModuleLoader.h"
#include "ScriptedSeam.h"
#include "TestDatabase.h"
#include "TestSupport.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_ImpressaoEtiquetasLogin.h"
#include "U_Sessao.h"
#include "errors/UnexpectedErrors.h"
#include "routines/SuiteRoutines.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

using namespace norix;

namespace {

// Per-backend fixture with a scripted seam that stands in for dialogs and message boxes.
class LibraryTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The offscreen platform says so whenever a window with size limits is shown.
        test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    }
    // LibExit runs before the base tear-down, so the plug-in's windows and alias are gone before
    // the fixture cleans up its database.
    void TearDown() override {
        plugin::LibExit();
        DatabaseTest::TearDown();
    }

    // Moves the server's clock against the local one.
    void shiftServerClock(int minutes) {
        // SQLite has no session time zone, so the offset is set on the connection directly: 179
        // minutes becomes 10740 seconds.
        if (isSqlite()) {
            db().setServerClockOffsetSeconds(qint64(minutes) * 60);
            return;
        }
        // The session's time zone moves LOCALTIMESTAMP: local offset plus the shift.
        const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60 + minutes;
        const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
        db().executeScript(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                               .arg(sign)
                               .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
                               .arg(std::abs(offset) % 60, 2, 10, QChar(u'0')));
    }

    // Holds the dialogs and messages each test expects; done() turns true once all of them have
    // been shown.
    test::ScriptedSeam seam;
};

TEST_P(LibraryTest, DBSyncTakesTheSessionAndItsParameters) {
    // Writes language 3 and company 2 as the host's session rows; DBSync reads them into Params
    // and deletes them, which the isEmpty check confirms.
    host::writeSessionRows(db(), 3, 2);
    plugin::DBSync(&db());
    ASSERT_NE(plugin::DataModule_Library, nullptr);
    EXPECT_EQ(plugin::DataModule_Library->Params, (QStringList{"LANGUAGE=3", "DEFAULT COMPANY=2"}));
    EXPECT_EQ(plugin::DataModule_Library->siLangDispatcher_Main, 3);
    EXPECT_EQ(db::aliases::find(QStringLiteral("data_base")), &db());
    EXPECT_TRUE(module::LeParametrosSessao(db()).isEmpty());

    // With no rows left, DBSync clears Params and falls back to language 1.
    plugin::DBSync(&db());  // no rows the second time: empty list, language 1
    EXPECT_TRUE(plugin::DataModule_Library->Params.isEmpty());
    EXPECT_EQ(plugin::DataModule_Library->siLangDispatcher_Main, 1);
}

TEST_P(LibraryTest, ClockCheckGuardsTheModalLogin) {
    plugin::DBSync(&db());
    struct Case {
        int minutes;
        bool opens;
    };
    // The cases bracket the limit from both sides: a difference of 179 minutes either way still
    // opens the login, while 181 shows kAvisoRelogio instead.
    for (const Case c : {Case{179, true}, Case{181, false}, Case{-181, false}, Case{-179, true}}) {
        shiftServerClock(c.minutes);
        if (c.opens)
            seam.expectDialog<login::TF_ImpressaoEtiquetasLogin>(QDialog::Rejected);
        else
            seam.expectMessage(module::kAvisoRelogio);
        plugin::Ex_F_ImpressaoEtiquetasLogin(true);
        EXPECT_TRUE(seam.done()) << c.minutes;
        // A modal login is freed before the call returns, whether it was shown or refused.
        EXPECT_EQ(plugin::F_ImpressaoEtiquetasLogin, nullptr);  // freed before the call returns
    }
}

TEST_P(LibraryTest, NonModalOpeningSkipsTheClockCheck) {
    plugin::DBSync(&db());
    // A ten-hour difference would block a modal login; the non-modal path opens anyway.
    shiftServerClock(600);
    plugin::Ex_F_ImpressaoEtiquetasLogin(false);
    ASSERT_NE(plugin::F_ImpressaoEtiquetasLogin, nullptr);
    EXPECT_TRUE(plugin::F_ImpressaoEtiquetasLogin->isVisible());
}

// Every call opens a login of its own; a modal one never takes away a login still on screen.
TEST_P(LibraryTest, EachCallOpensItsOwnLogin) {
    plugin::DBSync(&db());
    plugin::Ex_F_ImpressaoEtiquetasLogin(false);
    const QPointer<QWidget> primeiro = plugin::F_ImpressaoEtiquetasLogin;
    plugin::Ex_F_ImpressaoEtiquetasLogin(false);
    const QPointer<QWidget> segundo = plugin::F_ImpressaoEtiquetasLogin;
    ASSERT_TRUE(primeiro && segundo);
    EXPECT_NE(primeiro, segundo);
    EXPECT_TRUE(primeiro->isVisible() && segundo->isVisible());

    QPointer<QWidget> modal;
    // While the modal login runs, it replaces the global; afterwards the global points again at
    // the last non-modal login.
    seam.expectDialog<login::TF_ImpressaoEtiquetasLogin>([&](login::TF_ImpressaoEtiquetasLogin& login) {
        modal = &login;
        EXPECT_EQ(plugin::F_ImpressaoEtiquetasLogin, &login);  // the station reads the one running
        return int(QDialog::Rejected);
    });
    plugin::Ex_F_ImpressaoEtiquetasLogin(true);
    EXPECT_TRUE(seam.done());
    EXPECT_TRUE(modal.isNull());  // freed before the call returned
    ASSERT_TRUE(primeiro && segundo);
    EXPECT_TRUE(segundo->isVisible());
    EXPECT_EQ(plugin::F_ImpressaoEtiquetasLogin, segundo.data());

    // LibExit frees every login it opened, not only the one the global points at.
    plugin::LibExit();
    EXPECT_TRUE(primeiro.isNull() && segundo.isNull());
    EXPECT_EQ(plugin::F_ImpressaoEtiquetasLogin, nullptr);
}

TEST_P(LibraryTest, LibExitTwiceFreesOnce) {
    plugin::DBSync(&db());
    EXPECT_NE(plugin::F_PesquisaGlobal5Report, nullptr);
    plugin::LibExit();
    EXPECT_EQ(plugin::F_PesquisaGlobal, nullptr);
    EXPECT_EQ(plugin::F_PesquisaGlobal5Report, nullptr);
    EXPECT_EQ(plugin::F_Erro, nullptr);
    EXPECT_EQ(plugin::DataModule_Library, nullptr);
    EXPECT_EQ(db::aliases::find(db::kDataBase), nullptr);
    // A second LibExit must find nothing left to free and must not fail.
    plugin::LibExit();
    db::aliases::attach(db::kDataBase, &db());  // for the fixture's own tear-down
}

TEST_P(LibraryTest, UnexpectedErrorsReachTheErrorDialogTranslated) {
    plugin::DBSync(&db());
    QString shown;
    seam.expectDialog<module::TF_Erro>([&](module::TF_Erro& dialog) {
        shown = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
        return int(QDialog::Accepted);
    });
    errors::guarded([] {
        // The raw driver text becomes a Portuguese message in Memo1, while sMensagemTecnica keeps
        // the original.
        throw db::DatabaseError(QStringLiteral("UNIQUE constraint failed: X.ID"), QStringLiteral("INSERT"));
    });
    EXPECT_EQ(shown, QStringLiteral("Registro já existe (chave duplicada)."));
    EXPECT_EQ(plugin::F_Erro->sMensagemTecnica, QStringLiteral("UNIQUE constraint failed: X.ID"));

    // The copy action puts both texts on the clipboard, each under its own heading and separated
    // by a blank line.
    plugin::F_Erro->Copiarinformaestcnicas1Click();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\nRegistro já existe (chave duplicada).\n\n"
                             "****** Mensagem Técnica ******\nUNIQUE constraint failed: X.ID"));
}

// An error a worker reports (the label worker's job, for one) is handed to the screen thread: the
// worker goes on at once, and the error dialog translates and shows it there.
TEST_P(LibraryTest, AWorkersErrorIsShownByTheErrorDialogOnTheScreenThread) {
    plugin::DBSync(&db());
    QThread* shownOn = nullptr;
    QString shown;
    seam.expectDialog<module::TF_Erro>([&](module::TF_Erro& dialog) {
        shownOn = QThread::currentThread();
        shown = dialog.Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    std::atomic<bool> ended = false;
    std::thread worker([&] {
        errors::guarded([] {
            throw db::DatabaseError(QStringLiteral("UNIQUE constraint failed: X.ID"),
                                    QStringLiteral("INSERT"));
        });
        ended = true;
    });
    // The worker ends without the screen thread running a single event.
    for (int i = 0; i < 1000 && !ended; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop gives the worker up to 1000 × 10 ms without running a single event; the dialog
    // cannot have been shown yet, because only qWaitFor runs the screen thread's events.
    EXPECT_TRUE(ended.load()) << "the worker waited for the screen";
    EXPECT_FALSE(seam.done());
    EXPECT_TRUE(QTest::qWaitFor([&] { return seam.done(); }));
    worker.join();
    EXPECT_EQ(shownOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(shown, QStringLiteral("Registro já existe (chave duplicada)."));
    EXPECT_EQ(plugin::F_Erro->sMensagemTecnica, QStringLiteral("UNIQUE constraint failed: X.ID"));
}

TEST_P(LibraryTest, AnErrorWhileTranslatingIsStillShown) {
    plugin::DBSync(&db());
    // Detaching the alias makes translation fail; the original text must still reach the operator
    // in a message box.
    db::aliases::detach(db::kDataBase);  // the translation cannot reach the database
    seam.expectMessageContaining(QStringLiteral("Peso inválido"));
    errors::guarded([] { throw db::UserError(QStringLiteral("Peso inválido")); });
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(seam.messages().first().startsWith(QStringLiteral("Peso inválido")));
    db::aliases::attach(db::kDataBase, &db());
}

TEST_P(LibraryTest, OwnConnectionRunsTheConnectTimeSteps) {
    // CarregaModulo loads the module without DBSync, so AbreConexaoPropria opens its own
    // connection from the fixture's settings and registers it as "data_base".
    plugin::CarregaModulo();
    plugin::DataModule_Library->Params = QStringList{"DEFAULT COMPANY=4"};
    plugin::DataModule_Library->AbreConexaoPropria(settings());
    EXPECT_EQ(db::aliases::get(db::kDataBase)
                  .scalar(QStringLiteral("SELECT NORIX.PKG_NORIX_GET_EMPRESA() FROM DUAL"))
                  .toInt(),
              4);
    // Setting the suite's role leaves the session's user, and the user's company rights, as they were.
    db::Database& propria = db::aliases::get(db::kDataBase);
    EXPECT_EQ(propria.currentUser(), db().currentUser());
    db().execute(QStringLiteral("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (:u, 4)"),
                 {{QStringLiteral("u"), db().currentUser()}});
    EXPECT_TRUE(suite::permissaoEmpresa(propria, 4));
    // A company that is not a number falls back to company 1.
    plugin::DataModule_Library->Params = QStringList{"DEFAULT COMPANY=abc"};
    plugin::DataModule_Library->AbreConexaoPropria(settings());
    EXPECT_EQ(db::aliases::get(db::kDataBase)
                  .scalar(QStringLiteral("SELECT NORIX.PKG_NORIX_GET_EMPRESA() FROM DUAL"))
                  .toInt(),
              1);
    // Freeing the plug-in's own connection removes the alias, so the fixture's database is
    // attached again.
    plugin::LibExit();
    db::aliases::attach(db::kDataBase, &db());
}

// The plug-in as the host loads it: the three exports in the host's order on a real session.
TEST_P(LibraryTest, HostLoadsThePluginAndItConsumesTheSessionRows) {
    host::writeSessionRows(db(), 1, 1);
    // Loads the built shared library the way the host does and calls its exports in the host's
    // order.
    host::ModuleLoader loader(QStringLiteral(NORIX_MODULE_PATH));
    test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    loader.run(db(), false);  // non-modal: the login window opens and the call returns
    bool loginShown = false;
    for (QWidget* window : QApplication::topLevelWidgets())
        loginShown |= window->isVisible() && window->windowTitle() == QStringLiteral("Login");
    EXPECT_TRUE(loginShown);
    // The session rows were consumed through the real export, leaving none behind.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX.NORIX_SESSION")).toInt(), 0);
    loader.libExit();
    loader.libExit();
}

// Runs every LibraryTest case once for each backend the macro lists.
NORIX_INSTANTIATE_BACKENDS(LibraryTest);

// DBSync without what it needs returns its failure code instead of crashing across the boundary.
TEST(DBSyncExport, WithoutSessionOrApplicationItFails) {
    QLibrary module(QStringLiteral(NORIX_MODULE_PATH));
    auto dbSync = reinterpret_cast<int (*)(void*, void*, void*)>(module.resolve("DBSync"));
    ASSERT_NE(dbSync, nullptr) << module.errorString().toStdString();
    // Called through the raw export with no session, DBSync returns 1 rather than throwing across
    // the C boundary.
    EXPECT_EQ(dbSync(nullptr, nullptr, nullptr), 1);
    reinterpret_cast<void (*)()>(module.resolve("LibExit"))();

    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedChannels);
    // The probe loads the plug-in in a process without a QApplication. NormalExit with code 1
    // shows that DBSync refused instead of crashing; the 60000 ms limit keeps a hang from stalling
    // the suite.
    probe.start(QStringLiteral(NORIX_DBSYNC_PROBE), {QStringLiteral(NORIX_MODULE_PATH)});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 1);
}

// The plug-in's error sound is installed beside it, as a WAV file the players take.
TEST(ModuleFiles, TheErrorSoundShipsBesideThePlugin) {
    QFile sound(QFileInfo(QStringLiteral(NORIX_MODULE_PATH)).absolutePath() + QStringLiteral("/Erro.wav"));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    const QByteArray head = sound.read(12);
    // A WAV file starts with "RIFF", a four-byte size, then "WAVE", so the 12 bytes read are
    // exactly enough and mid(8) is the form tag.
    EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8) == "WAVE");
}

TEST(ModuleLoaderTest, MissingLibraryIsAClearFailure) {
    try {
        // The constructor must throw for a missing library; FAIL() is reached only if it returns.
        host::ModuleLoader loader(QStringLiteral("/nonexistent/libnorix-station.so"));
        FAIL();
    } catch (const host::HostError& error) {
        EXPECT_EQ(error.falha(), host::Falha::Modulo);
    }
}

}  // namespace
