// Product entry: the product box's enter, change and exit handling, the product search and the
// reading of internal labels. The checks, details and tares are the core's (EntradaProduto); these
// handlers read the controls, call it, and show the result.
#include "C_PesquisaGlobal5.h"
#include "FiltroFoco.h"
#include "FloorLook.h"
#include "U_ImpressaoEtiquetas.h"

#include "U_ControleParadaProducao.h"
#include "U_ImpressaoEtiquetaConferencia.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_MensagemPadrao.h"
#include "U_RotinasBanco.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <utility>

namespace norix::station {

namespace {

const QString kSemOrdem = QStringLiteral(
    "Não existe OP ativa ou usuário não tem permissão no turno da linha de produção ! Por Favor verifique!");
const QString kCancelaEtiquetas =
    QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");
const QString kPorcionadoInvalido = QStringLiteral("Código de Barras de Porcionados inválido!");
const QString kSemEan = QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!");
const QString kBloqueado = QStringLiteral("O Produto informado está bloqueado. Verifique!");
const QString kSemPortaSerial = QStringLiteral(
    "Este terminal está configurado para não usar porta serial. É necessário informar um "
    "produto que permita peso padrão!!!");
const QString kSemEmbalagem = QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!");
const QString kForaDoTendal = QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!");
const QString kSubstituiOrdem =
    QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?");
const QString kNaoEncontrado = QStringLiteral("Produto não Encontrado para esta Opção! ");
const QString kPreEtiqueta = QStringLiteral("Produto informado pelo processo de Pré-Etiqueta");

// The station's own message panel at a font size; returns the button pressed.
int mensagemEstacao(QWidget* dono, const QString& texto, int tamanhoFonte, bool simNao = false) {
    // The font size applies only to the message label. The value returned is the panel's resultado
    // after the modal closes.
    forms::TF_ImpressaoEtiquetasMensagem mensagem(dono);
    mensagem.Label1->setFont(forms::look::timesNewRoman(tamanhoFonte, true));
    mensagem.Label1->setText(texto);
    // For a yes/no question the first two buttons are shown and the third hidden; otherwise only
    // the third is shown.
    mensagem.setButtons(simNao, simNao, !simNao);
    mensagem.ShowModal();
    return mensagem.resultado;
}

// Read-only grey or editable white, as the operator sees a field they may or may not change.
void campoEditavel(QSpinBox* campo, bool editavel) {
    campo->setReadOnly(!editavel);
    // The read-only state and the colours are changed together, so a locked count always looks
    // grey and an editable one white.
    campo->setStyleSheet(editavel ? QStringLiteral("background: white; color: black;")
                                  : QStringLiteral("background: #d4d0c8; color: #808080;"));
}

}  // namespace

// The core objects are created before any handler is connected, because the enter, exit and change
// handlers use entradaProduto right away.
void TF_ImpressaoEtiquetas::LigaProduto() {
    entradaProduto = std::make_unique<EntradaProduto>(*contexto_, estado, *parametros, this);
    loteProducao = std::make_unique<LoteProducao>(*contexto_, estado, this);
    // The lot labels sit beside the lot number.
    Label16 = new QLabel(Label22->parentWidget());
    Label16->setObjectName(QStringLiteral("Label16"));
    Label17 = new QLabel(Label22->parentWidget());
    Label17->setObjectName(QStringLiteral("Label17"));
    if (auto* linha = qobject_cast<QBoxLayout*>(Label22->parentWidget()->layout())) {
        // Label17 goes in at Label22's index, which moves Label22 one place right, so Label16 at
        // posicao+2 lands just after it with stretch 1. For example, with Label22 at 3, Label17
        // ends up at 3, Label22 at 4 and Label16 at 5.
        const int posicao = linha->indexOf(Label22);
        linha->insertWidget(posicao, Label17);
        linha->insertWidget(posicao + 2, Label16, 1);
    }
    Label16->setFont(Label22->font());
    Label17->setFont(Label22->font());
    CriaTaras();

    // An EAN the order search translated into a product code is entered as that code.
    // The exit that searched is still running: this entry runs inside it, and it stops after.
    ordens->produtoTraduzido = [this](const QString& codigo) {
        if (codigo == Edit2->text().trimmed())
            return;  // nothing was translated
        Edit2->setText(codigo);
        // The guard is cleared only for the nested exit, so it is not blocked, and is then
        // restored for the outer exit still running. The outer EntraProduto then sees a box text
        // different from what it read and stops.
        const bool saindo = std::exchange(saindoProduto_, false);
        Edit2Exit();
        saindoProduto_ = saindo;
    };
    ligaFoco(
        Edit2, "Edit2Enter", [this] { Edit2Enter(); }, "Edit2Exit", [this] { Edit2Exit(); });
    ligaEvento("Edit2Change", Edit2, &QLineEdit::textChanged,
               errors::guard(this, &TF_ImpressaoEtiquetas::Edit2Change));
    ligaEvento("SpeedButton1Click", SpeedButton1, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::SpeedButton1Click));
}

