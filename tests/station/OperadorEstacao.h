#pragma once

#include "U_ImpressaoEtiquetas.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace norix::test {

// The operator enters a product as at the station: into the product box, the code typed over
// what it held, and Enter.
inline void entraProduto(station::TF_ImpressaoEtiquetas& estacao, const QString& codigo) {
    QApplication::setActiveWindow(&estacao);
    estacao.Edit2->setFocus(Qt::MouseFocusReason);
    estacao.Edit2->selectAll();
    QTest::keyClicks(estacao.Edit2, codigo);
    QTest::keyClick(estacao.Edit2, Qt::Key_Return);
}

}  // namespace norix::test
