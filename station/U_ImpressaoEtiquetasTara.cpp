/*
 * Builds the tare dialog around one typed field, Tara, which holds 0 to 999999.999 with three
 * decimals. FormKeyPress turns Return or keypad Enter into SpeedButton2Click.
 */
#include "U_ImpressaoEtiquetasTara.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLocale>

namespace norix::station {

TF_ImpressaoEtiquetasTara::TF_ImpressaoEtiquetasTara(QWidget* parent) : forms::TFilter5(parent) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasTara"));
    setWindowTitle(QStringLiteral("Informe a Tara..."));
    Tara = new QDoubleSpinBox(this);
    Tara->setObjectName(QStringLiteral("Tara"));
    Tara->setDecimals(3);
    Tara->setRange(0, 999999.999);
    Tara->setGroupSeparatorShown(true);
    // No step arrows, so the value is only typed.
    Tara->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Tara"), Tara);
    clientLayout()->addLayout(campos);
}

bool TF_ImpressaoEtiquetasTara::FormKeyPress(QKeyEvent* event) {
    // Any other key returns false, so the base still handles it.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    SpeedButton2Click();
    return true;
}

}  // namespace norix::station
