/*
 * Tests the message dialogs TF_MensagemPadrao, shown through MostraMensagemPadrao, and
 * TF_ImpressaoEtiquetasMensagem, together with how the error sound file is found and played.
 * SoundFile sets the sound file for the length of a test, either a file it writes or a path that
 * cannot exist. ScriptedSeam answers the dialogs and counts the sounds played and the beeps. The
 * parameterised suites list which cases sound and which button gives which resultado. The last
 * test runs a real modal loop and closes it from a timer.
 */
#include <gtest/gtest.h>

#include "ErrorSound.h"
#include "ScriptedSeam.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_MensagemPadrao.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

using namespace norix;
using namespace norix::forms;

namespace {

// An absolute path under a folder that does not exist, so the missing-file case does not depend on
// the machine.
const QString missingSound = QStringLiteral("/nonexistent/Erro.wav");

// The error sound file of a test: present or missing.
class SoundFile {
public:
    // The present file holds only a few bytes; these tests need the file to exist, not to be
    // playable. The object should live for the whole test so that every message shown uses its
    // path.
    explicit SoundFile(bool present) {
        path_ = present ? test::temporaryFolder() + QStringLiteral("/Erro.wav") : missingSound;
        if (present) {
            QFile file(path_);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("RIFF");
        }
        setErrorSoundFile(path_);
    }
    ~SoundFile() { setErrorSoundFile(QString()); }
    const QString& path() const { return path_; }

private:
    QString path_;
};

// The text loses its leading spaces and its final newline, and the point size 27 is passed
// straight through to a bold, word-wrapped label. Only Ok is visible and it is the default button.
// With asked false there is neither a sound nor a beep.
TEST(MensagemPadrao, ShowsTheTrimmedTextAtItsSizeWithOnlyOk) {
    SoundFile sound(false);
    test::ScriptedSeam seam;
    seam.expectDialog<TF_MensagemPadrao>([](TF_MensagemPadrao& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Mensagem"));
        EXPECT_EQ(d.lblMsg->text(),
                  QStringLiteral("Operação não permitida!\nInforme o produto que será produzido."));
        EXPECT_EQ(d.lblMsg->font().pointSize(), 27);
        EXPECT_TRUE(d.lblMsg->font().bold());
        EXPECT_TRUE(d.lblMsg->wordWrap());
        EXPECT_FALSE(d.btnOk->isHidden());
        EXPECT_TRUE(d.btnSim->isHidden());
        EXPECT_TRUE(d.btnNao->isHidden());
        QTest::keyClick(&d, Qt::Key_Return);  // "Ok" is the default button
    });
    MostraMensagemPadrao(QStringLiteral("  Operação não permitida!\nInforme o produto que será produzido.\n"),
                         27, false);
    EXPECT_EQ(seam.beeps(), 0);
    EXPECT_TRUE(seam.sounds().isEmpty());
}

// Where the error sound comes from: the terminal's setting (no application settings needed),
// else the file beside the library.
TEST(ErrorSound, TheTerminalSettingNamesTheFile) {
    // The settings object is scoped so that it writes the file before errorSoundFile reads it. The
    // empty organizationName shows that no application settings are configured, so only the file
    // named by NORIX_TERMINAL_SETTINGS is read. When that file does not exist, the default file in
    // the application's folder is used.
    const QString folder = test::temporaryFolder();
    const QString terminal = folder + QStringLiteral("/terminal.ini");
    {
        QSettings settings(terminal, QSettings::IniFormat);
        settings.setValue(QStringLiteral("sounds/error"), folder + QStringLiteral("/Alarme.wav"));
    }
    ASSERT_TRUE(QCoreApplication::organizationName().isEmpty());
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(terminal));
    EXPECT_EQ(errorSoundFile(), folder + QStringLiteral("/Alarme.wav"));
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(folder + QStringLiteral("/none.ini")));
    EXPECT_EQ(errorSoundFile(), defaultErrorSoundFile());
    EXPECT_EQ(QFileInfo(defaultErrorSoundFile()).absolutePath(), QCoreApplication::applicationDirPath());
    qunsetenv("NORIX_TERMINAL_SETTINGS");
}

// The error sound: the file when it is there, the beep when it is not, nothing when not asked.
struct SoundCase {
    bool asked;
    bool filePresent;
    int sounds;
    int beeps;
};
class MensagemPadraoSound : public ::testing::TestWithParam<SoundCase> {};

// The message is passed with a trailing space, and the seam expects the trimmed text. The three
// cases: asked with a file gives one sound with the file's path; asked without a file gives one
// beep; not asked gives nothing.
TEST_P(MensagemPadraoSound, PlaysTheFileOrBeeps) {
    const SoundCase c = GetParam();
    SoundFile sound(c.filePresent);
    test::ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("Atenção! Pesagem não esta ativa!"));
    MostraMensagemPadrao(QStringLiteral("Atenção! Pesagem não esta ativa! "), 15, c.asked);
    EXPECT_EQ(seam.sounds().size(), c.sounds);
    EXPECT_EQ(seam.beeps(), c.beeps);
    if (c.sounds) {
        EXPECT_EQ(seam.sounds().first(), sound.path());
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, MensagemPadraoSound,
                         ::testing::Values(SoundCase{true, true, 1, 0}, SoundCase{true, false, 0, 1},
                                           SoundCase{false, true, 0, 0}));

