// The station comes to life: its set-up on show, and how it follows the operator's choice of
// line and process. The logic lives in the core (context, state, parameters, scales, orders);
// these handlers read the controls, call it and show the result.
#include "U_ImpressaoEtiquetas.h"

#include "U_ControleParadaProducao.h"
#include "U_ImpressaoEtiquetaQuantidade.h"
#include "U_RotinasBanco.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>

namespace norix::station {

namespace {

// Warning shown by CarregaBalancas when the terminal has no scales; set-up still goes on, but with
// the production button disabled.
const QString kSemBalancas =
    QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
// Error shown by VerificaPesoPadraoECodigoFabrica when the line's CODIGO_FABRICA is blank and the
// company prints on the label; the caller then stops its set-up.
const QString kSemCodigoFabrica =
    QStringLiteral("É necessário preencher o Código de Fábrica no Cadastro de Linhas de Produção!");

// Gives every widget in the list the same enabled state; an empty list does nothing, and each
// entry must be non-null because it is dereferenced.
void habilita(std::initializer_list<QWidget*> controles, bool ligado) {
    for (QWidget* c : controles)
        c->setEnabled(ligado);
}

// The progress of a product in the grid: a bar of its percentage produced, light green turning
// to red as it fills, with "produced / to produce KG" written over it (`txtPercentual`).
class BarraPercentual : public QStyledItemDelegate {
public:
    // Holds a reference to the grid's query, not a copy, so that query must outlive the delegate;
    // the other two columns of the row are read through it.
    BarraPercentual(const db::Query& grade, QObject* dono) : QStyledItemDelegate(dono), grade_(grade) {}

    // Paints in two layers: the view's normal cell background, then the bar with its outline and
    // the weight text on top.
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override {
        QStyleOptionViewItem fundo(opcao);
        initStyleOption(&fundo, indice);
        // The cell text is cleared so the style paints only the background and the percentage
        // number is not drawn under the bar's own text.
        fundo.text.clear();
        const QWidget* grade = opcao.widget;
        (grade ? grade->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &fundo, pintor, grade);

        // The cell holds a percentage, so it is divided by 100 and clamped: 45 gives 0.45, 130
        // gives a full bar, and -5 gives an empty one.
        const double fracao = qBound(0.0, indice.data(Qt::EditRole).toDouble() / 100.0, 1.0);
        // The bar is inset 2 px left and right and 3 px top and bottom, so neighbouring cells keep
        // a gap.
        const QRect barra = opcao.rect.adjusted(2, 3, -2, -3);
        // The gradient spans the whole bar, not just the filled part, so a short bar shows only
        // its green end and a full one reaches red.
        QLinearGradient cores(barra.topLeft(), barra.topRight());
        cores.setColorAt(0, QColor(0x90, 0xEE, 0x90));
        cores.setColorAt(1, QColor(Qt::red));
        // Saving and restoring the painter keeps the pen set here from leaking into the cells
        // painted after this one.
        pintor->save();
        // The filled width is rounded from the fraction: a 200 px bar at 0.45 fills 90 px.
        pintor->fillRect(QRect(barra.topLeft(), QSize(qRound(barra.width() * fracao), barra.height())),
                         cores);
        pintor->setPen(opcao.palette.color(QPalette::Text));
        // The outline is shrunk by one pixel on the right and bottom so it is drawn inside the
        // bar's rectangle.
        pintor->drawRect(barra.adjusted(0, 0, -1, -1));
        pintor->drawText(barra, Qt::AlignCenter, texto(indice));
        pintor->restore();
    }

private:
    // Finds the two weight columns by name in the same row of the grid's query and passes
    // produced, then to produce, to DescricaoPercentual.
    QString texto(const QModelIndex& indice) const {
        auto coluna = [&](const QString& nome) {
            return indice.sibling(indice.row(), grade_.fieldIndex(nome)).data(Qt::EditRole).toDouble();
        };
        return DescricaoPercentual(coluna(QStringLiteral("PESO_PRODUZIDO")),
                                   coluna(QStringLiteral("PESO_PRODUZIR")));
    }

