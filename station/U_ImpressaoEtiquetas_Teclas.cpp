// The station's keys, its two button states, the production date and the slaughter-lot panel's
// layout. The rules live in the core (TeclasEstacao, LotesAbate); these handlers read the
// controls, ask the rules and apply the answer.
#include "U_ImpressaoEtiquetas.h"

#include "U_RotinasBanco.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

namespace norix::station {

namespace {

// The leading space is part of the message. AdrockDateTimeEdit1Exit shows it when DataPermitida
// refuses the typed date.
const QString kDataMaiorQueAtual = QStringLiteral(" Data Não Pode Ser Maior Que A Atual !");

bool podeFocar(const QWidget* w) {
    // Null-tolerant. isVisible also requires every ancestor to be shown, so a control inside a
    // hidden panel cannot be focused.
    return w && w->isVisible() && w->isEnabled();
}

void focaSePuder(QWidget* w) {
    if (podeFocar(w))
        w->setFocus(Qt::ShortcutFocusReason);
}

bool temFoco(const QWidget* w) {
    return w && w->hasFocus();
}

// CorCampo::Janela gives a white base. Any other colour takes the widget's own button colour,
// which is how FaceBotao marks a field the operator does not type in. The text is black, or gray
// when asked.
void pinta(QWidget* w, CorCampo cor, bool textoCinza = false) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base,
               cor == CorCampo::Janela ? QColor(Qt::white) : w->palette().color(QPalette::Button));
    p.setColor(QPalette::Text, textoCinza ? QColor(Qt::gray) : QColor(Qt::black));
    w->setPalette(p);
}

// Hands one kind of event of a control to a handler; the control still gets it.
class AoEvento : public QObject {
public:
    using Filtro = std::function<bool(const QEvent*)>;
    // The control becomes the filter's parent, so the filter is deleted with the control. An empty
    // filtro accepts every event of the chosen type.
    AoEvento(QWidget* controle, QEvent::Type tipo, std::function<void()> acao, Filtro filtro = {})
        : QObject(controle), tipo_(tipo), acao_(std::move(acao)), filtro_(std::move(filtro)) {
        controle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The action runs before the control handles the event, and the event is never consumed.
        if (event->type() == tipo_ && (!filtro_ || filtro_(event)))
            errors::guarded(acao_);
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type tipo_;
    std::function<void()> acao_;
    Filtro filtro_;
};

// Leaving a control for another control of the form: not a message box or another window taking
// over, nor the control's own calendar.
bool saidaParaOutroControle(const QEvent* event) {
    // Only valid for focus events, given the cast. Losing the focus to another window gives
    // ActiveWindowFocusReason, and losing it to a popup such as the date box's calendar gives
    // PopupFocusReason; neither counts as leaving.
    const Qt::FocusReason motivo = static_cast<const QFocusEvent*>(event)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

}  // namespace

// ---- key map -------------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::LigaTeclas() {
    // click() does nothing on a disabled button, so these key routines obey the button's current
    // state.
    auto clica = [](QPushButton* botao) { return [botao] { botao->click(); }; };
    // FormKeyDown looks each action up in this map. Replicar is mapped to a routine that does
    // nothing, so its key is still consumed.
    acoesTeclas = {
        {AcaoTecla::Sair, clica(B_Sair)},
        {AcaoTecla::Replicar, [] {}},
        // F1 also reopens a scale or reader that looks connected but is dead, in production too.
        {AcaoTecla::Producao,
         [this] {
             VerificaDispositivos();
             B_Producao->click();
         }},
        {AcaoTecla::Produto, [this] { btnProdutoClick(); }},
        {AcaoTecla::EncerraPallet,
         [this] {
             // The pallet buttons are looked up by name on each press; when one is not found, the
             // key does nothing.
             if (auto* b = PnlPallet->findChild<QPushButton*>(QStringLiteral("b_pallet")))
                 b->click();
         }},
        {AcaoTecla::ConfirmaLote, [this] { b_confirmaLote->click(); }},
        {AcaoTecla::Confirma, clica(BitBtn3)},
        {AcaoTecla::Tara, clica(B_Tara)},
        {AcaoTecla::EstornaUltima, clica(b_EstornaUltimaEtiqueta)},
        {AcaoTecla::ReabrePallet,
         [this] {
             if (auto* b = PnlPallet->findChild<QPushButton*>(QStringLiteral("b_reabrirpallet")))
                 b->click();
         }},
        {AcaoTecla::FocaEtiqueta, [this] { focaSePuder(edtEtiqueta); }},
        {AcaoTecla::SegundaVia, clica(B_SegundaVia)},
        {AcaoTecla::Estorno, clica(B_Estorno)},
        {AcaoTecla::UltimaEtiqueta, clica(B_UltimaEtiqueta)},
        {AcaoTecla::UltimoLoteInformado,
         [this] {
             CarregaUltimoLoteInformado();
             // Pressed repeatedly, the key toggles focus between the lot number and piece boxes.
             // From anywhere else it goes to the lot number.
             if (temFoco(cxPecasLote))
                 focaSePuder(cxNumeroLote);
             else if (temFoco(cxNumeroLote))
                 focaSePuder(cxPecasLote);
             else
                 focaSePuder(cxNumeroLote);
         }},
        {AcaoTecla::PecasOuEtiquetas,
         [this] {
             // When LeEtiquetasInternas(true) returns false, the piece count box takes the focus.
             if (!LeEtiquetasInternas(true))
                 focaSePuder(AdrockSpinEdit1);
         }},
        {AcaoTecla::TrocaLote, clica(B_Lote)},
        {AcaoTecla::PreEtiqueta, clica(btnLerPreEtiqueta)},
        {AcaoTecla::Parar, clica(b_parar)},
        {AcaoTecla::LoteParaNumero, [this] { focaSePuder(cxNumeroLote); }},
        {AcaoTecla::LoteParaPecas, [this] { focaSePuder(cxPecasLote); }},
        {AcaoTecla::LoteAcima, [this] { LoteAbateSetaAcima(); }},
        {AcaoTecla::LoteAbaixo, [this] { LoteAbateSetaAbaixo(); }},
    };

