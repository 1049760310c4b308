#pragma once

#include "C_Pesquisa5.h"
#include "SaldoProducao.h"
#include "seam/Seam.h"

#include <QVariant>
#include <functional>

class QGroupBox;
class QLabel;

namespace norix::station {

// What the balance window shows: the station's operation and its loaded order and product.
struct FonteSaldo {
    QString Operacao;
    QVariant idTabelaPcp;
    QVariant sequencialProduto;
};

// "Saldo Produção": the balance of the station's product in its order, read again every 2 s while
// the window is shown (non-modal). During a reprint it goes blank.
class TF_ImpressaoEtiquetaSaldoProducao : public forms::TF_Pesquisa5 {
    Q_OBJECT
public:
    static constexpr int intervaloSaldo = 2000;  // ms

    explicit TF_ImpressaoEtiquetaSaldoProducao(QWidget* parent = nullptr);

    // Where the window reads the station's order and product.
    std::function<FonteSaldo()> fonte;

    void FormShow();
    void FormClose();
    void TimerSaldoTimer();
    void Q_SaldoProducaoAfterOpen();

    seam::Timer* TimerSaldo = nullptr;  // on the station's clock
    SaldoProducao saldo;
    QLabel* lblOrdemProducao = nullptr;
    QLabel* lblContrato = nullptr;
    QLabel* lblCliente = nullptr;
    QLabel* lblQuantidadeEstimada = nullptr;
    QGroupBox* gbProduzida = nullptr;
    QLabel* lblProduzida = nullptr;
    QGroupBox* gbFaltaProduzir = nullptr;
    QLabel* lblFaltaProduzir = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

}  // namespace norix::station
