/*
 * Walks a widget tree and switches its controls between editable and not. Single-line edits change
 * only their read-only state. Other controls are enabled or disabled according to their Qt class
 * and, where one class stands for several kinds, the classeControleProperty. Each widget's
 * children are handled before the widget itself. The walk does not descend into line edits or
 * composite controls.
 */
#include "U_HabilitaControles.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace norix::module {

namespace {

bool declaradoComo(const QWidget* widget, std::initializer_list<const char*> classes) {
    // A widget without the property gives an empty string, which matches no listed class.
    const QString classe = widget->property(classeControleProperty).toString();
    for (const char* c : classes)
        if (classe == QLatin1String(c))
            return true;
    return false;
}

// A spin box or combo box is one control: its inner edit and views are not controls of their own.
bool controleComposto(const QWidget* widget) {
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

// Controls that are enabled or disabled; the rest (single-line edits aside) stay as they are.
bool alternaEnabled(const QWidget* widget) {
    if (qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QToolButton*>(widget) ||
        qobject_cast<const QCheckBox*>(widget))
        return true;
    // Push buttons are switched unless declared TcxButton. Combo boxes, group boxes and item views
    // are switched only when declared as one of the listed kinds.
    if (qobject_cast<const QPushButton*>(widget))
        return !declaradoComo(widget, {"TcxButton"});
    if (qobject_cast<const QComboBox*>(widget))
        return declaradoComo(widget, {"TDBLookupComboBox"});
    if (qobject_cast<const QGroupBox*>(widget))
        return declaradoComo(widget, {"TRadioGroup", "TcxRadioGroup"});
    if (qobject_cast<const QAbstractItemView*>(widget))
        return declaradoComo(widget, {"TcxGrid"});
    return false;
}

}  // namespace

void HabilitaControles(QWidget* container, bool habilitado) {
    if (!container)
        return;
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        auto* edit = qobject_cast<QLineEdit*>(widget);
        // The walk stops at line edits and composite controls, so a spin box's inner edit is never
        // made read-only on its own. A switched radio group is still descended into, but its radio
        // buttons are not listed, so Qt's disabling of the group covers them.
        if (!edit && !controleComposto(widget))
            HabilitaControles(widget, habilitado);
        // Line edits are tested first, so a QLineEdit is never disabled, only made read-only.
        if (edit)
            edit->setReadOnly(!habilitado);
        else if (alternaEnabled(widget))
            widget->setEnabled(habilitado);
    }
}

}  // namespace norix::module
