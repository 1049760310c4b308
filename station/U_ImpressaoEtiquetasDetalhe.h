#pragma once

#include "C_Filter5.h"
#include "DetalheEtiqueta.h"
#include "Lampada.h"
#include "Rotinas.h"
#include "StationContext.h"
#include "StationState.h"
#include "serial/ComDataPacket.h"
#include "serial/ComPort.h"

#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace norix::station {

// The serial port's setup: speed, data bits, stop bits, parity and flow control of a port.
class TF_ConfiguraPorta : public forms::TFilter5 {
    Q_OBJECT
public:
    explicit TF_ConfiguraPorta(serial::ComPort& porta, QWidget* parent = nullptr);
    // Puts the chosen settings on the port (OK).
    void Aplica();

    QComboBox* cmbVelocidade = nullptr;
    QComboBox* cmbBitsDados = nullptr;
    QComboBox* cmbBitsParada = nullptr;
    QComboBox* cmbParidade = nullptr;
    QComboBox* cmbControleFluxo = nullptr;

private:
    serial::ComPort& porta_;
};

// Finds one existing label before the station acts on it (a second copy, or a reversal): by its
// number typed or read by the serial reader, by a pre-label or by its product; shows the label and
// asks for the motive. The rules, the statements and the checks are the core's (DetalheEtiqueta);
// this dialog reads its controls and shows the answers.
class TF_ImpressaoEtiquetasDetalhe : public forms::TFilter5 {
    Q_OBJECT
public:
    // `estado` and `contexto` are the station's (the flags it reads, the language it writes); both
    // may be null for a dialog shown on its own.
    TF_ImpressaoEtiquetasDetalhe(QWidget* parent, StationState* estado, const StationContext* contexto);
    ~TF_ImpressaoEtiquetasDetalhe() override;

    // The mode and the company, as the caller sets them before showing the dialog.
    DetalheEtiqueta detalhe;
    QString& origemChamada = detalhe.origemChamada;
    QString& v_OrigemEstorno = detalhe.v_OrigemEstorno;
    QVariant& empresaLinha = detalhe.empresaLinha;
    TParametrizacaoPeriferico parametroPeriferico;

    // What the caller reads on OK.
    QString NumeroEtiqueta() const;  // the pre-label's label number, or the trimmed label field
    QVariant IdLoteEntrada() const;

    void FormShow();
    void FormClose();
    void AdrockRadioButton1Click();  // "Leitor"
    void AdrockRadioButton2Click();  // "Manual"
    void CheckBox1Click();           // "Etiqueta"
    void CheckBox2Click();           // "Produto"
    void CheckBox3Click();           // "Pré-Etiqueta"
    // The look-up (leaving the label or pre-label field, its buttons, F9); false when it aborted
    // the calling operation (the last label's time limit).
    bool Edit1Exit();
    void Edit2Exit();
    void SpeedButton5Click();  // product look-up
    void edtMotivoEstornoExit();
    void btnMotivoEstornoClick();
    void Edit3Exit();
    void SpeedButton6Click();
    void DataPacketLeitorPacket(const QString& pacote);
    void B_ConfigScannerClick();
    void OkClick();
    void CancelClick();
    bool FormKeyPress(QKeyEvent* event) override;

    QRadioButton* AdrockRadioButton1 = nullptr;
    QRadioButton* AdrockRadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* pnlPreEtiqueta = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label4 = nullptr;   // product
    QLabel* Label6 = nullptr;   // production date
    QLabel* Label8 = nullptr;   // quantity
    QLabel* Label10 = nullptr;  // label number
    QLabel* Label14 = nullptr;  // gross weight
    QLabel* Label15 = nullptr;  // tare
    QLabel* Label16 = nullptr;  // net weight
    QLabel* Label18 = nullptr;  // lot
    QLabel* Label20 = nullptr;  // user
    QFrame* pnlIDPreEtiqueta = nullptr;
    QLabel* Label33 = nullptr;
    QFrame* pnlMotivoEstorno = nullptr;
    QLineEdit* edtMotivoEstorno = nullptr;
    QPushButton* btnMotivoEstorno = nullptr;
    QLabel* lblMotivoEstorno = nullptr;
    QFrame* pnlMotivoSegundaVia = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* SpeedButton6 = nullptr;
    QLabel* Label21 = nullptr;
    QPushButton* B_ConfigScanner = nullptr;
    Lampada* ComLed3 = nullptr;
    serial::ComPort* ComPortLeitor = nullptr;
    serial::ComDataPacket* DataPacketLeitor = nullptr;

    void reject() override;  // Esc and the close box: as Cancel

protected:
    void done(int resultado) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CriaControles();
    void LimpaDetalhes();
    void MostraDetalhes(const DetalhesEtiqueta& d);
    void AplicaResultado(const ResultadoBusca& r);
    void Mensagem(const QString& texto);
    void TocaConfirmacao();
    void AtualizaLed();
    bool preEtiqueta() const;
    bool manual() const;
    // Read-only fields look like the button face (grey), editable ones white.
    static void editavel(QLineEdit* campo, bool sim, bool cinza);

    StationState* estado_;
    const StationContext* contexto_;
    QString somConfirmacao_;
};

}  // namespace norix::station