    // The pop-up menu's "Replicar" takes Alt+F3 and does nothing.
    auto* replicar = PopupMenu3->addAction(QStringLiteral("Replicar"));
    replicar->setObjectName(QStringLiteral("Replicar"));
    replicar->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F3));
    replicar->setShortcutContext(Qt::WindowShortcut);
    addAction(replicar);

    ligaEvento("btnProdutoClick", btnProduto, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::btnProdutoClick));
    ligaEvento("Checkbox_DataClick", Checkbox_Data, &QCheckBox::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::Checkbox_DataClick));
    ligaEvento("CheckBox1Click", CheckBox1, &QCheckBox::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::CheckBox1Click));
    // CheckBox2's click runs the same routine as CheckBox1, which reads only CheckBox1.
    ligaEvento("CheckBox1Click", CheckBox2, &QCheckBox::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::CheckBox1Click));
    ligaEvento("CheckBox5Click", CheckBox5, &QCheckBox::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::CheckBox5Click));
    ligaEvento("CheckBox5Click", cbPesoPadraoVariavel, &QCheckBox::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::CheckBox5Click));
    // Both date boxes share the change and exit handlers. The exit lambda passes the box that lost
    // focus, so its own date is the one checked and reset.
    for (QDateEdit* caixa : {AdrockDateTimeEdit1, cxDataAbateRep}) {
        ligaEvento("AdrockDateTimeEdit1PropertiesChange", caixa, &QDateEdit::dateChanged,
                   errors::guard(this, &TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange));
        ligaFiltro("AdrockDateTimeEdit1Exit", caixa,
                   new AoEvento(
                       caixa, QEvent::FocusOut, [this, caixa] { AdrockDateTimeEdit1Exit(caixa); },
                       saidaParaOutroControle));
    }
    ligaFiltro(
        "lblDataImpressaoClick", lblDataImpressao,
        new AoEvento(lblDataImpressao, QEvent::MouseButtonRelease, [this] { lblDataImpressaoClick(); }));
    ligaFiltro("lblFixarClick", lblFixar,
               new AoEvento(lblFixar, QEvent::MouseButtonRelease, [this] { lblFixarClick(); }));
}

