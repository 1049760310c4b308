// The seam: workers' messages and questions reach the operator on the screen thread while the
// worker waits, the scripted operator refuses what a test did not expect, and timers run on the
// test's clock.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ScriptedSeam.h"
#include "seam/Seam.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace norix;

namespace {

// Also notes the thread each message was shown on.
class ThreadNotingSeam : public test::ScriptedSeam {
public:
    // Notes the calling thread before handing the message to the scripted answers, so the test can
    // see which thread showed it.
    seam::Button showMessage(const seam::Message& message) override {
        shownOn = QThread::currentThread();
        return ScriptedSeam::showMessage(message);
    }
    // Stays null until a message is shown.
    QThread* shownOn = nullptr;
};

// Runs `work` on a worker thread while the screen thread keeps running its events; returns once
// the worker is done.
void runOnWorker(const std::function<void()>& work) {
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    // qWaitFor keeps the screen thread running its events while it waits up to 60 s, so a message
    // sent from the worker can be shown there; a plain wait would block it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 60000));
    // Joins the thread after it reports finished, before the unique_ptr destroys the QThread.
    worker->wait();
}

TEST(SeamFromAWorker, AMessageIsShownOnTheScreenThreadAndTheWorkerGetsTheAnswer) {
    ThreadNotingSeam seam;
    seam.expectMessage(QStringLiteral("Etiqueta já estornada! Confirma a reimpressão?"), seam::No);
    // Starts at Ok, so a No can only come from the scripted answer.
    seam::Button answer = seam::Ok;
    runOnWorker([&] {
        answer = seam::message(QStringLiteral("Atenção"),
                               QStringLiteral("Etiqueta já estornada! Confirma a reimpressão?"),
                               seam::Icon::Question, {seam::Yes, seam::No}, seam::Yes);
    });
    EXPECT_EQ(answer, seam::No);
    EXPECT_EQ(seam.shownOn, QCoreApplication::instance()->thread());
}

TEST(SeamFromAWorker, TypedQuestionsAreAnsweredInOrder) {
    test::ScriptedSeam seam;
    // Expectations are used in the order given; each call on the worker must match the next one.
    seam.expectQuestion(QStringLiteral("Confirma o estorno?"), true)
        .expectChoice(QStringLiteral("Escolha a ordem"), 1)
        .expectNumber(QStringLiteral("Quantidade"), 12)
        .expectNumber(QStringLiteral("Quantidade"), std::nullopt)
        .expectChoice(QStringLiteral("Escolha o motivo"), -1);
    bool yes = false;
    // -2 is outside every possible answer, so any value seen came from pickOne.
    int order = -2, motive = -2;
    // givenUp starts at 0.0, so std::nullopt afterwards proves the second askNumber set it.
    std::optional<double> quantity, givenUp = 0.0;
    runOnWorker([&] {
        yes = seam::askYesNo(QStringLiteral("Estorno"), QStringLiteral("Confirma o estorno?"));
        order = seam::pickOne(QStringLiteral("Ordens"), QStringLiteral("Escolha a ordem"), {"OP 1", "OP 2"});
        quantity = seam::askNumber({QStringLiteral("Caixas"), QStringLiteral("Quantidade"), 1, 1, 999, 0});
        givenUp = seam::askNumber({QStringLiteral("Caixas"), QStringLiteral("Quantidade"), 1, 1, 999, 0});
        motive = seam::pickOne(QStringLiteral("Parada"), QStringLiteral("Escolha o motivo"), {"Limpeza"});
    });
    EXPECT_TRUE(yes);
    EXPECT_EQ(order, 1);
    EXPECT_EQ(quantity, 12.0);
    EXPECT_EQ(givenUp, std::nullopt);
    EXPECT_EQ(motive, -1);
}

TEST(ScriptedOperator, UnexpectedOrMissingMessagesFailTheTest) {
    // EXPECT_NONFATAL_FAILURE passes only if the block records a nonfatal failure with this text;
    // the unexpected message is expected to come back as Cancel.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedSeam seam;
            EXPECT_EQ(seam::message(QStringLiteral("Aviso"), QStringLiteral("Balança desligada"),
                                    seam::Icon::Warning, {seam::Ok, seam::Cancel}),
                      seam::Cancel);
        },
        "unexpected message: \"Balança desligada\"");
    // A question that was not scripted is answered no and fails naming the one still expected; the
    // scripted one then gets its yes.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedSeam seam;
            seam.expectQuestion(QStringLiteral("Confirma?"), true);
            EXPECT_FALSE(seam::askYesNo(QStringLiteral("Estorno"), QStringLiteral("Outra pergunta?")));
            EXPECT_TRUE(seam::askYesNo(QStringLiteral("Estorno"), QStringLiteral("Confirma?")));
        },
        "expected yes/no question \"Confirma?\"");
    // A seam destroyed while an expectation is still pending reports it as never shown.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedSeam seam;
            seam.expectMessage(QStringLiteral("Produção encerrada."));
        },
        "expected but never shown: message \"Produção encerrada.\"");
}

