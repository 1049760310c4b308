#pragma once

#include <QString>

// The error sound of the message dialogs. Its file is a setting: the process-wide choice made by
// the host (or a test), else "Sound/ErrorFile" of the application's settings, else the file
// installed with the station. Without the file the system beep sounds.
namespace norix::forms {

QString defaultErrorSoundFile();
QString errorSoundFile();
// Overrides the setting for this process; an empty text goes back to the setting.
void setErrorSoundFile(const QString& file);

// Plays the error sound through the seam (the beep when the file is missing). Nothing that goes
// wrong here may stop the message the sound belongs to, so every error is swallowed.
void playErrorSound() noexcept;

}  // namespace norix::forms