void TF_ImpressaoEtiquetas::Edit2Enter() {
    estado.codigoEAN13Lido.clear();
    estado.v_utilizaQRCODE = false;
    const QString texto = Edit2->text().trimmed();
    // The code as it stood on entry is kept, with "0" standing for an empty box. The exit compares
    // against it to decide whether the product changed and whether the piece preset must be
    // redone.
    estado.codigo_produto_old = texto.isEmpty() ? QStringLiteral("0") : texto;
    estado.codigo_produto_old_pecas = estado.codigo_produto_old;
    const QVariant produto = entradaProduto->detalhe(QStringLiteral("CODIGO_PRODUTO"));
    // With a product already loaded, the order is located again, except on reprints and on T
    // lines.
    if (!produto.isNull() && estado.Operacao != u"RE" && contexto_->tipoProcesso() != u"T")
        LocalizaOrdemProducao(produto.toString());
}

void TF_ImpressaoEtiquetas::Edit2Change() {
    // Any edit deactivates weighing and unchecks the fixed date. EntraProduto turns weighing back
    // on only when no scale file is configured.
    estado.pesagemAtiva = false;
    cbDataFixa->setChecked(false);
    if (parametroPeriferico.trocarProdBalancaZerada == 1) {
        // A new product waits for the scale to come back to zero.
        HabilitaConfirmacao(false);
        estado.pesagem.desarma();
    }
    // What the scale sent for the last product is not read for the next one.
    if (ComPortBalanca && ComPortBalanca->connected())
        ComPortBalanca->clearBuffers(true, false);
}

// A product the station refuses: the scale stops, the operator reads why, and the box waits for
// another code (the next exit reloads whatever is typed).
void TF_ImpressaoEtiquetas::RecusaProduto(const QString& mensagem, int tamanhoFonte, bool limpaSeletor) {
    // The scale is stopped before the message, and the lot labels are cleared. Clearing
    // codigo_produto_old makes the next exit treat any typed code as changed and reload it.
    // limpaSeletor also drops the order selection.
    Desliga();
    mensagemEstacao(this, mensagem, tamanhoFonte);
    for (QLabel* lote : {Label17, Label22, Label16})
        lote->clear();
    Edit2->setFocus(Qt::OtherFocusReason);
    estado.codigo_produto_old.clear();
    if (limpaSeletor)
        cmbPrioridadeOP->setCurrentIndex(-1);
}

