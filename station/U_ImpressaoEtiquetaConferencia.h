#pragma once

#include "C_Filter5.h"
#include "ConferenciaEtiquetas.h"
#include "Rotinas.h"
#include "StationState.h"
#include "seam/Seam.h"
#include "serial/ComDataPacket.h"
#include "serial/ComPort.h"

#include <QList>
#include <QString>
#include <QVariant>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace norix::station {

// "Etiquetas Lidas": the operator reads the internal labels that go into the box, one by one
// (typed, by a keyboard reader or by the terminal's serial reader); each is checked as it is read
// and listed and counted; F5 confirms the list for the box. The checks and the look-up are the
// core's (ConferenciaEtiquetasLidas); this dialog reads the field and the reader and shows.
class TF_ImpressaoEtiquetaConferencia : public forms::TFilter5 {
    Q_OBJECT
public:
    // The order item produced and the labels already read for the box; the device record is
    // loaded for the line's company and the terminal when the dialog shows.
    TF_ImpressaoEtiquetaConferencia(QWidget* parent, const QVariant& idItemTabelaPcp,
                                    const QList<TEtiquetaInterna>& lidas, const QVariant& empresaLinha,
                                    const QString& nomeTerminal);
    ~TF_ImpressaoEtiquetaConferencia() override;

    // What the station reads once the dialog closed.
    bool vConfirmado = false;  // "&F5 - OK"
    bool zerouPecas = false;   // "&ESC - Cancela" with labels read: the piece count goes to 0
    const QList<TEtiquetaInterna>& etiquetas() const { return conferencia.etiquetas(); }

    ConferenciaEtiquetasLidas conferencia;  // the list read (`qEtq`)
    TParametrizacaoPeriferico parametroPeriferico;

    QLineEdit* edtCodBarManual = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QLabel* lblLidas = nullptr;
    serial::ComPort* ComPortLeitor = nullptr;
    serial::ComDataPacket* DataPacketLeitor = nullptr;
    seam::Timer* TimerLeitorUSB = nullptr;
    static constexpr int intervaloLeitorUSB = 1000;  // ms

    void FormShow();
    void FormClose();
    // Checks the code in the field (leaving it, Enter, a reader's packet).
    void edtCodBarManualExit();
    void DataPacketLeitorPacket(const QString& pacote);
    // A key of a keyboard reader in the field; true when it is taken (does not reach the field).
    bool edtCodBarManualKeyPress(QChar k);
    void TimerLeitorUSBTimer();
    void btnOkClick();       // F5
    void btnCancelaClick();  // asks when labels were read
    void AtualizaContador();

    bool FormKeyPress(QKeyEvent* event) override;
    void reject() override;  // Esc: closes without asking

protected:
    void showEvent(QShowEvent* event) override;
    void done(int resultado) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriaControles();
    void MostraLista();
    void TocaConfirmacao();
    bool leitorSerial() const { return parametroPeriferico.TipoLeitor == u"S"; }

    QVariant empresaLinha_;
    QString nomeTerminal_;
    MontagemLeitorTeclado montagem_;
    QString somConfirmacao_;
    bool processando_ = false;
};

}  // namespace norix::station