// A sound that fails on the way never stops the message.
class BrokenSpeakerSeam : public test::ScriptedSeam {
public:
    // Both outputs throw, so the file case and the missing-file case each fail on their own path.
    void playSound(const QString&) override { throw std::runtime_error("no audio device"); }
    void beep() override { throw std::runtime_error("no audio device"); }
};

// done() must be true after both kinds of failure: the message was still shown and answered, and
// no exception left MostraMensagemPadrao.
TEST(MensagemPadrao, AFailingSoundStillShowsTheMessage) {
    for (bool filePresent : {true, false}) {
        SoundFile sound(filePresent);
        BrokenSpeakerSeam seam;
        seam.expectMessage(QStringLiteral("Usuário sem permissão"));
        MostraMensagemPadrao(QStringLiteral("Usuário sem permissão"), 24, true);
        EXPECT_TRUE(seam.done());
    }
}

// The station's message: which button gives which `resultado`.
struct AnswerCase {
    seam::Button pressed;
    int resultado;
    int dialogResult;
};
class StationMessage : public ::testing::TestWithParam<AnswerCase> {};

// All three buttons are offered. The seam presses one of them by the label text, and both
// ShowModal's result and resultado follow the table above; with no sound file, each showing beeps
// once.
TEST_P(StationMessage, ButtonsSetResultado) {
    const AnswerCase c = GetParam();
    SoundFile sound(false);
    TF_ImpressaoEtiquetasMensagem dialog;
    dialog.Label1->setText(QStringLiteral("Confirma o estorno da etiqueta?"));
    dialog.setButtons(true, true, true);
    test::ScriptedSeam seam;
    seam.expectMessage(QStringLiteral("Confirma o estorno da etiqueta?"), c.pressed);
    EXPECT_EQ(dialog.ShowModal(), c.dialogResult);
    EXPECT_EQ(dialog.resultado, c.resultado);
    EXPECT_EQ(seam.beeps(), 1);  // always sounds, here without a file
}
INSTANTIATE_TEST_SUITE_P(Answers, StationMessage,
                         ::testing::Values(AnswerCase{seam::Yes, 6, QDialog::Accepted},
                                           AnswerCase{seam::No, 7, QDialog::Rejected},
                                           AnswerCase{seam::Ok, 1, QDialog::Accepted}));

// Only Ok is offered, yet Escape still sets resultado to 7, the same value as Não in the table.
// The text the seam reads joins Label1 and Panel1 with a newline.
TEST(StationMessageKeys, EscGivesNaoEvenWithOnlyOk) {
    SoundFile sound(false);
    TF_ImpressaoEtiquetasMensagem dialog;
    dialog.Label1->setText(QStringLiteral("Etiqueta já estornada!"));
    dialog.Panel1->setText(QStringLiteral("Etiqueta 123"));
    dialog.setButtons(false, false, true);
    test::ScriptedSeam seam;
    seam.expectDialog<TF_ImpressaoEtiquetasMensagem>([](TF_ImpressaoEtiquetasMensagem& d) {
        EXPECT_EQ(d.property(seam::messageTextProperty).toString(),
                  QStringLiteral("Etiqueta já estornada!\nEtiqueta 123"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    dialog.ShowModal();
    EXPECT_EQ(dialog.resultado, 7);
    EXPECT_EQ(seam.beeps(), 1);
}

// The scripted operator refuses a button the message does not offer.
TEST(StationMessageKeys, AnsweringWithAHiddenButtonIsRefused) {
    TF_ImpressaoEtiquetasMensagem dialog;
    dialog.setButtons(false, false, true);
    // Answering with a button that is hidden returns -1; answering Ok then accepts and sets
    // resultado to 1.
    EXPECT_EQ(dialog.answer(seam::Yes), -1);
    EXPECT_EQ(dialog.answer(seam::Ok), QDialog::Accepted);
    EXPECT_EQ(dialog.resultado, 1);
}

// The production seam really runs the modal window; an operator (a timer) closes it.
TEST(ProductionSeam, RunsARealModalMessage) {
    QString seen;
    // The zero-delay timer fires inside the modal loop that MostraMensagemPadrao starts. It
    // records the class of the active modal widget and clicks Ok, and an empty seen afterwards
    // would show that no modal window came up.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen = QString::fromLatin1(modal->metaObject()->className());
        if (auto* message = qobject_cast<TF_MensagemPadrao*>(modal))
            message->btnOk->click();
    });
    QTimer failsafe;  // never hang the run if the dialog did not come up
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    failsafe.start(5000);
    MostraMensagemPadrao(QStringLiteral("Produção encerrada."), 18, false);
    EXPECT_EQ(seen, QStringLiteral("norix::forms::TF_MensagemPadrao"));
}

}  // namespace
