#pragma once

#include <QString>

// The error sound of the message dialogs. Its file is a setting: the process-wide choice made by
// the host (or a test), else "sounds/error" of the terminal's settings, else the file installed
// beside the station's library. Without the file the system beep sounds.
namespace norix::forms {

// Erro.wav in the folder of the library (or program) this code is part of.
QString defaultErrorSoundFile();
QString errorSoundFile();
// Overrides the setting for this process; an empty text goes back to the setting.
void setErrorSoundFile(const QString& file);

// The invisible sound player of a message dialog.
class TSoundPlayer {
public:
    // The file it plays; empty for the configured error sound.
    QString FileName;
    // Plays the file through the seam (the beep when the file is missing). Nothing that goes wrong
    // here may stop the message the sound belongs to, so every error is swallowed.
    void Play() const noexcept;
};

// Plays the configured error sound (as a player without a file of its own does).
void playErrorSound() noexcept;

}  // namespace norix::forms