bool TF_ImpressaoEtiquetas::FormKeyPress(QKeyEvent* event) {
    // The return value tells the caller whether the key matched an action.
    return FormKeyDown(event->key(), event->modifiers());
}

SituacaoTeclas TF_ImpressaoEtiquetas::SituacaoTeclasAtual() const {
    // findChild may return null for the pallet and lot buttons; visivel and podeFocar treat null
    // as not visible. PnlPallet and pnlLoteAbate themselves are dereferenced.
    auto visivel = [](const QWidget* w) { return w && w->isVisible(); };
    SituacaoTeclas s;
    s.palletVisivel = visivel(PnlPallet);
    s.encerraPalletVisivel = visivel(PnlPallet->findChild<QPushButton*>(QStringLiteral("b_pallet")));
    s.reabrePalletVisivel = visivel(PnlPallet->findChild<QPushButton*>(QStringLiteral("b_reabrirpallet")));
    s.confirmaLotePodeFocar =
        podeFocar(pnlLoteAbate->findChild<QPushButton*>(QStringLiteral("b_confirmaLote")));
    s.taraHabilitada = B_Tara->isEnabled();
    s.estornaUltimaHabilitada = b_EstornaUltimaEtiqueta->isEnabled();
    s.painelEtiquetaVisivel = visivel(pnlEtiqueta);
    s.painelLoteVisivel = visivel(pnlLoteAbate);
    s.focoNumeroLote = temFoco(cxNumeroLote);
    s.focoPecasLote = temFoco(cxPecasLote);
    s.painelPararVisivel = visivel(pnlParar);
    return s;
}

bool TF_ImpressaoEtiquetas::FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores) {
    // The last key is recorded even when no action matches.
    estado.teclaPressionada = tecla;
    const AcaoTecla acao = AcaoDaTecla(tecla, modificadores, SituacaoTeclasAtual());
    if (acao == AcaoTecla::Nenhuma)
        return false;
    const auto rotina = acoesTeclas.find(acao);
    // A matched action returns true even without a routine, so the key is consumed either way.
    if (rotina != acoesTeclas.end() && rotina->second)
        errors::guarded(rotina->second);
    return true;
}

void TF_ImpressaoEtiquetas::btnProdutoClick() {
    // Focus moves only when Edit2 can take it and does not already have it.
    if (podeFocar(Edit2) && !Edit2->hasFocus())
        Edit2->setFocus(Qt::ShortcutFocusReason);
}

// ---- button states -------------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::ProdutoIdentificadoPorCodigoBarras() {
    const IdentificacaoProduto id = identificacaoProduto();
    // The core changes Edit2's read-only state only when it returns a value.
    if (id.edit2SomenteLeitura)
        Edit2->setReadOnly(*id.edit2SomenteLeitura);
    return id.porCodigoBarras;
}

void TF_ImpressaoEtiquetas::AplicaEstadoBotoes(const EstadoBotoes& b) {
    // Optional fields left unset keep their control as it is. A confirmation turned off also
    // switches the LED off, while one turned on leaves the LED alone.
    if (b.limpaCampos) {
        Edit2->clear();
        AdrockSpinEdit1->clear();
        Label5->clear();
    }
    AdrockDateTimeEdit1->setEnabled(b.dataHabilitada);
    Edit2->setEnabled(b.produtoHabilitado);
    SpeedButton1->setEnabled(b.produtoHabilitado);
    pinta(Edit2, b.corProduto);
    if (b.produtoSomenteLeitura)
        Edit2->setReadOnly(*b.produtoSomenteLeitura);
    AdrockSpinEdit1->setEnabled(b.pecasHabilitadas);
    pinta(AdrockSpinEdit1, b.corPecas);
    if (b.confirmaHabilitado) {
        BitBtn3->setEnabled(*b.confirmaHabilitado);
        if (!*b.confirmaHabilitado)
            LedConfirma->setEnabled(false);
    }
    B_Lote->setEnabled(b.loteHabilitado);
    B_Estorno->setEnabled(b.estornoHabilitado);
    b_EstornaUltimaEtiqueta->setEnabled(b.estornaUltimaHabilitado);
    B_UltimaEtiqueta->setEnabled(b.ultimaEtiquetaHabilitada);
    if (b.producaoHabilitada)
        B_Producao->setEnabled(*b.producaoHabilitada);
    if (b.etiquetaHabilitada) {
        edtEtiqueta->setEnabled(*b.etiquetaHabilitada);
        pinta(edtEtiqueta, CorCampo::Janela);
    }
    estado.AbortaProcesso = b.AbortaProcesso;
}