    const db::Query& grade_;
};

}  // namespace

// Builds the core objects and connects every control to its handler; FormShow and the handlers
// below use parametros, balancas, ordens and produtosProcessos, so this has to run before them.
void TF_ImpressaoEtiquetas::LigaEventos() {
    parametros = std::make_unique<ParametrosEstacao>(this);
    balancas = std::make_unique<ListaBalancas>(this);
    // Parameters and scales are created first because the order list is given the parameters at
    // construction.
    ordens = std::make_unique<OrdensProducao>(*contexto_, estado, *parametros, this);
    // The order list reads the product box only when it needs it, so it always sees the text typed
    // at that moment.
    ordens->textoCaixaProduto = [this] { return Edit2->text(); };
    // Order-list notices go to the station message with the given font size and the third flag
    // set.
    ordens->avisa = [this](const QString& texto, int tamanhoFonte) {
        MensagemEstacao(texto, tamanhoFonte, true);
    };
    // The selectors list the login's datasets; choosing moves them, as a data-bound list does.
    dsLinha = new db::QueryModel(&contexto_->Q_Linha, this);
    DBLookupComboBox2->setModel(dsLinha);
    dsProcesso = new db::QueryModel(&contexto_->Q_Processo, this);
    cmbProcessoDetalhe->setModel(dsProcesso);
    dsBalanca = new db::QueryModel(balancas->qryBalanca, this);
    cmbBalanca->setModel(dsBalanca);
    dsPrioridadeOP = new db::QueryModel(ordens->Q_OrdemProducao, this);
    // Bound to both signals, so the pallet-label button is refreshed when the order list is
    // reopened as well as when its current row moves.
    for (auto sinal : {&db::Query::afterOpen, &db::Query::afterScroll})
        ligaEvento("Q_OrdemProducaoAfterScroll", ordens->Q_OrdemProducao, sinal,
                   [this] { Q_OrdemProducaoAfterScroll(); });
    cmbPrioridadeOP->setModel(dsPrioridadeOP);
    dsResumo = new db::QueryModel(ordens->Q_Resumo, this);
    // PESO is shown with three decimals and thousands grouping.
    dsResumo->setDisplayFormat(QStringLiteral("PESO"), QStringLiteral("###,###,###,##0.000"));
    // Read again with every box (the new label on top): only the rows that changed are repainted.
    dsResumo->setUpdatesInPlace(true);
    DBCtrlGrid1->setModel(dsResumo);

    produtosProcessos = std::make_unique<ProdutosProcessos>(this);
    dsSaldoProducao = new db::QueryModel(produtosProcessos->Q_SaldoProducao, this);
    ctrlProdutos->setModel(dsSaldoProducao);
    dsSaldoProducao->setDisplayLabel(QStringLiteral("DESCRICAO"), QStringLiteral("Produto"));
    dsSaldoProducao->setDisplayLabel(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Cód."));
    dsSaldoProducao->setDisplayLabel(QStringLiteral("CAIXAS"), QStringLiteral("CX"));
    dsSaldoProducao->setDisplayLabel(QStringLiteral("PERCENTUAL_PRODUZIDO"), QStringLiteral("%"));
    // The delegate is created once here; it is attached to its column in
    // atualizarGridProdutosProcessos, because that column's index is known only after the grid's
    // query has opened.
    barraPercentual_ = new BarraPercentual(*produtosProcessos->Q_SaldoProducao, this);
    ligaEvento("ctrlProdutosClick", ctrlProdutos, &QTableView::clicked,
               [this](const QModelIndex& indice) { errors::guarded([&] { ctrlProdutosClick(indice); }); });
    ligaEvento("cmbItensCloseUp", cmbItens, &QComboBox::activated,
               errors::guard(this, &TF_ImpressaoEtiquetas::cmbItensCloseUp));
    ligaEvento("cmbClassificarCloseUp", cmbClassificar, &QComboBox::activated,
               errors::guard(this, &TF_ImpressaoEtiquetas::cmbClassificarCloseUp));
    // Gives the balance view its inputs on demand: the operation plus the current order's
    // ID_TABELA_PCP and SEQUENCIAL_PRODUTO, or null values when no order is selected, so nothing
    // is read from an empty list.
    saldoProducao->fonte = [this] {
        const db::Query& lista = *ordens->Q_OrdemProducao;
        const bool temOrdem = ordens->ordemSelecionada() != 0;
        return FonteSaldo{estado.Operacao,
                          temOrdem ? lista.fieldByName(QStringLiteral("ID_TABELA_PCP")) : QVariant(),
                          temOrdem ? lista.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")) : QVariant()};
    };
    ligaEvento("B_SaldoProducaoClick", B_SaldoProducao, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_SaldoProducaoClick));
    // The context's line is moved to the chosen row first, so DBLookupComboBox2CloseUp and
    // everything it calls read the new line.
    ligaEvento("DBLookupComboBox2CloseUp", DBLookupComboBox2, &QComboBox::activated, [this](int linha) {
        errors::guarded([&] {
            contexto_->selecionaLinha(linha);
            DBLookupComboBox2CloseUp();
        });
    });
    // Focus on the line selector clears the product box.
    ligaFoco(DBLookupComboBox2, "DBLookupComboBox2Enter", [this] { DBLookupComboBox2Enter(); }, nullptr, {});
    ligaEvento("cmbProcessoDetalheCloseUp", cmbProcessoDetalhe, &QComboBox::activated, [this](int linha) {
        errors::guarded([&] {
            contexto_->selecionaProcesso(linha);
            cmbProcessoDetalheCloseUp();
        });
    });
    ligaFoco(cmbProcessoDetalhe, "cmbProcessoDetalheEnter", [this] { cmbProcessoDetalheEnter(); }, nullptr,
             {});
    // Choosing a scale only moves its dataset row; no other handler runs.
    connect(cmbBalanca, &QComboBox::activated, this, [this](int linha) { dsBalanca->setCurrentRow(linha); });
    // Choosing in the order selector is its click, then its list closing.
    ligaEvento("cmbPrioridadeOPClick", cmbPrioridadeOP, &QComboBox::activated,
               [this](int linha) { errors::guarded([&] { cmbPrioridadeOPClick(linha); }); });
    // Both handlers hang on the same activated signal, and the click is registered first, because
    // the close-up's grid refresh uses the order the click has just chosen.
    ligaEvento("cmbPrioridadeOPCloseUp", cmbPrioridadeOP, &QComboBox::activated,
               [this] { errors::guarded([&] { cmbPrioridadeOPCloseUp(); }); });
    ligaFoco(cmbPrioridadeOP, "cmbPrioridadeOPEnter", [this] { cmbPrioridadeOPEnter(); }, nullptr, {});
    ligaEvento("b_palletClick", b_pallet, &QPushButton::clicked,
               [this] { errors::guarded([&] { b_palletClick(); }); });
    ligaEvento("b_reabrirpalletClick", b_reabrirpallet, &QPushButton::clicked,
               [this] { errors::guarded([&] { b_reabrirpalletClick(); }); });
    ligaEvento("btnEtqPalletClick", btnEtqPallet, &QPushButton::clicked,
               [this] { errors::guarded([&] { btnEtqPalletClick(); }); });
    // The GRF loader is created before its button is connected.
    grf = std::make_unique<CarregaGRF>(this);
    ligaEvento("btnCarregarGRFClick", btnCarregarGRF, &QPushButton::clicked,
               [this] { errors::guarded([&] { btnCarregarGRFClick(); }); });
    ligaEvento("btnLerPreEtiquetaClick", btnLerPreEtiqueta, &QPushButton::clicked,
               [this] { errors::guarded([&] { btnLerPreEtiquetaClick(); }); });
    // The remaining groups of controls are connected by their own helpers.
    LigaEtiquetaOrdem();
    LigaTeclas();
    LigaParadas();
    LigaProduto();
    LigaTrocaLote();
}

// ---- the line's look ---------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::ConfiguraPaineisLinha() {
    // Lines with steps show the process panel and the product grid and hide the balance button;
    // lines without steps do the opposite.
    const bool comEtapas = contexto_->possuiEtapas();
    pnlProcesso->setVisible(comEtapas);
    pnlProdutosProcessos->setVisible(comEtapas);
    B_SaldoProducao->setVisible(!comEtapas);
    if (layout())
        layout()->activate();  // the minimum width follows the panels shown before the resize
    if (comEtapas) {
        // A negative field index falls back to column 0, so the selector still shows text if
        // DESCRICAO_PROCESSO is missing.
        cmbProcessoDetalhe->setModelColumn(
            qMax(0, contexto_->Q_Processo.fieldIndex(QStringLiteral("DESCRICAO_PROCESSO"))));
        // An empty process list leaves nothing selected; otherwise the selector points at the
        // context's current process row.
        cmbProcessoDetalhe->setCurrentIndex(contexto_->Q_Processo.isEmpty() ? -1
                                                                            : contexto_->Q_Processo.recNo());
        resize(larguraComEtapas, height());
    } else {
        // Without steps, the window narrows by the grid's width: with a base of 1200 and a 300 px
        // grid, it becomes 900.
        resize(larguraBaseSemEtapas - pnlProdutosProcessos->width(), height());
    }
    // The label panel is shown only when the line's LOCALIZA_OP_SAID_PROD_CODBARRA equals 1.
    pnlEtiqueta->setVisible(contexto_->linhaInt(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")) == 1);
    // The header shrinks by each hidden panel: with a header of 200, a hidden 40 px label panel
    // and a hidden 50 px process panel, it becomes 110.
    int altura = alturaCabecalho;
    if (pnlEtiqueta->isHidden())
        altura -= pnlEtiqueta->height();
    if (pnlProcesso->isHidden())
        altura -= pnlProcesso->height();
    Panel3->setFixedHeight(altura);
}

// A single permission type from the context decides both the reversal button and the
// reverse-last-label button.
void TF_ImpressaoEtiquetas::AplicaDireitosEstorno() {
    const QString direito = contexto_->tipoPermissaoEstorno();
    B_Estorno->setEnabled(PodeEstornar(direito));
    b_EstornaUltimaEtiqueta->setEnabled(PodeEstornarUltima(direito));
}

// An unknown origin leaves the caption, the state and the buttons untouched; FormShow passes true
// for the production caption, while a line change passes false, which renames the button only for
// origin "E".
void TF_ImpressaoEtiquetas::AplicaOrigem(bool legendaProducao) {
    const OrigemLinha origem = OrigemDoTipo(contexto_->v_origem);
    if (!origem.valido)
        return;
    Label15->setText(origem.rotulo);
    estado.Origem = origem.origem;
    if (legendaProducao)
        B_Producao->setText(QStringLiteral("<F1> Pr&odução"));
    else if (contexto_->v_origem == u"E")
        B_Producao->setText(QStringLiteral("F1-Embutidos"));
    // A valid origin always re-enables second copy and last label, and then reapplies the reversal
    // rights.
    habilita({B_SegundaVia, B_UltimaEtiqueta}, true);
    AplicaDireitosEstorno();
}

// ---- set-up ----------------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::CarregaBalancas() {
    // Opens the scale list for this terminal and company; it returns true on every path shown, so
    // an empty list only warns and disables production.
    const QVariant empresa = contexto_->empresa();
    balancas->abre(estado.nomeTerminal, empresa, contexto_->donoConexoes);
    if (balancas->vazia()) {
        seam::message(QStringLiteral("Atenção"), kSemBalancas, seam::Icon::Warning);
        B_Producao->setEnabled(false);
    } else {
        B_Producao->setEnabled(true);
    }
    cmbBalanca->setModelColumn(
        qMax(0, balancas->qryBalanca->fieldIndex(QStringLiteral("DESCRICAO_BALANCA"))));
    // The first scale is preselected, or none when the list is empty.
    cmbBalanca->setCurrentIndex(balancas->vazia() ? -1 : 0);
    ConfiguraComboBalanca();

    // Overwrites the peripheral set-up copied from the context in FormShow with the one for this
    // company, terminal and current scale.
    parametroPeriferico =
        CarregaParametrizacaoPeriferico(empresa.toInt(), estado.nomeTerminal, balancas->itemAtual().toInt());
    // A terminal without a serial port hides the scale switch and is marked unparametrized;
    // otherwise the serial reader is set up and the switch appears only when the context has a
    // scale file.
    if (parametroPeriferico.TerminalSemPortaSerial) {
        b_Liga->setVisible(false);
        estado.parametrizado = false;
    } else {
        ConfiguraLeitorSerial();
        b_Liga->setVisible(!contexto_->arquivo_balanca.isEmpty());
        estado.parametrizado = true;
    }
    return true;
}

// A connected scale port starts the station without stale frames.
void TF_ImpressaoEtiquetas::LimpaPortaBalanca() {
    // Only a connection that is a ComPort is cleared, with both flags set; other kinds of
    // connection are left alone.
    if (auto* porta = qobject_cast<serial::ComPort*>(balancas->objetoConexao(balancas->conexaoAtual())))
        porta->clearBuffers(true, true);
}

// The scale selector is hidden on a terminal without a serial port; when shown, it is disabled
// only when there is exactly one scale, since then there is nothing to choose.
void TF_ImpressaoEtiquetas::ConfiguraComboBalanca() {
    const bool semPorta = parametroPeriferico.TerminalSemPortaSerial != 0;
    cmbBalanca->setVisible(!semPorta);
    lblBalanca->setVisible(!semPorta);
    if (!semPorta)
        cmbBalanca->setEnabled(balancas->quantidade() != 1);
}

// The standard-weight option starts disabled and its field hidden; the checkbox's visibility
// changes only when the user's setting is known.
bool TF_ImpressaoEtiquetas::VerificaPesoPadraoECodigoFabrica() {
    CheckBox5->setEnabled(false);
    ndtPesoPadrao->setVisible(false);
    if (const auto usaPesoPadrao = parametros->UsuarioUsaPesoPadrao(module::UsuarioAtual()))
        CheckBox5->setVisible(*usaPesoPadrao);

    estado.vEmpresaEtiqueta = contexto_->linha(QStringLiteral("CODIGO_FABRICA")).toString();
    const bool imprimeEmpresa = parametros->ImprimeEmpresaNaEtiqueta(contexto_->empresa());
    // A factory code that is blank or all spaces fails only when the company prints on the label;
    // the false return stops the caller's set-up.
    if (estado.vEmpresaEtiqueta.trimmed().isEmpty() && imprimeEmpresa) {
        seam::message(QStringLiteral("Erro"), kSemCodigoFabrica, seam::Icon::Error);
        return false;
    }
    return true;
}

// Set-up runs in order: reset state, connection watch, panels, cleared controls, configuration,
// line selector and scale port, then parameters, scales and origin; each failed check returns at
// once and skips every later step.
void TF_ImpressaoEtiquetas::FormShow() {
    estado.reiniciaSetup();
    estado.nomeTerminal = contexto_->sessao.nomeTerminal;
    LigaVigiaConexao();
    parametroPeriferico = contexto_->parametroPeriferico;
    ConfiguraPaineisLinha();
    gbRastreabilidadePc->setVisible(false);
    Label22->clear();
    Edit2->clear();
    AdrockDateTimeEdit1->setDate(module::DataHoraServidor().date());
    Label5->clear();
    Label14->setText(module::UsuarioAtual());
    habilita({Edit2, SpeedButton1, AdrockSpinEdit1, Checkbox_Data, cbDataFixa}, false);

    const QVariant rendimento = module::LeConfig(QStringLiteral("utiliza_rendimento"));
    // A missing utiliza_rendimento setting counts as 0.
    estado.utiliza_rendimento = rendimento.isNull() ? QVariant(0) : rendimento;
    // Printing the slaughter date is allowed only when the setting is exactly 1.
    estado.v_permite_data_abate_impres_etq =
        module::LeConfig(QStringLiteral("permite_data_abate_impres_etq")).toInt() == 1;

    DBLookupComboBox2->setModelColumn(qMax(0, contexto_->Q_Linha.fieldIndex(QStringLiteral("DESCRICAO"))));
    // The line selector shows the context's current line, or nothing when there is none.
    DBLookupComboBox2->setCurrentIndex(contexto_->temLinha() ? contexto_->Q_Linha.recNo() : -1);
    LimpaPortaBalanca();

    if (!parametros->abre(contexto_->empresa(), estado))
        return;
    if (!CarregaBalancas())
        return;
    // With replicar at 0 and an origin other than "D" or "E", both confirmation controls are
    // disabled.
    if (estado.replicar == 0 && contexto_->v_origem != u"D" && contexto_->v_origem != u"E") {
        BitBtn3->setEnabled(false);
        LedConfirma->setEnabled(false);
    }
    AplicaOrigem(true);
    // The movement type is taken from the PRODUCAO parameter only when the parameters have a row
    // and the origin is valid.
    if (parametros->temLinha() && OrigemDoTipo(contexto_->v_origem).valido)
        estado.tipo_movimento = parametros->valor(QStringLiteral("PRODUCAO")).toDouble();
    if (!VerificaPesoPadraoECodigoFabrica())
        return;
    AplicaDireitosEstorno();

    // The order list is reopened for the remembered product before its selector column is set.
    ordens->ReabreOrdens(estado.codigo_produto_new);
    cmbPrioridadeOP->setModelColumn(
        qMax(0, ordens->Q_OrdemProducao->fieldIndex(QStringLiteral("DESCRICAO"))));
    IniciaLotesEParadas();

    if (!pnlProcesso->isHidden()) {
        // The items filter starts at index 1 when the terminal has its own products, and at 0
        // otherwise.
        cmbItens->setCurrentIndex(produtosProcessos->TerminalTemProdutos(estado.nomeTerminal) ? 1 : 0);
        atualizarGridProdutosProcessos();
    }
    lblConfirmaPesagem->setWordWrap(true);
    lblConfirmaPesagem->setAlignment(Qt::AlignCenter);
    lblConfirmaPesagem->setText(QStringLiteral("Pesagem\nRealizada"));
    // Whatever the set-up read stays out of a transaction that would hold the plant's tables.
    if (ordens->Q_OrdemProducao->active() && ordens->Q_OrdemProducao->database().inTransaction())
        ordens->Q_OrdemProducao->database().commit();
    // The production summary follows the selected order, which is 0 when there is none.
    BuscaResumoProducao(ordens->ordemSelecionada());
    // The applied line's text is remembered so a later close-up can tell whether the line really
    // changed.
    estado.UltimaLinhaSelecionada = DBLookupComboBox2->currentText();
    ConfiguraTarasInicio();
    VerificaCaixasPendentes();
}

// Stops weighing before the serial reader is closed.
void TF_ImpressaoEtiquetas::FormClose() {
    estado.pesagemAtiva = false;
    FechaLeitorSerial();
}

// One row is fitted per 50 px, less one: a 400 px grid gets 7 rows, each a seventh of the
// viewport; grids under 100 px keep their row height.
void TF_ImpressaoEtiquetas::FormResize() {
    const int linhas = ctrlProdutos->height() / 50 - 1;
    if (linhas > 0)
        ctrlProdutos->verticalHeader()->setDefaultSectionSize(ctrlProdutos->viewport()->height() / linhas);
}

// ---- line and process changes -----------------------------------------------------------------

void TF_ImpressaoEtiquetas::DBLookupComboBox2Enter() {
    // Entering the line selector clears the product box, so a product is never carried over to
    // another line.
    Edit2->clear();
}

void TF_ImpressaoEtiquetas::cmbProcessoDetalheEnter() {
    Edit2->clear();
}

// The origin is recomputed from the chosen process type.
void TF_ImpressaoEtiquetas::AtualizaLinhaAplicada() {
    estado.UltimaLinhaSelecionada = DBLookupComboBox2->currentText();
    contexto_->v_origem = contexto_->tipoProcesso();
}

// Automatic weighing goes back to its default unless the scale uses the Prix protocol.
void TF_ImpressaoEtiquetas::ReiniciaModoProducao() {
    if (!parametroPeriferico.protocoloBalancaPrix)
        AplicaPesagemAutomaticaPadrao();
    estado.reiniciaModoProducao();
    Label22->clear();
    Edit2->clear();
    Label5->clear();
    B_SaldoProducao->setEnabled(false);
    AdrockDateTimeEdit1->setDate(module::DataHoraServidor().date());
    Label14->setText(module::UsuarioAtual());
    habilita({Edit2, SpeedButton1, AdrockSpinEdit1}, false);
    // When the line does not ask for a piece count, the quantity is set to 1.
    if (contexto_->linhaInt(QStringLiteral("INFORMAR_QTDE_PECAS")) == 0)
        AdrockSpinEdit1->setValue(1);
}

// Runs after the context has moved to the chosen line: it reloads parameters, resets production
// mode, and reloads scales only when the company changed.
void TF_ImpressaoEtiquetas::DBLookupComboBox2CloseUp() {
    AtualizaLinhaParada();
    ConfiguraPaineisLinha();
    if (!parametros->abre(contexto_->empresa(), estado))
        return;
    // Order candidates are cleared only when the line's text differs from the last applied one, so
    // reselecting the same line keeps them.
    if (DBLookupComboBox2->currentText() != estado.UltimaLinhaSelecionada) {
        ordens->LimpaCandidatos();
        cmbPrioridadeOP->setEnabled(false);
    }
    // The line is marked as applied only after the comparison above, which needs the old text.
    AtualizaLinhaAplicada();
    ReiniciaModoProducao();
    const QString origem = contexto_->v_origem;
    if (estado.replicar == 0 && origem != u"D" && origem != u"E") {
        BitBtn3->setEnabled(false);
        LedConfirma->setEnabled(false);
    }
    // An active standard-weight mode is fully switched off: scale off, confirmation disabled,
    // weight zeroed through its exit handler, weight labels reset and the box unchecked.
    if (CheckBox5->isChecked()) {
        b_Liga->setChecked(false);
        LedConfirma->setEnabled(false);
        BitBtn3->setEnabled(false);
        ndtPesoPadrao->setValue(0);
        ndtPesoPadraoExit();
        for (QLabel* peso : {lblPesoBruto, lblTara, lblPesoLiq})
            peso->setText(QStringLiteral("0.000"));
        CheckBox5->setChecked(false);
    }
    AplicaOrigem(false);
    if (parametros->temLinha())
        estado.tipo_movimento = parametros->valor(QStringLiteral("PRODUCAO")).toDouble();
    estado.pesagemAtiva = false;

    // Scales are closed and reloaded only when the new line belongs to another company; otherwise
    // production is just re-enabled.
    if (balancas->empresa() != QVariant(contexto_->empresa())) {
        balancas->fechaConexoes();
        FechaLeitorSerial();
        if (!CarregaBalancas())
            return;
    } else {
        B_Producao->setEnabled(true);
    }
    if (!VerificaPesoPadraoECodigoFabrica())
        return;
    AplicaDireitosEstorno();
    ConfiguraPainelLoteAbate();
    habilita({edtEtiqueta}, false);
    if (contexto_->possuiEtapas())
        atualizarGridProdutosProcessos();
    // Each line change hides the GRF button and recomputes the pre-label button.
    btnCarregarGRF->setVisible(false);
    AtualizaBotaoPreEtiqueta();
}

// A process change always clears the order candidates, unlike a line change, which clears them
// only when the line differs.
void TF_ImpressaoEtiquetas::cmbProcessoDetalheCloseUp() {
    ordens->LimpaCandidatos();
    cmbPrioridadeOP->setEnabled(false);
    AtualizaLinhaAplicada();
    ReiniciaModoProducao();
    B_Producao->setEnabled(true);
    habilita({edtEtiqueta}, false);
    if (contexto_->possuiEtapas())
        atualizarGridProdutosProcessos();
}

// ---- production orders ------------------------------------------------------------------------

void TF_ImpressaoEtiquetas::LocalizaOrdemProducao(const QString& codigoProduto) {
    // A reprint result leaves the screen untouched.
    const ResultadoLocalizacao resultado = ordens->LocalizaOrdemProducao(codigoProduto);
    if (resultado.reimpressao)
        return;
    // No order to produce under: the station goes idle.
    if (resultado.ordemInativa || resultado.semOrdem)
        Habilita_Desabilita_Botoes(0);
    // An inactive order also disables second copy and both reversal buttons.
    if (resultado.ordemInativa)
        habilita({B_SegundaVia, B_Estorno, b_EstornaUltimaEtiqueta}, false);
    if (resultado.dataAbate)
        cxDataAbateRep->setDate(resultado.dataAbate->date());
    // The slaughter-date panel changes only when the result says to show or hide it.
    if (resultado.painelDataAbate != ResultadoLocalizacao::PainelDataAbate::Mantem)
        pnlDataAbateRep->setVisible(resultado.painelDataAbate ==
                                    ResultadoLocalizacao::PainelDataAbate::Mostra);
    cmbPrioridadeOP->setModelColumn(
        qMax(0, ordens->Q_OrdemProducao->fieldIndex(QStringLiteral("DESCRICAO"))));
    // The order selector points at the current order row, or at nothing when no order is selected.
    cmbPrioridadeOP->setCurrentIndex(ordens->ordemSelecionada() ? ordens->Q_OrdemProducao->recNo() : -1);
    cmbPrioridadeOP->setEnabled(resultado.seletorHabilitado);
    // Pallet printing is turned off when there is no usable order; otherwise
    // Q_OrdemProducaoAfterOpen sets it up from the order.
    if (resultado.ordemInativa || resultado.semOrdem || ordens->ordemSelecionada() == 0)
        habilitarPallet(0);
    else
        Q_OrdemProducaoAfterOpen();
    VerificaOrdemMultiplasEtiquetas();
}

// A series of labels is printed for the order it was weighed under: another order in force closes
// the quantity dialog ("&Cancela", then "&Sair"), and nothing more of the series is printed.
void TF_ImpressaoEtiquetas::VerificaOrdemMultiplasEtiquetas() {
    // An id of zero or below is passed on as 0, meaning no order.
    const qint64 ordem = estado.vIdTabelaPcP() > 0 ? qint64(estado.vIdTabelaPcP()) : 0;
    if (F_ImpressaoEtiquetaQuantidade->quantidade.OrdemMudou(ordem))
        F_ImpressaoEtiquetaQuantidade->CancelaESai();
}

void TF_ImpressaoEtiquetas::BuscaResumoProducao(qint64 idTabelaPcp) {
    ordens->BuscaResumoProducao(idTabelaPcp);
    // The box grid shows the NUMERO_CAIXA column, or column 0 if that field is missing.
    DBCtrlGrid1->setModelColumn(qMax(0, ordens->Q_Resumo->fieldIndex(QStringLiteral("NUMERO_CAIXA"))));
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPEnter() {
    // Remembers, as text, the order in force before the selector is used.
    estado.id_tabela_pcp_old = QString::number(ordens->ordemSelecionada());
}

// The balance of the product in its order; until the product entry loads the product's details,
// the product is the one of the order chosen for it.
void TF_ImpressaoEtiquetas::B_SaldoProducaoClick() {
    // Does nothing without a typed product or a selected order, or when the balance view is
    // already open; otherwise it runs the view's timer handler once at once, so figures appear
    // without waiting.
    if (Edit2->text().isEmpty() || ordens->ordemSelecionada() == 0 || saldoProducao->isVisible())
        return;
    saldoProducao->show();
    saldoProducao->TimerSaldoTimer();
}

void TF_ImpressaoEtiquetas::atualizarGridProdutosProcessos() {
    // Repainting is suspended while the grid's query is refreshed and its columns are set up.
    ctrlProdutos->setUpdatesEnabled(false);
    // A selector with nothing chosen (index -1) counts as index 0.
    produtosProcessos->atualiza(
        estado.nomeTerminal, TOrdemProdutosProcesso(qMax(0, cmbClassificar->currentIndex())),
        qMax(0, cmbItens->currentIndex()), contexto_->idProcesso(), ordens->ordemSelecionada());
    const db::Query& grade = *produtosProcessos->Q_SaldoProducao;
    if (grade.active()) {
        // Only four columns stay visible; names are compared in upper case, so the query's letter
        // case does not matter.
        for (int coluna = 0; coluna < grade.fieldCount(); ++coluna) {
            static const QStringList mostradas{QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                               QStringLiteral("CAIXAS"),
                                               QStringLiteral("PERCENTUAL_PRODUZIDO")};
            ctrlProdutos->setColumnHidden(coluna,
                                          !mostradas.contains(grade.fieldNames().at(coluna).toUpper()));
        }
        // The bar delegate is reattached on every refresh, because the percentage column's index
        // comes from the query that was just refreshed.
        ctrlProdutos->setItemDelegateForColumn(grade.fieldIndex(QStringLiteral("PERCENTUAL_PRODUZIDO")),
                                               barraPercentual_);
        ctrlProdutos->selectRow(grade.recNo());
    }
    ctrlProdutos->setUpdatesEnabled(true);
}

// Refreshes the product grid only on lines with steps; the classification and order close-ups
// reuse this.
void TF_ImpressaoEtiquetas::cmbItensCloseUp() {
    if (contexto_->possuiEtapas())
        atualizarGridProdutosProcessos();
}

void TF_ImpressaoEtiquetas::cmbClassificarCloseUp() {
    cmbItensCloseUp();
}

void TF_ImpressaoEtiquetas::cmbPrioridadeOPCloseUp() {
    cmbItensCloseUp();
}

// A product of the grid goes into the product box and is entered as a typed one: its order,
// details, tare and weighing become the product's.
void TF_ImpressaoEtiquetas::ctrlProdutosClick(const QModelIndex& indice) {
    // Clicks are ignored while the product box is disabled or when the clicked cell is invalid.
    if (!Edit2->isEnabled() || !indice.isValid())
        return;
    // The dataset row is moved first, so produtoAtual returns the clicked row's product.
    dsSaldoProducao->setCurrentRow(indice.row());
    Edit2->setText(produtosProcessos->produtoAtual());
    ExecutaEntradaProduto();
}

// Another order chosen: that order and its own item are in force (and stay so for the next
// boxes); the product is read again under them.
void TF_ImpressaoEtiquetas::cmbPrioridadeOPClick(int linha) {
    ordens->escolheOrdem(linha);
    const qint64 ordem = ordens->ordemSelecionada();
    // The new order id is copied from the state after escolheOrdem has moved the list.
    estado.id_tabela_pcp_new = estado.vIdTabelaPcP();
    BuscaResumoProducao(ordem);
    Edit2Enter();
    entradaProduto->AbreDetalhes(ordem, estado.id_item_tabela_pcp_new().toLongLong(),
                                 estado.codigo_produto_new, estado.Origem);
    CarregaLotesAbateOrdem(double(ordem));
    AtualizaDataProducao();
    // The pallet setting comes from the chosen order's IMPRIME_ETIQUETA_PALLET, or is 0 for an
    // empty list.
    habilitarPallet(ordens->Q_OrdemProducao->isEmpty()
                        ? 0
                        : ordens->Q_OrdemProducao->asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")));
    // The stoppage-control form, when it exists, follows the new order.
    if (F_ControleParadaProducao)
        F_ControleParadaProducao->setIdTabelaPCP(ordem);
    VerificaOrdemMultiplasEtiquetas();
}

// Moves to the next order for the product; with replicar set, it loads that order's details here
// instead of through the product box.
void TF_ImpressaoEtiquetas::LocalizaProximaOrdem() {
    const auto ordem = ordens->LocalizaProximaOrdem();
    if (estado.replicar == 0)
        return;  // the order's product went into the product box and was entered there
    // With no order left, a multi-label series is cancelled and confirmation is disabled.
    if (!ordem) {
        // The product is closed in every order: the series stops.
        if (estado.multiplas_etiquetas)
            F_ImpressaoEtiquetaQuantidade->CancelaESai();
        LedConfirma->setEnabled(false);
        return;
    }
    entradaProduto->AbreDetalhes(ordem->idTabelaPcp, ordem->idItemTabelaPcp, ordem->codigoProduto,
                                 estado.Origem);
    // An order whose product cannot be loaded disables confirmation and shows the closed-product
    // notice at size 11.
    if (!entradaProduto->temProduto()) {
        LedConfirma->setEnabled(false);
        MensagemEstacao(OrdensProducao::mensagemProdutoEncerrado, 11);
        return;
    }
    const QString descricao = entradaProduto->detalhe(QStringLiteral("DESCRICAO")).toString();
    Label5->setText(descricao);
    // Descriptions of up to 30 characters are enlarged to 24 pt: a 25-character one grows, while a
    // 40-character one keeps the current font.
    if (descricao.size() <= 30) {
        QFont fonte = Label5->font();
        fonte.setPointSize(24);
        Label5->setFont(fonte);
    }
}

// The pallet-label button shows only when the order list is open, not empty, and its current row's
// IMPRIME_ETIQUETA_PALLET equals 1.
void TF_ImpressaoEtiquetas::Q_OrdemProducaoAfterScroll() {
    const db::Query& lista = *ordens->Q_OrdemProducao;
    btnEtqPallet->setVisible(lista.active() && !lista.isEmpty() &&
                             lista.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) == 1);
}

}  // namespace norix::station