void TF_ImpressaoEtiquetas::Edit2Exit() {
    // qScopeGuard resets the flag on every return path, so a refused product cannot leave the box
    // blocked.
    if (saindoProduto_)
        return;  // a message shown by the exit itself took the focus
    saindoProduto_ = true;
    const auto fim = qScopeGuard([this] { saindoProduto_ = false; });
    const QString texto = Edit2->text().trimmed();
    estado.codigo_produto_new = texto;
    estado.codigo_produto_new_pecas = texto;
    // An empty box or "0" clears the description, the piece count and the buttons, and skips
    // straight to finishing. A refused product returns before finishing.
    if (texto.isEmpty() || texto == u"0") {
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        B_SaldoProducao->setEnabled(false);
        CheckBox5->setEnabled(false);
    } else if (!EntraProduto(texto)) {
        return;
    }
    FinalizaEntradaProduto();
}

bool TF_ImpressaoEtiquetas::EntraProduto(const QString& texto) {
    // What the product was before: the order search below moves these on.
    const QString produtoAnterior = estado.codigo_produto_old;
    const QString itemAnterior = estado.id_item_tabela_pcp_old;

    // When the code changes while internal labels are held, the operator is asked to cancel them,
    // unless the new text is itself an internal label of kTamanhoEtiquetaInterna length. Answering
    // no restores the previous code in both the box and state.
    if (texto != produtoAnterior && estado.codigoProtudoEtiquetaInterna.size() != kTamanhoEtiquetaInterna &&
        !estado.etiquetaInterna.isEmpty()) {
        if (mensagemEstacao(this, kCancelaEtiquetas, 15, true) != forms::TF_ImpressaoEtiquetasMensagem::Sim) {
            Edit2->setText(produtoAnterior);
            estado.codigo_produto_new = estado.codigo_produto_new_pecas = produtoAnterior;
            return false;
        }
        AdrockSpinEdit1->setValue(0);
        estado.etiquetaInterna.clear();
    }
    // A misread EAN must not lead to another product: its check digit is verified first.
    if (PareceEan13(texto) && !Ean13Valido(texto)) {
        Edit2->clear();
        RecusaProduto(kEanNaoLocalizado, 15, true);
        return false;
    }

    // A portioned product's label is read first: the order is searched for the product it names.
    QString codigo = texto;
    // For a portioned label, the decoded product number becomes the code that is searched and
    // loaded. The box itself still holds the label text.
    estado.leituraEtiquetaPorcionado = EhCodigoPorcionado(texto);
    if (estado.leituraEtiquetaPorcionado) {
        const auto porcionado = DecodificaPorcionado(texto);
        if (!porcionado) {
            estado.leituraEtiquetaPorcionado = false;
            RecusaProduto(kPorcionadoInvalido, 15, true);
            return false;
        }
        estado.etiquetaPorcionado = *porcionado;
        codigo = QString::number(porcionado->codigoProduto);
        estado.codigo_produto_new = codigo;
    }

    LocalizaOrdemProducao(codigo);
    // LocalizaOrdemProducao may rewrite the box through produtoTraduzido, which already ran a
    // nested entry for the translated code. So this entry stops when the text no longer matches
    // what it read.
    if (Edit2->text().trimmed() != texto)
        return false;  // an EAN was entered as its product code
    estado.id_tabela_pcp_new = estado.vIdTabelaPcP();
    if (F_ControleParadaProducao)
        F_ControleParadaProducao->setIdTabelaPCP(qint64(estado.id_tabela_pcp_new));
    // A reprint searches no order: its product stands alone.
    if (estado.id_tabela_pcp_new <= 0 && estado.Operacao != u"RE") {
        if (!estado.AbortaProcesso)
            seam::message(QStringLiteral("Erro"), kSemOrdem, seam::Icon::Error);
        return false;
    }
    if (pnlProcesso->isVisible())
        atualizarGridProdutosProcessos();

    // With no EAN read this time, the previous EAN is assumed, so typing a code without scanning
    // does not count as an EAN change.
    if (estado.codigoEAN13Lido.isEmpty())
        estado.codigoEAN13Lido = estado.codigoEAN13LidoOld;
    const bool etiquetaInternaLida = estado.codigoProtudoEtiquetaInterna.size() == kTamanhoEtiquetaInterna;
    // The product is reloaded only if something changed: the code, the order item, the EAN, or a
    // newly read internal label that differs from the last one. Re-leaving the box with the same
    // code, item and EAN skips CarregaProduto, but the tare and standard weight are still
    // refreshed.
    const bool mudou = texto != produtoAnterior || estado.id_item_tabela_pcp_new() != itemAnterior ||
                       estado.codigoEAN13Lido != estado.codigoEAN13LidoOld ||
                       (etiquetaInternaLida &&
                        estado.codigoProtudoEtiquetaInterna != estado.codigoProtudoEtiquetaInternaOLD);
    if (mudou && Edit2->isEnabled() && !CarregaProduto(codigo))
        return false;

    // The tare is checked on every entry, changed or not; an invalid tare stops the entry here.
    if (!AtualizaTaraValida())
        return false;
    AtualizaPesoPadrao();

    entradaProduto->ConfiguraControlePecas();
    ConfiguraDataImpressao();
    // A portioned product applies its standard weight at once and, with CheckBox2 checked, presses
    // the confirm handler for BitBtn3.
    if (entradaProduto->porcionado()) {
        ndtPesoPadraoExit();
        if (CheckBox2->isChecked())
            BitBtn31Click(BitBtn3);
    }
    if (contexto_->arquivo_balanca.isEmpty())
        estado.pesagemAtiva = true;
    return true;
}