void TF_ImpressaoEtiquetas::Habilita_Desabilita_Botoes(int situacao) {
    EntradaBotoes entrada;
    entrada.situacao = situacao;
    entrada.dataMarcada = Checkbox_Data->isChecked();
    entrada.informarQtdePecas = contexto_->linhaInt(QStringLiteral("INFORMAR_QTDE_PECAS"));
    entrada.produtoExigeLeituraEtiqueta = estado.vProdutoExigeLeituraEtiqueta;
    entrada.tipoPermissaoEstorno = contexto_->tipoPermissaoEstorno();
    if (situacao == 1)
        entrada.identificacao.porCodigoBarras = ProdutoIdentificadoPorCodigoBarras();
    entrada.replicar = estado.replicar != 0;
    entrada.origem = contexto_->v_origem;
    AplicaEstadoBotoes(station::Habilita_Desabilita_Botoes(entrada));
}

void TF_ImpressaoEtiquetas::AtualizaBotaoPreEtiqueta() {
    // isVisibleTo(this) is checked against the form, so it works before the form itself is shown.
    // Under pre-weighing the piece count cannot be typed.
    if (btnLerPreEtiqueta->isVisibleTo(this))
        btnLerPreEtiqueta->setEnabled(estado.pesagemAtiva);
    AdrockSpinEdit1->setReadOnly(estado.vUtilizaPrePesagem);
}

// ---- production date -----------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::AtualizaDataProducao() {
    EntradaDataProducao entrada;
    entrada.origem = contexto_->tipoProcesso();
    entrada.permiteAlterarData = contexto_->linhaInt(QStringLiteral("PERMITE_ALT_DT_IMPRES_SD_PRD"));
    entrada.Operacao = estado.Operacao;
    entrada.produto = DatasDoProduto();
    entrada.DataProducaoDataAbate = estado.DataProducaoDataAbate;
    entrada.fixar = cbDataFixa->isChecked();
    entrada.dataDigitada = AdrockDateTimeEdit1->date();

    // The date controls first: they do not depend on the parameters.
    if (!ControlesDataVisiveis(entrada.origem, entrada.permiteAlterarData)) {
        for (QCheckBox* c : {Checkbox_Data, cbDataFixa}) {
            c->setChecked(false);
            c->setEnabled(false);
            c->setVisible(false);
        }
        AdrockDateTimeEdit1->setEnabled(false);
        lblFixar->setVisible(false);
        entrada.fixar = false;
    } else {
        // cbDataFixa is enabled here only when Checkbox_Data is; otherwise its enabled state is
        // left alone.
        if (Checkbox_Data->isEnabled())
            cbDataFixa->setEnabled(true);
        for (QWidget* w : {static_cast<QWidget*>(Checkbox_Data), static_cast<QWidget*>(cbDataFixa),
                           static_cast<QWidget*>(lblFixar)})
            w->setVisible(true);
    }

    const QVariant empresa =
        contexto_->temLinha() ? QVariant(contexto_->empresa()) : contexto_->sessao.empresa;
    parametros->abre(empresa, estado);
    entrada.horaInicioDia = parametros->horaInicioDia();
    entrada.servidor = module::DataHoraServidor();

    const DataProducao data = station::AtualizaDataProducao(entrada);
    estado.DataDiaProducao = data.DataDiaProducao;
    {
        // The station sets the date: nobody is typing one, weighing stays as it is.
        const QSignalBlocker semDigitacao(AdrockDateTimeEdit1);
        AdrockDateTimeEdit1->setDate(data.data);
    }
    // The date is read back from the box rather than from data, so p_data holds what the box
    // accepted.
    estado.p_data = AdrockDateTimeEdit1->date();
}

