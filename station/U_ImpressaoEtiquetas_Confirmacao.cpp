#include "U_ImpressaoEtiquetas.h"

#include "U_ImpressaoEtiquetaQuantidade.h"

#include "DetectorOcioso.h"
#include "Rotinas.h"
#include "U_MensagemPadrao.h"
#include "U_RotinasBanco.h"
#include "database/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextStream>

namespace norix::station {

namespace {

double numeroDoRotulo(const QLabel* rotulo) {
    return converteNumero(rotulo->text().trimmed()).value_or(0);
}

}  // namespace

void TF_ImpressaoEtiquetas::BitBtn3Click() {
    BitBtn31Click(BitBtn3);
}

void TF_ImpressaoEtiquetas::LigaConfirmacao() {
    if (confirmacao)
        return;
    confirmacao = std::make_unique<ConfirmacaoPesagem>(*contexto_, estado, *parametros, this);
    confirmacao->usaDialogoQuantidade(
        std::make_unique<DialogoQuantidadeEstacao>(F_ImpressaoEtiquetaQuantidade));
}

EntradaConfirmacao TF_ImpressaoEtiquetas::EntradaConfirmacaoDaTela(const QDateTime& agora) const {
    EntradaConfirmacao entrada;
    entrada.agora = agora;
    entrada.detalhesProduto = detalhesProduto();
    const db::Query& lista = *ordens->Q_OrdemProducao;
    entrada.itemImprimePallet =
        lista.active() && !lista.isEmpty() && lista.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) == 1;
    entrada.painelLoteAbate = pnlLoteAbate->isVisible();
    entrada.lotesAbate = lotesAbate.get();
    entrada.dataEscolhida = AdrockDateTimeEdit1->date();
    entrada.pecas = AdrockSpinEdit1->value();
    entrada.pesoBruto = numeroDoRotulo(lblPesoBruto);
    entrada.pesoLiquido = numeroDoRotulo(lblPesoLiq);
    entrada.tara = numeroDoRotulo(lblTara);
    entrada.pesoPadraoVariavel = cbPesoPadraoVariavel->isChecked();
    entrada.multiplasEtiquetas = CheckBox1->isChecked() || estado.replicar == 1;
    return entrada;
}

void TF_ImpressaoEtiquetas::MostraRecusa(const RecusaConfirmacao& recusa) {
    if (recusa.aviso)
        seam::message(QStringLiteral("Atenção"), recusa.texto, seam::Icon::Warning, {seam::Ok, seam::Cancel});
    else
        forms::MostraMensagemPadrao(recusa.texto, recusa.tamanho, true);
    switch (recusa.foco) {
        case RecusaConfirmacao::Foco::Produto:
            Edit2->setFocus();
            break;
        case RecusaConfirmacao::Foco::Data:
            if (AdrockDateTimeEdit1->isEnabled())
                AdrockDateTimeEdit1->setFocus();
            break;
        case RecusaConfirmacao::Foco::PesoPadrao:
            if (CheckBox5->isEnabled() && CheckBox5->isVisible() && CheckBox5->isChecked())
                ndtPesoPadrao->setFocus();
            break;
        case RecusaConfirmacao::Foco::Nenhum:
            break;
    }
}

