#pragma once

#include <initializer_list>

class QHBoxLayout;
class QPushButton;

#include <QColor>
#include <QFont>
#include <QString>

class QAbstractButton;
class QWidget;

// The look of the module's screens on a factory floor: type readable at arm's length, buttons
// large enough for a gloved finger, and the keyboard first. The screens' own fonts (Verdana,
// Times New Roman) are asked for first; the DejaVu families stand in where they are not installed.
namespace norix::forms::look {

// Body text of every screen, in points.
inline constexpr int bodyPointSize = 12;
// Tool bar buttons: never smaller than 70 x 26, and comfortable to touch.
inline constexpr int toolButtonWidth = 104;
inline constexpr int toolButtonHeight = 44;
// Any other push button.
inline constexpr int buttonMinHeight = 44;

inline const QColor navy{0x00, 0x00, 0x80};
inline const QColor red{0xFF, 0x00, 0x00};
inline const QColor darkRed{0x80, 0x00, 0x00};
inline const QColor menuColour{0xF0, 0xF0, 0xF0};

QFont verdana(int pointSize, bool bold = false);
QFont timesNewRoman(int pointSize, bool bold = false);
QFont body(bool bold = false);

// A button of the top tool bar: touch size, never the dialog's default (Enter is navigation).
void styleToolButton(QAbstractButton* button);
// A white background that stays white under any style.
void paintWhite(QWidget* widget);

// An answer button of a message window: large, bold Verdana at `pointSize`.
QPushButton* messageButton(const QString& caption, QWidget* parent, const QString& objectName,
                           int minimumWidth, int pointSize);
// The answer buttons of a message window in one centred row.
QHBoxLayout* centredRow(std::initializer_list<QPushButton*> buttons);

}  // namespace norix::forms::look