bool TF_ImpressaoEtiquetas::CarregaProduto(const QString& codigo) {
    // The internal label just read is remembered as OLD here, so the next exit's change test
    // compares against it. qtdePecaLoteOld is reset for the new product.
    ConfiguraTaraRecipiente(codigo);
    estado.codigoProtudoEtiquetaInternaOLD = estado.codigoProtudoEtiquetaInterna;
    SugereRecipiente();
    AtualizaTaraRecipiente();
    estado.qtdePecaLoteOld = 0;
    if (CheckBox2->isChecked() && estado.parametrizado && !contexto_->arquivo_balanca.isEmpty()) {
        b_Liga->setEnabled(true);
        b_Liga->setChecked(true);
    }
    const QString tipoLinha = contexto_->tipoProcesso();
    B_SaldoProducao->setEnabled(tipoLinha != u"T");

    // An empty optional means no EAN is registered, and the product is refused. Otherwise its
    // value says whether pre-weighing is used.
    const auto prePesagem = entradaProduto->EanCadastrado(codigo);
    if (!prePesagem) {
        RecusaProduto(kSemEan, 15, true);
        return false;
    }
    estado.vUtilizaPrePesagem = *prePesagem;
    if (entradaProduto->ProdutoBloqueado(codigo)) {
        RecusaProduto(kBloqueado, 15, false);
        return false;
    }

    LocalizaOrdemProducao(codigo);
    // An order ID of zero or less is passed as 0 to the detail and lot queries.
    const qint64 ordem = estado.vIdTabelaPcP() > 0 ? qint64(estado.vIdTabelaPcP()) : 0;
    entradaProduto->AbreDetalhes(ordem, estado.id_item_tabela_pcp_new().toLongLong(), codigo, estado.Origem);
    ConfiguraPainelLoteAbate();
    CarregaLotesAbateOrdem(static_cast<double>(ordem));
    // produtoNovo_ is true only during this call, so ConfiguraModoPesagem can tell it runs for a
    // freshly loaded product.
    produtoNovo_ = true;
    ConfiguraModoPesagem(true);
    produtoNovo_ = false;
    estado.idioma_padrao = entradaProduto->detalheInt(QStringLiteral("ID_IDIOMA"));

    if (parametroPeriferico.TerminalSemPortaSerial == 1 &&
        entradaProduto->detalheInt(QStringLiteral("PERMITE_PESO_PADRAO")) == 0)
        RecusaProduto(kSemPortaSerial, 10, false);  // the entry goes on

    // With no detail row, the station is stopped and cleared. Outside reprints, the operator may
    // replace the order; both order queries are closed whatever the answer. This path still
    // returns true and runs BuscaLote.
    if (entradaProduto->temProduto()) {
        if (!AplicaProduto(tipoLinha))
            return false;
    } else {
        Desliga();
        Label5->clear();
        AdrockSpinEdit1->setValue(0);
        B_SaldoProducao->setEnabled(false);
        CheckBox5->setEnabled(false);
        if (estado.Operacao != u"RE") {
            const bool substitui =
                mensagemEstacao(this, kSubstituiOrdem, 13, true) == forms::TF_ImpressaoEtiquetasMensagem::Sim;
            ordens->Q_Prioridade_OP->close();
            ordens->Q_OrdemProducaoDefault->close();
            if (substitui)
                LocalizaProximaOrdem();
            else
                Edit2->setFocus(Qt::OtherFocusReason);
        } else {
            mensagemEstacao(this, kNaoEncontrado, 13);
            Edit2->setFocus(Qt::OtherFocusReason);
        }
    }
    BuscaLote();
    return true;
}