void TF_ImpressaoEtiquetas::BitBtn31Click(QObject* Sender) {
    if (!estado.confirmacao.inicia())
        return;  // a confirmation never runs inside another
    struct Guarda {
        EstadoConfirmacao& confirmacao;
        ~Guarda() { confirmacao.termina(); }
    } guarda{estado.confirmacao};
    ciclo.confirmacao = seam::monotonicMilliseconds();

    // Weight on demand: the button asks the scale; its answer comes back as a packet.
    if (parametroPeriferico.protocoloBalancaPrix == 1 && Sender != ComDataPacketBalanca &&
        !CheckBox5->isChecked()) {
        estado.pesagem.arma();
        if (ComPortBalanca && ComPortBalanca->connected()) {
            estado.confirmacao.pedePeso();
            ComPortBalanca->write(QByteArray(1, char(parametroPeriferico.ComandoLeituraPrix)));
        }
        FinalizaConfirmacao();
        return;
    }
    if (pnlParar->isVisible())
        stops::notificaAtividade();  // a box confirmed is the operator at work for the stop control
    estado.vPesoPadraoReal = 0;
    if (auto* confirmaLote = pnlLoteAbate->findChild<QPushButton*>(QStringLiteral("b_confirmaLote"));
        confirmaLote && confirmaLote->isVisible() && confirmaLote->isEnabled())
        HabilitaConfirmacao(false);
    if (!BitBtn3->isEnabled() || Edit2->text().trimmed().isEmpty()) {
        FechaConfirmacao();
        FinalizaConfirmacao();
        return;
    }
    // One reading of the server's clock serves the order list, the date window and the production day.
    const QDateTime agora = module::DataHoraServidor();
    ReabreOrdemEProduto(agora);

    LigaConfirmacao();
    const EntradaConfirmacao entrada = EntradaConfirmacaoDaTela(agora);
    const ResultadoConfirmacao resultado = confirmacao->Confirma(entrada);
    if (resultado.pecas)
        AdrockSpinEdit1->setValue(*resultado.pecas);
    if (resultado.validada)
        HabilitaConfirmacao(false);
    if (resultado.recusa) {
        MostraRecusa(*resultado.recusa);
        if (resultado.recusa->depois == RecusaConfirmacao::Depois::Fecha) {
            FechaConfirmacao();
            return;
        }
    } else if (resultado.aceita()) {
        AdrockSpinEdit1Exit();
        if (estado.parametrizado)
            aquisicao->registrou();
        if (contexto_->v_origem == u"T")
            HabilitaConfirmacao(true);
        if (resultado.multiplas) {
            ImprimeMultiplasEtiquetas(resultado.replicados);
            FechaConfirmacao();
            return;
        }
        ConcluiPalletCheio();
        ImprimeEtiqueta(resultado.etiquetas, QString(), false);
        if (ciclo.confirmacao)  // no label job took the box: its cycle ends here
            RegistraCiclo(std::exchange(ciclo, CicloCaixa{}));
        DepoisDaCaixa();
    }
    BuscaLote();
    if (estado.leituraEtiquetaPorcionado)
        LimpaProdutoPorcionado();
    FechaConfirmacao();
    FinalizaConfirmacao();
}

// What the station does after a box is handed to printing: the scale re-armed for the next box, or
// the next standard-weight box made ready.
void TF_ImpressaoEtiquetas::DepoisDaCaixa() {
    if (!CheckBox2->isChecked() && !CheckBox5->isChecked()) {
        b_Liga->setChecked(false);
        b_Liga->setChecked(true);
    }
    if (aquisicao->modelo() == u"LIDER" && !usaArquivoBalanca && !CheckBox5->isChecked()) {
        if (!CheckBox2->isChecked() && ComPortBalanca && ComPortBalanca->connected())
            ComPortBalanca->clearBuffers(true, false);
        HabilitaConfirmacao(false);
    }
    if (CheckBox5->isChecked() && estado.parametrizado) {
        b_Liga->setChecked(true);
        // The order-closing check of the automatic confirmation; the automatic confirmation itself is
        // not run from inside this one (it would re-enter it).
        VerificaQuantidadeOrdem();
        HabilitaConfirmacao(true);
        ndtPesoPadraoExit();
    } else if (Edit2->isEnabled()) {
        Edit2->setFocus();
    }
}

// "Múltiplas Etiquetas": the quantity dialog prints the labels of this weighing.
void TF_ImpressaoEtiquetas::ImprimeMultiplasEtiquetas(const PesosReplicados& pesos) {
    b_Liga->setEnabled(false);
    HabilitaConfirmacao(false);
    Timer2->stop();
    const bool ativa = estado.pesagemAtiva;
    estado.pesagemAtiva = false;
    estado.pesagem.replica(pesos.bruto, pesos.liquido, pesos.tara);
    if (DialogoQuantidadeEtiquetas* dialogo = confirmacao->dialogoQuantidade())
        dialogo->Mostra(pesos);
    HabilitaConfirmacao(false);
    estado.clausula_in.clear();
    estado.replicar = 0;
    estado.pesagem.terminaReplica();
    CheckBox1->setChecked(false);
    estado.pesagemAtiva = ativa;
    if (!CheckBox2->isChecked() && estado.parametrizado && usaArquivoBalanca) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(false);
        b_Liga->setChecked(true);
    }
    if (CheckBox5->isChecked() && estado.parametrizado) {
        b_Liga->setChecked(true);
        ndtPesoPadraoExit();
    }
}

