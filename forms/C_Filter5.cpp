/*
 * Builds the dialog's tool bar with OK and Cancela and sends Enter through a key preview. Both
 * buttons first push the focused control's pending edit through and then close. Esc and the close
 * box land in reject(), which takes the Cancela path, so each of these exits calls
 * commitActiveControl before done(). Enter is classified by enterAction with the Filter rule: a
 * grid steps a column, other controls pass focus on, and the rest let the key through.
 */
#include "C_Filter5.h"

#include "C_Form5.h"
#include "FloorLook.h"
#include "seam/ProductionSeam.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace norix::forms {

TFilter5::TFilter5(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Filter5"));
    setFont(look::body());
    client_ = toolBar_.buildForm(this);
    SpeedButton2 = toolBar_.addButton(QStringLiteral("SpeedButton2"), QStringLiteral("&OK"));
    SpeedButton1 = toolBar_.addButton(QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"));
    connect(SpeedButton2, &QPushButton::clicked, this, &TFilter5::SpeedButton2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFilter5::SpeedButton1Click);

    // The preview sees keys before the focused control; a true result from FormKeyPress keeps the
    // key from reaching it.
    keyPreview_ = new KeyPreview(this, [this](QKeyEvent* event) { return FormKeyPress(event); });
}

int TFilter5::ShowModal() {
    return seam::exec(*this);
}

void TFilter5::commitActiveControl() {
    QWidget* active = focusWidget();
    if (!active)
        return;
    if (!active->hasFocus()) {
        // The window is not the active one (a script is driving it): the control would get no
        // focus-out from clearFocus(), so it is told directly.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(active, &out);
    }
    // When the control had real focus, this call alone produces its focus-out; otherwise the event
    // sent above already did.
    active->clearFocus();
}

void TFilter5::SpeedButton2Click() {
    commitActiveControl();
    done(Accepted);
}

void TFilter5::SpeedButton1Click() {
    commitActiveControl();
    done(Rejected);
}

void TFilter5::reject() {
    SpeedButton1Click();
}

bool TFilter5::FormKeyPress(QKeyEvent* event) {
    if (!isEnterKey(event))
        return false;
    QWidget* focus = focusWidget();
    switch (enterAction(focus, EnterRule::Filter)) {
        // Returns false so the grid still receives the Enter after the column has moved.
        case EnterAction::NextColumn:
            moveToNextGridColumn(qobject_cast<QAbstractItemView*>(focus));
            return false;
        case EnterAction::NextControl:
            // An exception from the focus move is swallowed here, unlike in TF_Single_Form5, so
            // the key still counts as handled and never reaches the control.
            try {
                focusNextChild();
            } catch (...) {
                // A field's exit handler that refuses is not this key's business.
            }
            return true;
        case EnterAction::PassOn:
            break;
    }
    return false;
}

}  // namespace norix::forms
