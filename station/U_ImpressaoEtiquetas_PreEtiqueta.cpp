// Pre-labels: F9 reads the pre-label of the box about to be weighed; its product, piece count and
// (on lines that say so) its order go into the station, and the box registered next is linked to
// it. Lines that reopen the reading after each box do so until the operator cancels it.
#include "U_ImpressaoEtiquetas.h"
#include "U_LeituraPreEtiqueta.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace norix::station {

// Creates the pre-label reader on first use and then keeps reusing that one instance. It is built
// from *contexto_, so callers must have checked contexto_ first, as btnLerPreEtiquetaClick does.
LeituraPreEtiqueta& TF_ImpressaoEtiquetas::leituraPreEtiquetaEstacao() {
    if (!leituraPreEtiqueta)
        leituraPreEtiqueta = std::make_unique<LeituraPreEtiqueta>(*contexto_, estado, parametros.get(), this);
    return *leituraPreEtiqueta;
}

void TF_ImpressaoEtiquetas::btnLerPreEtiquetaClick() {
    if (!contexto_)
        return;
    LeituraPreEtiqueta& leitura = leituraPreEtiquetaEstacao();
    // The automatic re-reading setting is taken from the reader before the weighing check. The
    // flag therefore follows the line even when the reading is refused just below.
    estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = leitura.releituraAutomatica();
    if (!estado.pesagemAtiva) {
        forms::MostraMensagemPadrao(LeituraPreEtiqueta::kPesagemInativa, LeituraPreEtiqueta::kTamanhoMensagem,
                                    false);
        return;
    }
    // The previous pre-label's ID, piece count and label text are cleared before the dialog opens.
    // A cancelled or refused reading then leaves no pre-label linked to the next box.
    estado.vPreEtiquetasID = 0;
    estado.vPreEtiquetasQtdePecas = 0;
    estado.vPreEtiquetasEtiqueta.clear();
    leitura.Limpa();
    TF_LeituraPreEtiqueta dialogo(*this, leitura);
    dialogo.edtEtiqueta->clear();
    dialogo.edtQtdePecas->clear();
    // When pre-weighing is in use, the piece count comes from the pre-label, so the dialog's
    // quantity field is read-only.
    dialogo.QuantidadeSomenteLeitura(estado.vUtilizaPrePesagem);
    if (dialogo.ShowModal() != QDialog::Accepted) {
        // Cancelling the dialog turns automatic re-reading off, which is how the reopening loop
        // ends.
        estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
        return;
    }
    estado.vPreEtiquetasID = leitura.vID_PreEtiqueta;
    estado.vPreEtiquetasEtiqueta = dialogo.edtEtiqueta->text();

    // On lines that fix the order, the pre-label's order is fixed. The selector moves to that
    // order's row, using the query's recNo as the combo index, and is then disabled so no other
    // order can be picked.
    if (leitura.fixaOrdem()) {
        ordens->FixaOrdemPreEtiqueta(leitura.OrdemDaPreEtiqueta(estado.vPreEtiquetasID));
        db::Query& lista = *ordens->Q_OrdemProducao;
        if (!lista.isEmpty())
            cmbPrioridadeOP->setCurrentIndex(lista.recNo());
        cmbPrioridadeOP->setEnabled(false);
    }

    if (leitor && leitor->TimerLeitorUSB->isActive())
        leitor->TimerLeitorUSB->stop();
    // The pre-label's piece text is trimmed, converted by NumeroPreEtiqueta and truncated to int.
    // The value stored is read back from the spin box, so it is the value after the box applies
    // its range. The exit handler then runs as if the operator had left the box, and both boxes
    // are locked.
    AdrockSpinEdit1->setValue(int(NumeroPreEtiqueta(leitura.FQtdePecas.trimmed())));
    estado.vPreEtiquetasQtdePecas = AdrockSpinEdit1->value();
    AdrockSpinEdit1Exit();
    AdrockSpinEdit1->setReadOnly(true);
    Edit2->setReadOnly(true);
}

void TF_ImpressaoEtiquetas::LigaEtiquetaOrdem() {
    // Each call replaces the lookup object. Enter in the label box only moves the focus; leaving
    // the box is what runs the lookup.
    buscaOrdemEtiqueta = std::make_unique<BuscaOrdemEtiqueta>(this);
    ligaEvento("edtEtiquetaKeyPress", edtEtiqueta, &QLineEdit::returnPressed,
               errors::guard(this, &TF_ImpressaoEtiquetas::edtEtiquetaKeyPress));
    ligaFoco(edtEtiqueta, nullptr, {}, "edtEtiquetaExit", [this] { edtEtiquetaExit(); });
}

void TF_ImpressaoEtiquetas::edtEtiquetaKeyPress() {
    if (Edit2->isEnabled() && Edit2->isVisible())
        Edit2->setFocus(Qt::TabFocusReason);
}

void TF_ImpressaoEtiquetas::edtEtiquetaExit() {
    const QString texto = edtEtiqueta->text();
    if (texto.trimmed().isEmpty() || !contexto_)
        return;
    // Common failure path: show the message, disable the buttons and clear the box for the next
    // scan.
    const auto naoLocalizada = [this] {
        forms::MostraMensagemPadrao(BuscaOrdemEtiqueta::kNaoLocalizada, BuscaOrdemEtiqueta::kTamanhoMensagem,
                                    true);
        Habilita_Desabilita_Botoes(0);
        edtEtiqueta->clear();
    };
    const std::optional<OrdemDaEtiqueta> ordem = buscaOrdemEtiqueta->Busca(texto, contexto_->idProcesso());
    if (!ordem)
        return naoLocalizada();
    // The label's product is entered first, so its exit reloads that product's order list before
    // the row is located below. This step is skipped when the product box is disabled or already
    // holds that code.
    if (Edit2->isEnabled() && Edit2->text().trimmed() != ordem->codigoProduto) {
        Edit2->setText(ordem->codigoProduto);
        Edit2Exit();
    }
    db::Query& lista = *ordens->Q_OrdemProducao;
    // The query row whose ID_TABELA_PCP matches the label becomes current. Its recNo is then used
    // as the selector index and passed to the click handler, as a manual pick would be.
    if (!lista.active() || !lista.locate(QStringLiteral("ID_TABELA_PCP"), ordem->idTabelaPcp))
        return naoLocalizada();
    const int linha = lista.recNo();
    cmbPrioridadeOP->setCurrentIndex(linha);
    cmbPrioridadeOPClick(linha);
    edtEtiqueta->clear();
}

// The pre-label's product goes in exactly as a typed code would: set the text, then run the exit
// handler that loads it.
void TF_ImpressaoEtiquetas::EntraProdutoPreEtiqueta(const QString& codigoProduto) {
    Edit2->setText(codigoProduto);
    Edit2Exit();
}

}  // namespace norix::station