// The order list and the product's details are read again for each box: another terminal may have
// concluded the item or changed the product since it was entered. The list stays on the order in
// force, which the operator may have chosen in the selector.
void TF_ImpressaoEtiquetas::ReabreOrdemEProduto(const QDateTime& agora) {
    db::Query& lista = *ordens->Q_OrdemProducao;
    ordens->ReabreOrdens(estado.codigo_produto_new, agora);  // the order in force takes its item of the list
    const qint64 ordem = estado.vIdTabelaPcP() > 0 ? qint64(estado.vIdTabelaPcP()) : 0;
    if (ordem > 0 && lista.locate(QStringLiteral("ID_TABELA_PCP"), ordem))
        cmbPrioridadeOP->setCurrentIndex(lista.recNo());
    entradaProduto->AbreDetalhes(ordem, estado.id_item_tabela_pcp_new().toLongLong(),
                                 estado.codigo_produto_new, estado.Origem);
    // The pallet panel follows the item in force (a missing layout is the confirmation's refusal).
    LigaPallet();
    const bool montaPallet =
        !lista.isEmpty() && lista.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) == 1;
    if (montaPallet != estado.pallet.ativo() ||
        (montaPallet &&
         pallets->item().id != lista.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).toLongLong()))
        habilitarPallet(montaPallet && pallets->ativacaoDaOrdem() == PalletEstacao::Ativacao::Ativa ? 1 : 0);
}

// A portioned product's label stands for one box: the entry is cleared for the next label.
void TF_ImpressaoEtiquetas::LimpaProdutoPorcionado() {
    Edit2->setFocus();
    Edit2->clear();
    AdrockSpinEdit1->setValue(0);
    AdrockSpinEdit1->setReadOnly(false);
    AdrockSpinEdit1->setStyleSheet(QStringLiteral("background: white; color: black;"));
    const qint64 ordem = qint64(estado.vIdTabelaPcP());
    estado.codigo_produto_old.clear();
    estado.codigo_produto_new.clear();
    estado.limpaOrdem();
    Checkbox_Data->setEnabled(true);
    Checkbox_Data->setChecked(false);
    Checkbox_DataClick();
    for (QLabel* l : {lblPesoBruto, lblTara, lblPesoLiq})
        l->setText(QStringLiteral("0.000"));
    BuscaResumoProducao(ordem);
    cbDataFixa->setChecked(false);
}

void TF_ImpressaoEtiquetas::FechaConfirmacao() {
    if (ComPortBalanca && ComPortBalanca->connected())
        ComPortBalanca->clearBuffers(true, true);
    estado.confirmacao.continua();
    if (parametroPeriferico.protocoloBalancaPrix == 1 && !CheckBox5->isChecked() &&
        !Edit2->text().isEmpty()) {
        // The pause after a weight on demand; the screen keeps running and the timer re-enables.
        TimerEtiquetaLida->start();
        return;
    }
    estado.pesagemAtiva = true;
}

void TF_ImpressaoEtiquetas::FinalizaConfirmacao() {
    if (parametros && parametros->inteiro(QStringLiteral("CONFIRMAR_PRODUTO_SAIDA_PROD")) == 1)
        Edit2->clear();
    if (estado.vAumomatizarLeituraPreEtiquetaSaidaProducao)
        btnLerPreEtiqueta->click();
}

void TF_ImpressaoEtiquetas::RegistraCiclo(const CicloCaixa& tempos) {
    // A job that failed ends its cycle where it stopped.
    const qint64 fim = tempos.ultimoByte ? tempos.ultimoByte
                       : tempos.registro ? tempos.registro
                                         : seam::monotonicMilliseconds();
    const qint64 inicio = tempos.estavel ? tempos.estavel : tempos.confirmacao;
    const qint64 total = inicio ? fim - inicio : 0;
    lblCicloPesagem->setText(QStringLiteral("Ciclo da última caixa: %1 ms").arg(total));

    GravaCicloPesagem(
        PastaTemporaria(),
        QStringLiteral("momento;origem;estavel_ms;confirmacao_ms;registro_ms;ultimo_byte_ms;ciclo_ms"),
        QStringLiteral("%1;%2;%3;%4;%5;%6;%7")
            .arg(seam::now().toString(Qt::ISODateWithMs),
                 usaArquivoBalanca ? QStringLiteral("arquivo") : QStringLiteral("balanca"))
            .arg(tempos.estavel)
            .arg(tempos.confirmacao)
            .arg(tempos.registro)
            .arg(tempos.ultimoByte)
            .arg(total));
}

}  // namespace norix::station
