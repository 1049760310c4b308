#include "FloorLook.h"

#include <QAbstractButton>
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
    widget->setAutoFillBackground(true);
}

}  // namespace norix::forms::look
