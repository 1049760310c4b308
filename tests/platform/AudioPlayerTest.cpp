// Playing a sound file with command-line players: a player that fails hands over to the next, and
// when none plays the file the caller hears of it (and beeps instead).
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "seam/AudioPlayer.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

using namespace norix;

namespace {

// Player programs of our own in the test's folder: they refuse any option (as a player does with
// one it lacks), say what they were asked to play, and succeed or fail as told.
class Players {
public:
    Players() : folder_(QDir(test::temporaryFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128))) {
        QDir().mkpath(folder_);
        write(QStringLiteral("plays"), 0);
        write(QStringLiteral("fails"), 1);
        QFile sound(sound_ = folder_ + QStringLiteral("/Erro.wav"));
        EXPECT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("RIFF");
    }
    QString path(const QString& name) const { return folder_ + u'/' + name; }
    const QString& sound() const { return sound_; }
    QString played() const {
        QFile log(folder_ + QStringLiteral("/played"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed() : QString();
    }

private:
    void write(const QString& name, int exitCode) {
        QFile script(path(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "for a in \"$@\"; do case \"$a\" in -*) exit 2;; esac; done\n"
                                    "echo \"%1 $*\" >> '%2/played'\n"
                                    "exit %3\n")
                         .arg(name, folder_)
                         .arg(exitCode)
                         .toLocal8Bit());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder_;
    QString sound_;
};

struct PlayCase {
    const char* name;
    QStringList players;
    bool fails;
    const char* played;  // what the players were asked, "%1" for the file
};

class AudioPlayerCases : public ::testing::TestWithParam<PlayCase> {};

TEST_P(AudioPlayerCases, PlaysWithTheFirstPlayerThatCanOrSaysItFailed) {
    const PlayCase c = GetParam();
    Players players;
    QStringList programs;
    for (const QString& name : c.players)
        programs << players.path(name);
    seam::AudioPlayer player(nullptr, programs);
    QSignalSpy failed(&player, &seam::AudioPlayer::failed);
    QSignalSpy finished(&player, &seam::AudioPlayer::finished);
    player.play(players.sound());
    ASSERT_TRUE(finished.count() == 1 || finished.wait(30000));
    EXPECT_EQ(failed.count(), c.fails ? 1 : 0);
    EXPECT_EQ(players.played(), QString::fromUtf8(c.played).replace(QStringLiteral("%1"), players.sound()));
}

INSTANTIATE_TEST_SUITE_P(
    Players, AudioPlayerCases,
    ::testing::Values(PlayCase{"FirstPlays", {"plays", "fails"}, false, "plays %1"},
                      PlayCase{"FailingOneHandsOver", {"fails", "plays"}, false, "fails %1\nplays %1"},
                      PlayCase{"MissingOneIsSkipped", {"not-installed", "plays"}, false, "plays %1"},
                      PlayCase{"NoneCan", {"fails", "not-installed"}, true, "fails %1"},
                      PlayCase{"NoPlayerAtAll", {}, true, ""}),
    [](const ::testing::TestParamInfo<PlayCase>& tested) { return std::string(tested.param.name); });

TEST(AudioPlayer, AMissingFileIsAFailureWithoutRunningAnything) {
    Players players;
    seam::AudioPlayer player(nullptr, {players.path(QStringLiteral("plays"))});
    QSignalSpy failed(&player, &seam::AudioPlayer::failed);
    player.play(players.sound() + QStringLiteral(".missing"));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(players.played(), QString());
}

}  // namespace