void TF_ImpressaoEtiquetas::Checkbox_DataClick() {
    const bool marcado = Checkbox_Data->isChecked();
    // Fixing a date is only possible while the date is free to change.
    AdrockDateTimeEdit1->setEnabled(marcado);
    cbDataFixa->setEnabled(marcado);
}

void TF_ImpressaoEtiquetas::lblDataImpressaoClick() {
    // The label forwards a click to its check box only when the operator could click the box.
    if (Checkbox_Data->isEnabled() && Checkbox_Data->isVisible())
        Checkbox_Data->click();
}

void TF_ImpressaoEtiquetas::lblFixarClick() {
    if (cbDataFixa->isEnabled() && cbDataFixa->isVisible())
        cbDataFixa->click();
}

void TF_ImpressaoEtiquetas::AdrockDateTimeEdit1PropertiesChange() {
    // No weighing is taken while a date is being typed.
    estado.pesagemAtiva = false;
    LimpaBuffersBalanca();
}

bool TF_ImpressaoEtiquetas::AdrockDateTimeEdit1Exit(QDateEdit* caixa) {
    // Without a scale file, weighing resumes and the buffers are cleared on leaving, whether or
    // not the date is accepted.
    if (contexto_->arquivo_balanca.isEmpty()) {
        estado.pesagemAtiva = true;
        LimpaBuffersBalanca();
    }
    const QDateTime servidor = module::DataHoraServidor();
    if (DataPermitida(caixa->date(), servidor))
        return true;
    seam::message(QStringLiteral("Erro"), kDataMaiorQueAtual, seam::Icon::Error);
    const QSignalBlocker semEventos(caixa);
    // With signals blocked, resetting to the server's date does not call PropertiesChange again.
    // The focus goes back so the operator fixes the date.
    caixa->setDate(servidor.date());
    caixa->setFocus();
    return false;
}

// ---- weighing modes ------------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::CheckBox1Click() {
    // Stored as 1 or 0; Habilita_Desabilita_Botoes reads it back as a flag.
    estado.replicar = CheckBox1->isChecked() ? 1 : 0;
}

void TF_ImpressaoEtiquetas::CheckBox5Click() {
    // The tare is refreshed first so the standard weight is computed on the current tare.
    Atualiza_Tara();
    const bool semArquivo = contexto_->arquivo_balanca.isEmpty();
    if (CheckBox5->isChecked()) {
        // Standard weight on: the scale switch and automatic printing are turned off and locked,
        // confirmation waits for a typed weight, and the focus goes to the weight box.
        ndtPesoPadrao->setVisible(true);
        BitBtn3->setEnabled(false);
        b_Liga->setChecked(false);
        b_Liga->setEnabled(false);
        LedConfirma->setEnabled(false);
        CheckBox2->setChecked(false);
        CheckBox2->setEnabled(false);
        AtualizaPesoPadrao();
        if (semArquivo)
            estado.pesagemAtiva = false;
        focaSePuder(ndtPesoPadrao);
        return;
    }
    // Standard weight off: the weights reset to "0.000", the scale switch is back on, confirmation
    // stays off until a new reading, and automatic printing follows the Prix rule.
    lblPesoBruto->setVisible(true);
    ndtPesoPadrao->setVisible(false);
    ndtPesoPadrao->clear();
    for (QLabel* peso : {lblPesoBruto, lblPesoLiq})
        peso->setText(QStringLiteral("0.000"));
    b_Liga->setChecked(true);
    b_Liga->setEnabled(true);
    const bool prix = parametroPeriferico.protocoloBalancaPrix != 0;
    CheckBox2->setEnabled(!prix);
    BitBtn3->setEnabled(false);
    LedConfirma->setEnabled(false);
    if (semArquivo) {
        estado.pesagemAtiva = true;
        LimpaBuffersBalanca();
    }
    if (prix)
        CheckBox2->setChecked(false);
    else
        AplicaPesagemAutomaticaPadrao();
}

