// Pallet building on the station: the panel shows the core's pallet (PalletEstacao), the buttons
// ask the operator's questions, and pallet labels go to the label worker as any label does.
#include "U_ImpressaoEtiquetas.h"

#include "U_MensagemPadrao.h"
#include "database/DatabaseError.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace norix::station {

// Creates the pallet core only on the first call and keeps it for every later call; each entry
// point that can run before the order opens calls this first.
void TF_ImpressaoEtiquetas::LigaPallet() {
    if (pallets)
        return;
    pallets = std::make_unique<PalletEstacao>(*contexto_, estado, *parametros, *ordens, this);
}

// Returns false only when the order has no pallet layout: the panel is switched off, the message
// is shown and Habilita_Desabilita_Botoes(0) runs. Ativa turns the panel on, and Desativa falls
// through to switch it off, both returning true.
bool TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterOpen() {
    LigaPallet();
    switch (pallets->ativacaoDaOrdem()) {
        case PalletEstacao::Ativacao::Ativa:
            habilitarPallet(1);
            return true;
        case PalletEstacao::Ativacao::SemLayout:
            habilitarPallet(0);
            forms::MostraMensagemPadrao(PalletEstacao::mensagemSemLayout(), 15, false);
            Habilita_Desabilita_Botoes(0);
            return false;
        case PalletEstacao::Ativacao::Desativa:
            break;
    }
    habilitarPallet(0);
    return true;
}

void TF_ImpressaoEtiquetas::habilitarPallet(int ativa) {
    LigaPallet();
    // The core learns whether the process panel is showing and returns the ids of any pallets that
    // the change concluded; the panel is redrawn before their labels are sent.
    const QList<qint64> concluidos = pallets->habilitarPallet(ativa, !pnlProcesso->isHidden());
    MostraPallet();
    for (const qint64 id : concluidos)
        ImprimeEtiquetaPallet(id);
}

void TF_ImpressaoEtiquetas::AtualizaPallet() {
    if (!pallets || !estado.pallet.ativo())
        return;
    // Only a database error is caught; the panel is then not redrawn and no labels are sent.
    try {
        const QList<qint64> concluidos = pallets->atualiza();
        MostraPallet();
        for (const qint64 id : concluidos)
            ImprimeEtiquetaPallet(id);
    } catch (const db::DatabaseError&) {
        forms::MostraMensagemPadrao(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20,
                                    true);
    }
}

void TF_ImpressaoEtiquetas::ConcluiPalletCheio() {
    if (!pallets || !estado.pallet.ativo())
        return;
    const QList<qint64> concluidos = pallets->ConcluiPalletCheio();
    MostraPallet();
    for (const qint64 id : concluidos)
        ImprimeEtiquetaPallet(id);
}

// A hidden panel keeps its old texts; the same unit text goes under all three quantities.
void TF_ImpressaoEtiquetas::MostraPallet() {
    const PainelPallet& p = pallets->painel();
    PnlPallet->setVisible(p.visivel);
    if (!p.visivel)
        return;
    lb_Pallet->setText(p.pallet);
    lb_Programado->setText(p.programado);
    lb_Produzido->setText(p.produzido);
    lb_Saldo->setText(p.saldo);
    for (QLabel* unidade : {lb_UndProgramado, lb_UndProduzido, lb_UndSaldo})
        unidade->setText(p.unidade);
    b_reabrirpallet->setText(p.reabrirTexto);
    b_reabrirpallet->setVisible(p.reabrirVisivel);
}

void TF_ImpressaoEtiquetas::ImprimeEtiquetaPallet(qint64 idPallet) {
    LigaPallet();
    QString erro;
    // The core builds the label request; with no request, the text it wrote into `erro` is shown
    // and nothing is sent.
    const std::optional<labels::TEtiqueta> pedido = pallets->EtiquetaPallet(idPallet, &erro);
    if (!pedido) {
        MensagemEstacao(erro, 15);
        return;
    }
    // The job goes to the label worker, and trabalhosEtiqueta tracks it, the same list the stop
    // control is given.
    trabalhosEtiqueta.acompanha(executorEtiquetas().Envia(*pedido));
}

void TF_ImpressaoEtiquetas::b_palletClick() {
    if (!pallets || !estado.pallet.ativo())
        return;
    // An empty pallet is refused before the question; ConcluirPallet can still answer Vazio if the
    // count changed meanwhile.
    if (pallets->painel().produzida <= 0) {
        forms::MostraMensagemPadrao(PalletEstacao::mensagemEncerrarVazio(), 15, true);
        return;
    }
    if (!seam::askYesNo(QStringLiteral("Atenção"), QStringLiteral("Deseja encerrar o Pallet: ") +
                                                       lb_Pallet->text() +
                                                       QStringLiteral(" e emitir a etiqueta do mesmo?")))
        return;
    // The id is read before closing, so the label is for the pallet that was closed, even after
    // habilitarPallet(1) below moves on to another one.
    const qint64 id = estado.pallet.nId_Pallet();
    switch (pallets->ConcluirPallet(id)) {
        case PalletEstacao::Conclusao::Concluido:
            ImprimeEtiquetaPallet(id);
            break;
        case PalletEstacao::Conclusao::Vazio:
            forms::MostraMensagemPadrao(PalletEstacao::mensagemEncerrarVazio(), 15, true);
            break;
        case PalletEstacao::Conclusao::JaConcluido:
            break;  // closed by the terminal that shares it, which prints its label
    }
    // Runs for every answer, including JaConcluido, so the panel always shows the current pallet.
    habilitarPallet(1);
}

void TF_ImpressaoEtiquetas::b_reabrirpalletClick() {
    // The question names the previous pallet, while a refusal names the pallet that was current
    // before the attempt.
    if (!pallets || estado.pallet.nId_PalletAnterior() <= 0)
        return;
    const qint64 atual = estado.pallet.nId_Pallet();
    if (!seam::askYesNo(QStringLiteral("Atenção"), QStringLiteral("Deseja reabrir o Pallet: ") +
                                                       QString::number(estado.pallet.nId_PalletAnterior()) +
                                                       QStringLiteral(" ?")))
        return;
    if (!pallets->Reabrir())
        MensagemEstacao(PalletEstacao::mensagemReabrirRecusado(atual), 15);
    // Runs whether or not the reopen was accepted.
    AtualizaPallet();
}

void TF_ImpressaoEtiquetas::btnEtqPalletClick() {
    LigaPallet();
    if (!estado.pallet.ativo())
        return;
    const std::optional<qint64> ultimo = pallets->UltimoPalletConcluido();
    if (!ultimo) {
        MensagemEstacao(QStringLiteral("Nenhum pallet encerrado deste item para imprimir a etiqueta!"), 15);
        return;
    }
    // Without a confirmer, nothing is printed.
    if (!contexto_->confirmacaoUsuario || !contexto_->confirmacaoUsuario->Confirma())
        return;
    ImprimeEtiquetaPallet(*ultimo);
}

}  // namespace norix::station
