#include "U_ImpressaoEtiquetasTara.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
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
    Tara->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Tara"), Tara);
    clientLayout()->addLayout(campos);
}

}  // namespace norix::station