TEST(ScriptedClock, TimersFireWhenTheirTimeComesInTimeOrder) {
    test::ScriptedSeam seam;
    const QDateTime start = seam::now();
    QStringList fired;
    seam::Timer panel;  // the 800 ms confirmation panel
    panel.setSingleShot(true);
    QObject::connect(&panel, &seam::Timer::timeout,
                     [&] { fired << QStringLiteral("panel@%1").arg(start.msecsTo(seam::now())); });
    seam::Timer refresh;  // a repeating refresh every 300 ms
    QObject::connect(&refresh, &seam::Timer::timeout,
                     [&] { fired << QStringLiteral("refresh@%1").arg(start.msecsTo(seam::now())); });
    panel.start(800);
    refresh.start(300);

    // Advancing 799 ms fires refresh at 300 and 600 but not the panel, due at 800.
    seam.advance(799);
    EXPECT_EQ(fired, (QStringList{"refresh@300", "refresh@600"}));
    EXPECT_TRUE(panel.isActive());
    // Moving from 799 to 1299 fires what falls due in between in time order: the panel at 800
    // comes before refresh at 900.
    seam::sleep(500);  // a wait moves the clock as well
    EXPECT_EQ(fired, (QStringList{"refresh@300", "refresh@600", "panel@800", "refresh@900", "refresh@1200"}));
    EXPECT_FALSE(panel.isActive());
    // 799 + 500 = 1299.
    EXPECT_EQ(start.msecsTo(seam::now()), 1299);

    refresh.stop();
    // With refresh stopped and the single-shot panel spent, no timer remains to fire.
    seam.advance(10000);
    EXPECT_EQ(fired.size(), 5);
    EXPECT_EQ(seam.activeTimers(), 0);
}

TEST(ScriptedClock, RestartingATimerStartsItOverAndSingleShotsGoWithTheirContext) {
    test::ScriptedSeam seam;
    int idle = 0;
    seam::Timer idleStop;
    idleStop.setSingleShot(true);
    QObject::connect(&idleStop, &seam::Timer::timeout, [&] { ++idle; });
    idleStop.start(4000);
    seam.advance(3000);
    // start() with no interval restarts the 4000 ms wait: due at 7000 instead of 4000, so it has
    // not fired at 6000 but has at 7000.
    idleStop.start();  // activity: the idle time starts over
    seam.advance(3000);
    EXPECT_EQ(idle, 0);
    seam.advance(1000);
    EXPECT_EQ(idle, 1);

    int shots = 0;
    auto context = std::make_unique<QObject>();
    seam::Timer::singleShot(100, context.get(), [&] { ++shots; });
    seam::Timer::singleShot(200, context.get(), [&] { ++shots; });
    seam.advance(150);
    // Destroying the context drops the shot still due at 200; the one due at 100 has already
    // fired.
    context.reset();  // the second one never fires for a context that is gone
    seam.advance(1000);
    EXPECT_EQ(shots, 1);
}

TEST(ScriptedClock, TheClockCanBeSet) {
    test::ScriptedSeam seam;
    const QDateTime midnight(QDate(2026, 3, 1), QTime(23, 59, 59));
    seam.setNow(midnight);
    seam.advance(1000);
    // Advancing one second from 23:59:59 crosses midnight into the next day.
    EXPECT_EQ(seam::now(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
}

TEST(RealTime, TimersRunOnQtTimers) {
    // No ScriptedSeam exists here, so the timer runs on real Qt timers and the spy waits up to 10
    // s.
    seam::Timer timer;
    timer.setSingleShot(true);
    QSignalSpy fired(&timer, &seam::Timer::timeout);
    timer.start(1);
    EXPECT_TRUE(fired.wait(10000));
    EXPECT_FALSE(timer.isActive());
}

}  // namespace
