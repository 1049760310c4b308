#pragma once

#include "C_Form5.h"
#include "ImpressaoGRF.h"

class QPushButton;
class QTabWidget;
class QTableView;

namespace norix::labels {

class ModeloSelecao;

// "Selecionar Pacotes GRF": the graphics packages, those the current order's layouts need ticked,
// and the layouts themselves; "&Arquivos" lists the files of the ticked packages for sending,
// "&Porta" chooses the graphics port.
class TF_ImpressaoEtiquetaInternaGRF : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaInternaGRF(QWidget* parent = nullptr);

    void FormShow();
    void btnConfirmarClick();
    void btnPortaClick();
    void B_SairClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    ImpressaoGRF grf;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnPorta = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableView* DBGrid1 = nullptr;  // packages
    QTableView* DBGrid2 = nullptr;  // layouts
    QPushButton* b_SelecionarTodos = nullptr;
    QPushButton* b_DesmarcarTodos = nullptr;
    QPushButton* b_InverterSelecao = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ModeloSelecao* pacotes_ = nullptr;
};

}  // namespace norix::labels
