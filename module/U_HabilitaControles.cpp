#include "U_HabilitaControles.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace norix::module {

void HabilitaControles(QWidget* container, bool habilitado) {
    if (!container)
        return;
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        const bool isInput = qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget) ||
                             qobject_cast<QAbstractItemView*>(widget);
        // Containers first; compound inputs (spin boxes, combo boxes, grids) are one control.
        if (!isInput && !qobject_cast<QLineEdit*>(widget))
            HabilitaControles(widget, habilitado);

        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // An edit inside a spin or combo box belongs to that control.
            if (!qobject_cast<QAbstractSpinBox*>(container) && !qobject_cast<QComboBox*>(container))
                edit->setReadOnly(!habilitado);
        } else if (isInput || qobject_cast<QAbstractButton*>(widget) ||
                   qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) {
            widget->setEnabled(habilitado);
        }
    }
}

}  // namespace norix::module
