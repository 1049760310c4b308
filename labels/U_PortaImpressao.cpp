/*
 * Dialog for the printer graphics port: an editable combo offers the known ports and, on each show
 * started by the program, is filled with the stored port when there is one. OK trims the text,
 * refuses an empty entry, asks RecusaPortaGRF for a refusal message, stores the port with
 * GravaPortaGRF, and closes only when all three steps pass; each failure shows an error and leaves
 * the dialog open.
 */
#include "U_PortaImpressao.h"

#include "ImpressaoGRF.h"
#include "seam/Seam.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace norix::labels {

namespace {
// One caption serves the window title and every message box of this dialog.
const QString kCaption = QStringLiteral("Porta Impressão");
}

TF_PortaImpressao::TF_PortaImpressao(QWidget* parent) : forms::TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_PortaImpressao"));
    setWindowTitle(kCaption);
    b_OK = toolBar().addButton(QStringLiteral("b_OK"), QStringLiteral("&OK"),
                               QStringLiteral("Confirma a Porta de Impressão"));
    if (auto* barra = qobject_cast<QBoxLayout*>(B_Sair->parentWidget()->layout())) {
        barra->removeWidget(B_Sair);
        barra->insertWidget(barra->indexOf(b_OK) + 1, B_Sair);
    }
    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), this);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);  // a host:port printer is typed
    ComboBox1->addItems(PortasGRFOferecidas());
    // No offered port is preselected, so the text stays empty unless FormShow finds a stored one.
    ComboBox1->setCurrentIndex(-1);
    auto* grupo = new QVBoxLayout(GroupBox1);
    grupo->addWidget(ComboBox1);
    clientLayout()->addWidget(GroupBox1);
    clientLayout()->addStretch();
    resize(360, 170);
    connect(b_OK, &QPushButton::clicked, this, &TF_PortaImpressao::b_OKClick);
}

void TF_PortaImpressao::showEvent(QShowEvent* event) {
    forms::TF_Single_Form5::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_PortaImpressao::FormShow() {
    // When no port is stored the combo keeps its empty text.
    if (const auto porta = LePortaGRF())
        ComboBox1->setEditText(*porta);
}

void TF_PortaImpressao::b_OKClick() {
    // Trimming makes an entry of spaces alone count as empty.
    const QString porta = ComboBox1->currentText().trimmed();
    if (porta.isEmpty()) {
        seam::message(kCaption, QStringLiteral("A porta de impressão não foi selecionada!"),
                      seam::Icon::Error);
        return;
    }
    // RecusaPortaGRF returns a message only when it refuses the port, and that message is shown as
    // it is.
    if (const auto recusa = RecusaPortaGRF(porta)) {
        seam::message(kCaption, *recusa, seam::Icon::Error);
        return;
    }
    if (!GravaPortaGRF(porta)) {
        seam::message(kCaption, QStringLiteral("Não foi possível gravar a porta de impressão!"),
                      seam::Icon::Error);
        return;
    }
    // The dialog closes only after the port was stored.
    close();
}

}  // namespace norix::labels
