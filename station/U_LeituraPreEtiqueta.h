#pragma once

#include "LeituraPreEtiqueta.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace norix::forms {
class KeyPreview;
}

namespace norix::station {

class TF_ImpressaoEtiquetas;

// "Leitura de Pré-Etiqueta": the operator reads a box's pre-label (and, on lines that print it
// apart, its quantity label) before weighing it. Leaving the pre-label field checks the pre-label
// and puts its product into the station; "&Confirmar" closes with OK once product, id and pieces
// are known. Every refusal leaves the dialog open with what was read. The rules are the core's
// (LeituraPreEtiqueta).
class TF_LeituraPreEtiqueta : public QDialog {
    Q_OBJECT
public:
    TF_LeituraPreEtiqueta(TF_ImpressaoEtiquetas& estacao, LeituraPreEtiqueta& leitura);

    QLineEdit* edtEtiqueta = nullptr;   // "Pré-Etiqueta"
    QLineEdit* edtQtdePecas = nullptr;  // "Quantidade Peças"
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;

    // Shows the dialog modally through the seam; returns the result code.
    int ShowModal();

    void FormShow();
    void edtEtiquetaExit();
    // False when the count is refused (the focus stays in the field).
    bool edtQtdePecasExit();
    void btnConfirmarClick();
    void btnCancelarClick();
    void AtualizaConfirmar();
    // The quantity field read-only (grey) or editable (white).
    void QuantidadeSomenteLeitura(bool somenteLeitura);
    // Esc cancels as "Cancela&r" does.
    void reject() override;

    LeituraPreEtiqueta& leitura;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recusa(const QString& mensagem, QLineEdit* campo);
    bool teclaPrevia(QKeyEvent* event);

    TF_ImpressaoEtiquetas& estacao_;
    forms::KeyPreview* teclas_ = nullptr;
    bool saindo_ = false;  // an exit handler runs (its messages move the focus)
};

}  // namespace norix::station
