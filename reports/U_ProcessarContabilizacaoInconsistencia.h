#pragma once

#include "C_Form5.h"
#include "InconsistenciaContabil.h"

class QLabel;
class QPushButton;
class QTableView;

namespace norix::reports {

// "Inconsistências Contábeis": the accounting inconsistencies the server recorded for the failed
// operation, and their printed report.
class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    void FormCreate();
    // Prints the report to the default printer; without one the operator may save it as a PDF.
    void B_ImprimeClick();

    InconsistenciaContabil inconsistencias;
    db::Query* Q_Inconsistencia = nullptr;
    QPushButton* B_Imprime = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* lblTotal = nullptr;  // the grid's footer: "Total:" and the count

private:
    void salvaPdf(const QByteArray& pdf);
    void atualizaTotal();
};

}  // namespace norix::reports
