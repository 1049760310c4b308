/*
 * Builds the fonts, button sizes, white backgrounds and button rows shared by the module's
 * screens. Each font names a preferred family followed by a DejaVu fallback that Qt uses when the
 * first family is missing.
 */
#include "FloorLook.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

namespace norix::forms::look {

namespace {
QFont family(const QStringList& families, int pointSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}
}  // namespace

QFont verdana(int pointSize, bool bold) {
    return family({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")}, pointSize, bold);
}

QFont timesNewRoman(int pointSize, bool bold) {
    return family({QStringLiteral("Times New Roman"), QStringLiteral("DejaVu Serif")}, pointSize, bold);
}

QFont body(bool bold) {
    return verdana(bodyPointSize, bold);
}

void styleToolButton(QAbstractButton* button) {
    // Tab focus only: a touch or click does not move focus away from the control being typed into.
    // Because the button is never the default, Enter cannot trigger it.
    button->setMinimumSize(toolButtonWidth, toolButtonHeight);
    button->setFont(body(true));
    button->setFocusPolicy(Qt::TabFocus);
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

void paintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // The palette colour is painted only when the widget fills its own background.
    widget->setAutoFillBackground(true);
}

QPushButton* messageButton(const QString& caption, QWidget* parent, const QString& objectName,
                           int minimumWidth, int pointSize) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setMinimumSize(minimumWidth, 56);
    button->setFont(verdana(pointSize, true));
    return button;
}

// A stretch on both sides centres the buttons and keeps them at their natural width.
QHBoxLayout* centredRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    return row;
}

}  // namespace norix::forms::look