void TF_ImpressaoEtiquetas::AplicaPesagemAutomaticaPadrao() {
    const QString origem = contexto_->v_origem;
    // This is the same mapping as ConfiguraModoPesagem's but on v_origem, with "I" always reading
    // the offal column. Any other origin leaves CheckBox2 unchanged.
    const char* coluna = origem == u"D" || origem == u"E"   ? "IMPRESSAO_AUTOMATICA_PRODUCAO"
                         : origem == u"M" || origem == u"I" ? "IMPRESSAO_AUTOMATICA_MIUDOS"
                         : origem == u"T"                   ? "IMPRESSAO_AUTOMATICA_TENDAL"
                                                            : nullptr;
    if (coluna)
        CheckBox2->setChecked(parametros->inteiro(QLatin1String(coluna)) == 1);
}

// ---- slaughter-lot panel -------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::DestinoUsaLoteAbateTesteira(double idOrdemVenda) {
    // The id is truncated to a whole number.
    return LotesAbate::DestinoUsaLoteAbateTesteira(qint64(idOrdemVenda));
}

void TF_ImpressaoEtiquetas::ConfiguraPainelLoteAbate() {
    const std::optional<ProdutoLoteAbate> produto = ProdutoComLoteAbate();
    const bool porDestino = contexto_->linhaInt(QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO")) == 1;
    // The lot panel takes over the piece count, so the box is locked and grayed. Otherwise
    // PecasDigitadas decides whether the operator types the count.
    if (LotesAbate::ProdutoExigeLoteAbate(produto, porDestino)) {
        pnlLoteAbate->setVisible(true);
        pnlResumoLote->setVisible(true);
        // The piece count comes from the lots.
        AdrockSpinEdit1->setReadOnly(true);
        pinta(AdrockSpinEdit1, CorCampo::FaceBotao, true);
        // The layout makes room for the panel; the form moves up so that all of it stays on screen.
        move(x(), 0);
        return;
    }
    pnlLoteAbate->setVisible(false);
    pnlResumoLote->setVisible(false);
    const bool digitadas = PecasDigitadas(contexto_->linhaInt(QStringLiteral("INFORMAR_QTDE_PECAS")),
                                          estado.vProdutoExigeLeituraEtiqueta);
    AdrockSpinEdit1->setReadOnly(!digitadas);
    pinta(AdrockSpinEdit1, digitadas ? CorCampo::Janela : CorCampo::FaceBotao, !digitadas);
}

void TF_ImpressaoEtiquetas::CarregaLotesAbateOrdem(double idOrdem) {
    // Nothing loads while the panel is hidden within the form. Both lot boxes become editable
    // before the order's lots are loaded.
    if (!pnlLoteAbate->isVisibleTo(this))
        return;
    for (QLineEdit* caixa : {cxNumeroLote, cxPecasLote})
        caixa->setReadOnly(false);
    lotesAbate->CarregaLotesAbateOrdem(idOrdem);
    MostraLotesAbate();
}

void TF_ImpressaoEtiquetas::CarregaUltimoLoteInformado() {
    // The product entered (a portioned label's product, not the label's text).
    lotesAbate->CarregaUltimoLoteInformado(estado.codigo_produto_new,
                                           estado.vIdTabelaPcP() > 0 ? estado.vIdTabelaPcP() : 0);
    SomaPecasLoteAbate();
    MostraLotesAbate();
}

void TF_ImpressaoEtiquetas::LoteAbateSetaAcima() {
    // The grid is marked as being edited before the move. The sum and display are refreshed before
    // any refusal is shown, so the refusal appears over the current grid.
    EditandoLotesAbate();
    const auto recusa = lotesAbate->acima();
    SomaPecasLoteAbate();
    MostraLotesAbate();
    if (recusa)
        RecusaLoteAbateGrade(*recusa);
}

void TF_ImpressaoEtiquetas::LoteAbateSetaAbaixo() {
    EditandoLotesAbate();
    const LotesAbate::Abaixo abaixo = lotesAbate->abaixo();
    SomaPecasLoteAbate();
    MostraLotesAbate();
    if (abaixo.recusa)
        RecusaLoteAbateGrade(*abaixo.recusa);
    else if (abaixo.novaLinha)
        focaSePuder(cxNumeroLote);
}

}  // namespace norix::station