bool TF_ImpressaoEtiquetas::AplicaProduto(const QString& tipoLinha) {
    const EntradaProduto& p = *entradaProduto;
    if (QStringList{u"D"_qs, u"E"_qs, u"M"_qs, u"I"_qs}.contains(tipoLinha) &&
        p.detalhe(QStringLiteral("ID_EMBALAGEM")).isNull()) {
        if (!contexto_->arquivo_balanca.isEmpty() && estado.parametrizado)
            Desliga();
        mensagemEstacao(this, kSemEmbalagem, 13);
        for (QLabel* lote : {Label17, Label22, Label16})
            lote->clear();
        Edit2->setFocus(Qt::OtherFocusReason);
    }
    const QString descricao = p.detalhe(QStringLiteral("DESCRICAO")).toString();
    const bool exigeEtiqueta = p.detalheInt(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1;
    const int informarPecas = contexto_->linhaInt(QStringLiteral("INFORMAR_QTDE_PECAS"));
    // On T lines only the description is shown; other lines size the description font by its text.
    if (tipoLinha != u"T") {
        QFont fonte = Label5->font();
        fonte.setPointSize(TamanhoFonteDescricao(descricao));
        Label5->setFont(fonte);
        Label5->setText(descricao);
        // The piece preset is rebuilt only when the product differs from the one on entry, so
        // re-leaving the box keeps the operator's count.
        if (estado.codigo_produto_new_pecas != estado.codigo_produto_old_pecas) {
            RegraPecas regra;
            regra.exigeEtiquetaInterna = exigeEtiqueta;
            regra.porcionado = estado.leituraEtiquetaPorcionado;
            regra.pecasPorcionado = estado.etiquetaPorcionado.quantidadePeca;
            regra.loteAbateComPainel =
                p.detalheInt(QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 && pnlLoteAbate->isVisible();
            regra.reimpressaoOuTendal = estado.Operacao == u"RE";
            regra.informarQtdePecas = informarPecas;
            regra.quantidadeEmbalagem = p.detalheInt(QStringLiteral("QUANTIDADE_EMBALAGEM"));
            regra.qtdMinimaPecas = p.detalheInt(QStringLiteral("QTD_MINIMA_PECAS"));
            regra.qtdMaximaPecas = p.detalheInt(QStringLiteral("QTD_MAXIMA_PECAS"));
            const PresetPecas pecas = PecasDoProduto(regra);
            AdrockSpinEdit1->setValue(pecas.quantidade);
            campoEditavel(AdrockSpinEdit1, pecas.editavel);
        }
        // The lot comes from the product's parameters, except on reprints or when the user chose
        // the lot. A lot number without a description stops the entry before internal labels are
        // read.
        if (estado.Operacao != u"RE" && !p.detalhe(QStringLiteral("ID_PARAMETRO_LOTE")).isNull() &&
            !estado.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
            estado.parametro_lote = p.detalhe(QStringLiteral("ID_PARAMETRO_LOTE")).toString();
            estado.operacao_lote = p.detalhe(QStringLiteral("OPERACAO_LOTE")).toString();
            const QVariant numeroLote = p.detalhe(QStringLiteral("NUMERO_LOTE"));
            Label22->setText(numeroLote.toString());
            const QVariant descricaoLote = entradaProduto->DescricaoLote(numeroLote);
            if (descricaoLote.isNull()) {
                forms::MostraMensagemPadrao(
                    QStringLiteral("Parametro Lote Inválido!\r"
                                   "Verifique se a Descrição esta informada no Lote: ") +
                        numeroLote.toString(),
                    18, true);
                return false;
            }
            Label16->setText(descricaoLote.toString());
        }
        AtualizaDataProducao();
    } else if (p.detalhe(QStringLiteral("ORIGEM")).toString() != u"T") {
        mensagemEstacao(this, kForaDoTendal, 11);
        Edit2->setFocus(Qt::OtherFocusReason);
    } else {
        Label5->setText(descricao);
        const PresetPecas pecas =
            PecasTendal(exigeEtiqueta, informarPecas, p.detalheInt(QStringLiteral("QUANTIDADE_EMBALAGEM")));
        AdrockSpinEdit1->setValue(pecas.quantidade);
        campoEditavel(AdrockSpinEdit1, pecas.editavel);
    }
    // Forced, so a product that requires internal labels opens the dialog even when no label was
    // scanned into the box.
    estado.vProdutoExigeLeituraEtiqueta = LeEtiquetasInternas(true);
    return true;
}

void TF_ImpressaoEtiquetas::FinalizaEntradaProduto() {
    // Products whose slaughter-lot labels are entered on the visible panel move the focus there
    // after entry.
    if (!Edit2->text().trimmed().isEmpty() &&
        entradaProduto->detalheInt(QStringLiteral("LOTE_ABATE_ETIQUETA")) == 1 && pnlLoteAbate->isVisible())
        pnlLoteAbate->setFocus(Qt::OtherFocusReason);
    // With the Prix protocol, unless CheckBox5 is checked and provided a code was entered,
    // confirmation is enabled and the waiting state is shown.
    if (parametroPeriferico.protocoloBalancaPrix && !CheckBox5->isChecked() &&
        !estado.codigo_produto_new.isEmpty()) {
        HabilitaConfirmacao(true);
        MostraAguardandoPesagem();
    }
    // A scanned internal label is used by one exit only and is not read again by the next.
    estado.codigoProtudoEtiquetaInterna.clear();
    ReabreGRF();
    // An order is set but nothing is selected, so the first row of the order query is selected and
    // its tare and standard weight applied.
    if (estado.vIdTabelaPcP() > 0 && cmbPrioridadeOP->currentIndex() < 0 &&
        !ordens->Q_OrdemProducao->isEmpty()) {
        ordens->Q_OrdemProducao->first();
        cmbPrioridadeOP->setCurrentIndex(ordens->Q_OrdemProducao->recNo());
        Atualiza_Tara();
        AtualizaPesoPadrao();
    }
    // Pre-weighing fixes the piece count; it never frees a count the product fixed (a portioned
    // label's pieces, one per internal label, the slaughter lots' sum, a line without piece entry).
    const bool pecasFixas = AdrockSpinEdit1->isReadOnly();
    AtualizaBotaoPreEtiqueta();
    if (pecasFixas)
        AdrockSpinEdit1->setReadOnly(true);
}

void TF_ImpressaoEtiquetas::SpeedButton1Click() {
    // A product set by a pre-label cannot be swapped through the search while that pre-label is
    // pending.
    if (estado.vPreEtiquetasID > 0) {
        forms::MostraMensagemPadrao(kPreEtiqueta, 15, false);
        return;
    }
    Edit2->setFocus(Qt::OtherFocusReason);
    // The search is filtered by process only when the process panel is visible; otherwise 0 is
    // passed.
    const QString sql = EntradaProduto::PesquisaProdutos(
        contexto_->empresa(), contexto_->idLinha().toLongLong(),
        pnlProcesso->isVisible() ? contexto_->idProcesso() : 0,
        parametros->inteiro(QStringLiteral("UTILIZA_CONTROLE_PRODUCAO")) == 1);
    forms::TF_PesquisaGlobal5 pesquisa(this);
    QVariant escolhido;
    // A cancelled search or an empty choice leaves the box as it was.
    if (!pesquisa.Open(sql, 1, escolhido) || escolhido.isNull())
        return;
    Edit2->setText(escolhido.toString());
    // A chosen code is no slow typing of a barcode: the reader's timer must not wipe it.
    leitor->TimerLeitorUSB->stop();
    Edit2Exit();
}

bool TF_ImpressaoEtiquetas::LeEtiquetasInternas(bool forcar) {
    // The flag is refreshed from the product every time. The dialog opens only for a loaded
    // product that requires internal labels, and only when forced or when a full-length label was
    // scanned.
    estado.vProdutoExigeLeituraEtiqueta =
        entradaProduto->detalheInt(QStringLiteral("EXIGE_ETIQUETA_INTERNA")) == 1;
    const bool lido = estado.codigoProtudoEtiquetaInterna.size() == kTamanhoEtiquetaInterna;
    if (!entradaProduto->temProduto() || !(forcar || lido) || !estado.vProdutoExigeLeituraEtiqueta)
        return estado.vProdutoExigeLeituraEtiqueta;
    // The dialog starts from the labels already read for the box, and reads first the label
    // scanned into the product box.
    TF_ImpressaoEtiquetaConferencia conferencia(
        this, estado.id_item_tabela_pcp_new(), estado.etiquetaInterna, contexto_->empresa(),
        estado.nomeTerminal.isEmpty() ? module::NomeTerminal() : estado.nomeTerminal);
    if (lido) {
        conferencia.edtCodBarManual->setText(estado.codigoProtudoEtiquetaInterna);
        conferencia.edtCodBarManualExit();
    }
    // Weighing stays off after the dialog; EntraProduto turns it back on at its end when no scale
    // file is set.
    estado.pesagemAtiva = false;
    // The dialog reads the terminal's serial reader on its own port.
    const bool leitorSerial = ComPortLeitor->connected();
    // The serial reader is closed and reopened only if it was connected before the dialog.
    if (leitorSerial)
        FechaLeitorSerial();
    conferencia.ShowModal();
    if (leitorSerial)
        ConfiguraLeitorSerial();
    // Confirmation sets the piece count to the number of labels read, for example 4 labels give 4
    // pieces. The count is then locked and the labels kept. Cancelling drops the labels and zeroes
    // the count only if the dialog did.
    if (conferencia.vConfirmado) {
        AdrockSpinEdit1->setValue(int(conferencia.etiquetas().size()));
        AdrockSpinEdit1Exit();
        campoEditavel(AdrockSpinEdit1, false);
        estado.etiquetaInterna = conferencia.etiquetas();
    } else {
        if (conferencia.zerouPecas)
            AdrockSpinEdit1->setValue(0);
        estado.etiquetaInterna.clear();
    }
    estado.codigoProtudoEtiquetaInterna.clear();
    if (Edit2->isEnabled() && Edit2->isVisible())
        Edit2->setFocus(Qt::OtherFocusReason);
    return estado.vProdutoExigeLeituraEtiqueta;
}

}  // namespace norix::station
