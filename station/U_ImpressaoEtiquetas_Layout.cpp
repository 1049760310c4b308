// The station's controls and their places. Everything here is sized for a factory floor: type
// readable at arm's length, weights larger still, and targets a gloved finger can hit.
#include "U_ImpressaoEtiquetas.h"

#include "LinhasEmCache.h"

#include "FloorLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace norix::station {

namespace {

constexpr int kCorpo = forms::look::bodyPointSize;  // points: body text
constexpr int kPeso = 26;                           // points: the three weights
constexpr int kAlturaToque =
    forms::look::buttonMinHeight;    // pixels: buttons and the fields an operator touches
constexpr int kAlturaLinha = 38;     // pixels: one row of the header
// Five function buttons per row at this minimum width need 750 pixels, plus four 2-pixel gaps and
// 4 pixels of margin, so the bar is at least 762 pixels wide.
constexpr int kLarguraFuncao = 150;  // pixels: a function-key button

// Sets the object name and hands back the same pointer, so a control can be created, named and
// assigned in one expression; QObject::findChild and style sheets look controls up by this name.
template <typename T>
T* nomeia(T* widget, const char* nome) {
    widget->setObjectName(QLatin1String(nome));
    return widget;
}

// Every font on the form is built here, so body text, weights and buttons share one family and
// differ only in size and weight.
QFont fonte(int pontos, bool negrito = false) {
    return forms::look::verdana(pontos, negrito);
}

// A styled, framed panel with an object name; callers give it its layout and children.
QFrame* painel(QWidget* dono, const char* nome) {
    auto* p = nomeia(new QFrame(dono), nome);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

// A touch-sized button. With autoDefault off it never becomes the button that Enter presses. With
// Tab-only focus a tap leaves keyboard focus where it was, so the next typing still goes to the
// same field.
QPushButton* botao(QWidget* dono, const char* nome, const QString& texto, const QString& dica = {}) {
    auto* b = nomeia(new QPushButton(texto, dono), nome);
    b->setMinimumHeight(kAlturaToque);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

// Eight pixels shorter than a button; the 26-pixel indicator set in CriaControles' style sheet
// still fits in that height.
QCheckBox* caixa(QWidget* dono, const char* nome, const QString& texto, const QString& dica = {}) {
    auto* c = nomeia(new QCheckBox(texto, dono), nome);
    c->setMinimumHeight(kAlturaToque - 8);
    if (!dica.isEmpty())
        c->setToolTip(dica);
    return c;
}

Lampada* lampada(QWidget* dono, const char* nome) {
    return nomeia(new Lampada(dono), nome);
}

// With a companion, the label's mnemonic (the letter after & in texts such as "&Data Impressão")
// moves focus to that control.
QLabel* rotulo(QWidget* dono, const QString& texto, QWidget* companheiro = nullptr) {
    auto* l = new QLabel(texto, dono);
    if (companheiro)
        l->setBuddy(companheiro);
    return l;
}

// Holds a weight's label, which fills it. The weights change with every frame of the scale,
// several a second: outside any layout, a new text repaints the label alone instead of asking the
// form's layout to place every control again. Sized for the widest weight the scales send
// ("012.345"); a wider one is seen by its right end.
class MostradorPeso : public QWidget {
public:
    // The caller's reference receives the label, which is how the form's weight members are set.
    // The width is measured on six digits, and then the resting "0.000" is shown.
    MostradorPeso(QWidget* dono, QLabel*& valor, const char* nome) : QWidget(dono) {
        valor = valor_ = nomeia(new QLabel(this), nome);
        valor_->setFont(fonte(kPeso, true));
        valor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valor_->setText(QStringLiteral("000.000"));
        // Measured before the real text is set, so the box keeps one size whatever reading
        // arrives.
        tamanho_ = valor_->sizeHint();
        valor_->setText(QStringLiteral("0.000"));
        // The fixed vertical policy keeps the weight row at the label's height when the centre
        // column stretches.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Both hints return the measured size, so a layout neither asks the label nor shrinks the box
    // below six digits.
    QSize sizeHint() const override { return tamanho_; }
    QSize minimumSizeHint() const override { return tamanho_; }

protected:
    // With no layout of its own, the label is fitted here by hand. It fills the widget, and its
    // right alignment keeps a too-wide text's right end in view.
    void resizeEvent(QResizeEvent*) override { valor_->setGeometry(rect()); }

private:
    // A child of this widget; the same pointer went to the caller's reference.
    QLabel* valor_;
    QSize tamanho_;
};

// A weight box: title above, the value in large bold type.
QFrame* quadroPeso(QWidget* dono, const QString& titulo, QLabel*& valor, const char* nome) {
    // The frame and its title stay in the layout because they never change. Only the value below
    // the title is kept out of it.
    auto* quadro = new QFrame(dono);
    quadro->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(quadro);
    layout->setContentsMargins(6, 2, 6, 2);
    auto* cabeca = new QLabel(titulo, quadro);
    cabeca->setFont(fonte(kCorpo, true));
    cabeca->setAlignment(Qt::AlignCenter);
    layout->addWidget(cabeca);
    layout->addWidget(new MostradorPeso(quadro, valor, nome));
    return quadro;
}

// A panel that comes and goes with every box lies over its parent, under the control `acima`,
// instead of taking a place in the layout: a place in the layout would move, and paint again, half
// the form each time it is shown and each time it is hidden.
class PainelSobreposto : public QObject {
public:
    // The filter is parented to the panel and is deleted with it. It also watches the parent,
    // because a resize of the parent changes the area the panel must cover.
    PainelSobreposto(QWidget* painel, QWidget* acima) : QObject(painel), painel_(painel), acima_(acima) {
        painel->installEventFilter(this);
        painel->parentWidget()->installEventFilter(this);
    }

protected:
    // Places the panel when it is shown, and when its parent resizes while it is visible. A resize
    // while hidden is skipped, because the next Show places it anyway. The base result is
    // returned, so every event still reaches its target.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if ((objeto == painel_ && evento->type() == QEvent::Show) ||
            (objeto == painel_->parentWidget() && evento->type() == QEvent::Resize && painel_->isVisible()))
            posiciona();
        return QObject::eventFilter(objeto, evento);
    }

private:
    // Example: centro's layout has spacing 4. If BitBtn3's bottom edge is at y=300, the panel's
    // top is 300+1+4=305. Its height is what the panel asks for, cut so it ends at the bottom of
    // the content area.
    void posiciona() {
        const QWidget* dono = painel_->parentWidget();
        const QLayout* layout = dono->layout();
        const QRect area =
            layout ? dono->contentsRect().marginsRemoved(layout->contentsMargins()) : dono->contentsRect();
        // acima_'s geometry is in its parent's coordinates. This agrees with the panel's own
        // coordinates only when both share a parent, as BitBtn3 and the panel do in CriaCentro.
        const int topo = acima_->geometry().bottom() + 1 + (layout ? layout->spacing() : 0);
        // As tall as its text asks, within its parent.
        const int altura = std::min(painel_->hasHeightForWidth() ? painel_->heightForWidth(area.width())
                                                                 : painel_->sizeHint().height(),
                                    area.bottom() + 1 - topo);
        // Raising lifts the panel above the controls it covers; those controls stay in place in
        // the layout underneath.
        painel_->raise();
        painel_->setGeometry(area.left(), topo, area.width(), altura);
    }

    QWidget* painel_;
    QWidget* acima_;
};

}  // namespace

// Builds three bands: the toolbar on top, then a middle row, then the function bar at the bottom.
// In the middle row, the product panel and the summary panel keep fixed widths, and only the
// column holding the header over the centre stretches.
void TF_ImpressaoEtiquetas::CriaControles() {
    setFont(fonte(kCorpo));
    // 26-pixel indicators for every check box on the form, matching the touch height used by
    // caixa.
    setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 26px; height: 26px; }"));

    CriaBarraSuperior();
    QVBoxLayout* raiz = clientLayout();
    // The outer layout has no margins or spacing; each band sets its own.
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto* meio = new QHBoxLayout;
    meio->setContentsMargins(2, 2, 2, 2);
    meio->setSpacing(2);
    meio->addWidget(CriaPainelProdutosProcessos());
    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(2);
    coluna->addWidget(CriaCabecalho());
    // Stretch 1 gives the centre all the height the fixed-height header leaves over.
    coluna->addWidget(CriaCentro(), 1);
    meio->addLayout(coluna, 1);
    meio->addWidget(CriaPainelResumo());
    raiz->addLayout(meio, 1);

    raiz->addWidget(CriaBarraFuncoes());
}

// These toolbar buttons start disabled or hidden. ReabreGRF shows btnCarregarGRF only when
// grf->Reabre succeeds.
void TF_ImpressaoEtiquetas::CriaBarraSuperior() {
    B_SaldoProducao =
        toolBar().addButton(QStringLiteral("B_SaldoProducao"), QStringLiteral("Saldo &Produção"));
    B_SaldoProducao->setEnabled(false);
    btnEtqPallet = toolBar().addButton(QStringLiteral("btnEtqPallet"), QStringLiteral("Etq. Pallet"));
    btnEtqPallet->setToolTip(QStringLiteral("Segunda via etiqueta pallet"));
    btnEtqPallet->setVisible(false);
    btnCarregarGRF = toolBar().addButton(QStringLiteral("btnCarregarGRF"), QStringLiteral("&Carregar GRF"),
                                         QStringLiteral("Carregar GRF"));
    btnCarregarGRF->setVisible(false);
    btnLerPreEtiqueta =
        toolBar().addButton(QStringLiteral("btnLerPreEtiqueta"), QStringLiteral("<F9> &Ler Pré-Etiqueta"));
    btnLerPreEtiqueta->setEnabled(false);
}

QWidget* TF_ImpressaoEtiquetas::CriaPainelProdutosProcessos() {
    pnlProdutosProcessos = painel(this, "pnlProdutosProcessos");
    pnlProdutosProcessos->setFixedWidth(larguraProdutosProcessos);
    auto* layout = new QVBoxLayout(pnlProdutosProcessos);
    layout->setContentsMargins(2, 2, 2, 2);
    cmbItens = nomeia(new QComboBox(pnlProdutosProcessos), "cmbItens");
    cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
    cmbClassificar = nomeia(new QComboBox(pnlProdutosProcessos), "cmbClassificar");
    cmbClassificar->addItems(
        {QStringLiteral("Descrição"), QStringLiteral("Código Produto"), QStringLiteral("Mais Produzido")});
    for (QComboBox* c : {cmbItens, cmbClassificar})
        c->setMinimumHeight(kAlturaLinha);
    ctrlProdutos = nomeia(new QTableView(pnlProdutosProcessos), "ctrlProdutos");
    // Single whole-row selection, so one tap picks one product.
    ctrlProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctrlProdutos->setSelectionMode(QAbstractItemView::SingleSelection);
    ctrlProdutos->verticalHeader()->setVisible(false);
    // Rows as tall as a button, so a finger can pick a product.
    ctrlProdutos->verticalHeader()->setDefaultSectionSize(kAlturaToque);
    ctrlProdutos->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cmbItens);
    layout->addWidget(cmbClassificar);
    layout->addWidget(ctrlProdutos, 1);
    return pnlProdutosProcessos;
}

QWidget* TF_ImpressaoEtiquetas::CriaPainelResumo() {
    PnlResumo = painel(this, "PnlResumo");
    PnlResumo->setFixedWidth(larguraResumo);
    auto* layout = new QVBoxLayout(PnlResumo);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* titulo = new QLabel(QStringLiteral("Últimas etiquetas"), PnlResumo);
    titulo->setFont(fonte(kCorpo, true));
    DBCtrlGrid1 = nomeia(new QListView(PnlResumo), "DBCtrlGrid1");
    DBCtrlGrid1->setFocusPolicy(Qt::NoFocus);
    // One line of the same type per label: the list, read again after every box, is laid out from
    // its first row instead of measuring each.
    DBCtrlGrid1->setUniformItemSizes(true);
    // Each new label moves every row down: the rows are copied from pictures, not drawn again.
    DBCtrlGrid1->setItemDelegate(new LinhasEmCache(DBCtrlGrid1));
    // The lot and pallet panels stack below the list, which alone takes the panel's spare height.
    pnlResumoLote = painel(PnlResumo, "pnlResumoLote");
    pnlResumoLote->setMinimumHeight(60);
    CriaPainelResumoLote();
    PnlPallet = painel(PnlResumo, "PnlPallet");
    PnlPallet->setMinimumHeight(60);
    CriaPainelPallet();
    layout->addWidget(titulo);
    layout->addWidget(DBCtrlGrid1, 1);
    layout->addWidget(pnlResumoLote);
    layout->addWidget(PnlPallet);
    return PnlResumo;
}

// Panel3's height is fixed at alturaCabecalho. Four rows of kAlturaLinha (152 pixels together),
// the info row, 1-pixel spacing and 4 pixels of margin must fit inside it, and the final stretch
// takes whatever is left.
QWidget* TF_ImpressaoEtiquetas::CriaCabecalho() {
    Panel3 = painel(this, "Panel3");
    Panel3->setFixedHeight(alturaCabecalho);
    auto* externo = new QHBoxLayout(Panel3);
    externo->setContentsMargins(4, 2, 4, 2);
    auto* linhas = new QVBoxLayout;
    linhas->setSpacing(1);
    externo->addLayout(linhas, 1);

    // Gives the widget a borderless row layout, so each row is a widget whose fixed height holds.
    auto linhaDe = [&](QWidget* dono) {
        auto* l = new QHBoxLayout(dono);
        l->setContentsMargins(0, 0, 0, 0);
        return l;
    };
    // Each combo asks for about four characters at minimum, so long entries do not widen the
    // header; the stretch factor 1 set on each combo shares out the remaining width.
    auto combo = [&](QWidget* dono, const char* nome) {
        auto* c = nomeia(new QComboBox(dono), nome);
        c->setFixedHeight(kAlturaLinha - 2);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(4);
        return c;
    };

    auto* linhaLinha = new QWidget(Panel3);
    linhaLinha->setFixedHeight(kAlturaLinha);
    DBLookupComboBox2 = combo(linhaLinha, "DBLookupComboBox2");
    auto* l1 = linhaDe(linhaLinha);
    l1->addWidget(rotulo(linhaLinha, QStringLiteral("Linha"), DBLookupComboBox2));
    l1->addWidget(DBLookupComboBox2, 1);

    // pnlProcesso and pnlEtiqueta are frames so each can be hidden as a whole row. telaEtiqueta
    // and ImprimirEtiqueta read pnlProcesso's visibility, and ImprimeEtiqueta clears edtEtiqueta
    // when that row shows.
    pnlProcesso = nomeia(new QFrame(Panel3), "pnlProcesso");
    pnlProcesso->setFixedHeight(kAlturaLinha);
    cmbProcessoDetalhe = combo(pnlProcesso, "cmbProcessoDetalhe");
    auto* l2 = linhaDe(pnlProcesso);
    l2->addWidget(rotulo(pnlProcesso, QStringLiteral("Processo"), cmbProcessoDetalhe));
    l2->addWidget(cmbProcessoDetalhe, 1);

    auto* linhaBalanca = new QWidget(Panel3);
    linhaBalanca->setFixedHeight(kAlturaLinha);
    cmbBalanca = combo(linhaBalanca, "cmbBalanca");
    StatusBalanca = lampada(linhaBalanca, "StatusBalanca");
    cmbPrioridadeOP = combo(linhaBalanca, "cmbPrioridadeOP");
    cmbPrioridadeOP->setEnabled(false);
    auto* l3 = linhaDe(linhaBalanca);
    lblBalanca = rotulo(linhaBalanca, QStringLiteral("Balança"), cmbBalanca);
    l3->addWidget(lblBalanca);
    l3->addWidget(cmbBalanca, 1);
    l3->addWidget(StatusBalanca);
    l3->addWidget(rotulo(linhaBalanca, QStringLiteral("Ordem Produção"), cmbPrioridadeOP));
    l3->addWidget(cmbPrioridadeOP, 1);

    pnlEtiqueta = nomeia(new QFrame(Panel3), "pnlEtiqueta");
    pnlEtiqueta->setFixedHeight(kAlturaLinha);
    edtEtiqueta = nomeia(new QLineEdit(pnlEtiqueta), "edtEtiqueta");
    edtEtiqueta->setFixedHeight(kAlturaLinha - 2);
    auto* l4 = linhaDe(pnlEtiqueta);
    l4->addWidget(rotulo(pnlEtiqueta, QStringLiteral("Etiqueta O.P(F7)"), edtEtiqueta));
    l4->addWidget(edtEtiqueta, 1);

    auto* linhaInfo = new QWidget(Panel3);
    Label22 = nomeia(new QLabel(linhaInfo), "Label22");
    Label14 = nomeia(new QLabel(linhaInfo), "Label14");
    Label15 = nomeia(new QLabel(linhaInfo), "Label15");
    auto* l5 = linhaDe(linhaInfo);
    // Each of the three labels gets an equal share of the width. telaEtiqueta takes Label22's text
    // as the lot.
    for (QLabel* l : {Label22, Label14, Label15}) {
        l->setFont(fonte(kCorpo, true));
        l5->addWidget(l, 1);
    }

    linhas->addWidget(linhaLinha);
    linhas->addWidget(pnlProcesso);
    linhas->addWidget(linhaBalanca);
    linhas->addWidget(pnlEtiqueta);
    linhas->addWidget(linhaInfo);
    linhas->addStretch(1);

    // ConfiguraDataImpressao shows this box only when estado.utilizaControlePC is set.
    gbRastreabilidadePc =
        nomeia(new QGroupBox(QStringLiteral("Rastreabilidade Peças"), Panel3), "gbRastreabilidadePc");
    gbRastreabilidadePc->setFixedWidth(150);
    externo->addWidget(gbRastreabilidadePc);
    return Panel3;
}

// Builds the centre column from top to bottom. BitBtn3 must exist before the PainelSobreposto that
// places the weighing panel under it.
QWidget* TF_ImpressaoEtiquetas::CriaCentro() {
    auto* centro = new QFrame(this);
    auto* grade = new QVBoxLayout(centro);
    grade->setContentsMargins(4, 2, 4, 2);
    grade->setSpacing(4);

    // Product and pieces
    auto* produto = new QHBoxLayout;
    // telaEtiqueta sends Edit2's text as the product. ImprimeEtiqueta makes it writable again
    // after a pre-label's print and gives it focus after each label.
    Edit2 = nomeia(new QLineEdit(centro), "Edit2");
    Edit2->setMinimumHeight(kAlturaToque);
    Edit2->setFont(fonte(kCorpo + 4, true));
    SpeedButton1 = botao(centro, "SpeedButton1", QStringLiteral("..."), QStringLiteral("Pesquisa Produto"));
    SpeedButton1->setFixedWidth(kAlturaToque);
    // Pieces, from 0 to 99999. ImprimeEtiqueta sets it back to 0 when the printed label updates
    // the slaughter lot.
    AdrockSpinEdit1 = nomeia(new QSpinBox(centro), "AdrockSpinEdit1");
    AdrockSpinEdit1->setRange(0, 99999);
    AdrockSpinEdit1->setMinimumHeight(kAlturaToque);
    AdrockSpinEdit1->setMinimumWidth(90);
    produto->addWidget(rotulo(centro, QStringLiteral("Produto"), Edit2));
    produto->addWidget(Edit2, 1);
    produto->addWidget(SpeedButton1);
    produto->addWidget(rotulo(centro, QStringLiteral("Peças (F3)"), AdrockSpinEdit1));
    produto->addWidget(AdrockSpinEdit1);
    grade->addLayout(produto);

    // Production date
    auto* data = new QHBoxLayout;
    // The check box has no text of its own. lblDataImpressao is its buddy, so the D mnemonic
    // reaches it, and ConfiguraDataImpressao checks it exactly when it enables it.
    Checkbox_Data = caixa(centro, "Checkbox_Data", QString());
    lblDataImpressao =
        nomeia(rotulo(centro, QStringLiteral("&Data Impressão"), Checkbox_Data), "lblDataImpressao");
    AdrockDateTimeEdit1 = nomeia(new QDateEdit(centro), "AdrockDateTimeEdit1");
    AdrockDateTimeEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    AdrockDateTimeEdit1->setCalendarPopup(true);
    AdrockDateTimeEdit1->setMinimumHeight(kAlturaToque - 4);
    // ConfiguraDataImpressao checks this box, and locks the date, when porcionado labels are read.
    cbDataFixa = caixa(centro, "cbDataFixa", QString());
    lblFixar = nomeia(rotulo(centro, QStringLiteral("&Fixar"), cbDataFixa), "lblFixar");
    data->addWidget(Checkbox_Data);
    data->addWidget(lblDataImpressao);
    data->addWidget(AdrockDateTimeEdit1);
    data->addWidget(cbDataFixa);
    data->addWidget(lblFixar);
    data->addStretch(1);
    grade->addLayout(data);

    // Tares; the slaughter date of a reprint (hidden until a reprint asks for it)
    auto* taras = new QHBoxLayout;
    gbTaras = nomeia(new QGroupBox(QStringLiteral("Taras"), centro), "gbTaras");
    gbTaras->setMinimumHeight(50);
    // telaEtiqueta reads cxDataAbateRep's date into dataAbateReprocesso whether or not this panel
    // is visible.
    pnlDataAbateRep = nomeia(new QFrame(centro), "pnlDataAbateRep");
    cxDataAbateRep = nomeia(new QDateEdit(pnlDataAbateRep), "cxDataAbateRep");
    cxDataAbateRep->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* abate = new QHBoxLayout(pnlDataAbateRep);
    abate->setContentsMargins(0, 0, 0, 0);
    abate->addWidget(rotulo(pnlDataAbateRep, QStringLiteral("Data Abate"), cxDataAbateRep));
    abate->addWidget(cxDataAbateRep);
    pnlDataAbateRep->setVisible(false);
    taras->addWidget(gbTaras, 1);
    taras->addWidget(pnlDataAbateRep);
    grade->addLayout(taras);

    // Weights
    auto* pesos = new QHBoxLayout;
    // Each call writes its inner label into the named member (lblPesoBruto, lblTara, lblPesoLiq).
    pesos->addWidget(quadroPeso(centro, QStringLiteral("Peso Bruto"), lblPesoBruto, "lblPesoBruto"));
    pesos->addWidget(quadroPeso(centro, QStringLiteral("Tara"), lblTara, "lblTara"));
    pesos->addWidget(quadroPeso(centro, QStringLiteral("Peso Líquido"), lblPesoLiq, "lblPesoLiq"));
    grade->addLayout(pesos);

    // Weighing options, standard weight, confirmation
    auto* opcoes = new QGridLayout;
    // telaEtiqueta passes CheckBox5's state to OrigemPeso together with whether a scale file is
    // configured.
    CheckBox5 = caixa(centro, "CheckBox5", QStringLiteral("Peso Padrão"));
    CheckBox2 =
        caixa(centro, "CheckBox2", QStringLiteral("&Pesagem Automática"),
              QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
    CheckBox1 = caixa(centro, "CheckBox1", QStringLiteral("&Múltiplas Etiquetas"));
    cbPesoPadraoVariavel = caixa(centro, "cbPesoPadraoVariavel", QStringLiteral("&Peso Padrão Variável"));
    // Three decimals up to 99999.999 and no step arrows: the weight is typed, not stepped.
    ndtPesoPadrao = nomeia(new QDoubleSpinBox(centro), "ndtPesoPadrao");
    ndtPesoPadrao->setDecimals(3);
    ndtPesoPadrao->setRange(0, 99999.999);
    ndtPesoPadrao->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ndtPesoPadrao->setMinimumHeight(kAlturaToque - 4);
    opcoes->addWidget(CheckBox5, 0, 0);
    opcoes->addWidget(ndtPesoPadrao, 0, 1);
    opcoes->addWidget(CheckBox2, 0, 2);
    // "Peso Padrão Variável" spans columns 0 and 1, under the check box and the field it belongs
    // to.
    opcoes->addWidget(cbPesoPadraoVariavel, 1, 0, 1, 2);
    opcoes->addWidget(CheckBox1, 1, 2);
    grade->addLayout(opcoes);

    auto* confirma = new QHBoxLayout;
    // The main action: larger type and twelve pixels taller than the other buttons.
    BitBtn3 = botao(centro, "BitBtn3", QStringLiteral("Confirma"),
                    QStringLiteral("Confirma Impressão da Etiqueta"));
    BitBtn3->setFont(fonte(kCorpo + 4, true));
    BitBtn3->setMinimumHeight(kAlturaToque + 12);
    b_Liga = botao(centro, "b_Liga", QStringLiteral("Balança"));
    b_Liga->setCheckable(true);
    b_Liga->setFixedWidth(110);
    // ImprimeEtiqueta disables LedConfirma after each label is sent.
    LedConfirma = lampada(centro, "LedConfirma");
    confirma->addWidget(BitBtn3, 1);
    confirma->addWidget(b_Liga);
    confirma->addWidget(LedConfirma);
    grade->addLayout(confirma);

    // Weighing done; status line; slaughter lots
    pnlEtiquetaExpedida = painel(centro, "pnlEtiquetaExpedida");
    lblConfirmaPesagem = nomeia(new QLabel(pnlEtiquetaExpedida), "lblConfirmaPesagem");
    lblConfirmaPesagem->setFont(fonte(kPeso, true));
    lblConfirmaPesagem->setAlignment(Qt::AlignCenter);
    auto* expedida = new QVBoxLayout(pnlEtiquetaExpedida);
    expedida->setContentsMargins(2, 2, 2, 2);
    expedida->addWidget(lblConfirmaPesagem);
    // The filled background keeps the covered controls from showing through.
    pnlEtiquetaExpedida->setAutoFillBackground(true);
    pnlEtiquetaExpedida->setVisible(false);
    // Parented to the panel, so no pointer to it is kept.
    new PainelSobreposto(pnlEtiquetaExpedida, BitBtn3);

    Label5 = nomeia(new QLabel(centro), "Label5");
    Label5->setFont(fonte(kCorpo + 2, true));
    Label5->setWordWrap(true);
    grade->addWidget(Label5);

    // telaEtiqueta reports this panel's visibility as painelLoteAbate.
    pnlLoteAbate = painel(centro, "pnlLoteAbate");
    CriaPainelLoteAbate();
    pnlLoteAbate->setVisible(false);
    grade->addWidget(pnlLoteAbate);
    grade->addStretch(1);
    return centro;
}

QWidget* TF_ImpressaoEtiquetas::CriaBarraFuncoes() {
    pnlBotoes = painel(this, "pnlBotoes");
    auto* grade = new QGridLayout(pnlBotoes);
    grade->setContentsMargins(2, 2, 2, 2);
    grade->setSpacing(2);
    B_Producao = botao(pnlBotoes, "B_Producao", QStringLiteral("<F1> Pr&odução"));
    btnProduto = botao(pnlBotoes, "btnProduto", QStringLiteral("<F2> Produto"));
    B_UltimaEtiqueta = botao(pnlBotoes, "B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"));
    B_SegundaVia = botao(pnlBotoes, "B_SegundaVia", QStringLiteral("<F10>2ª &Via"));
    B_Estorno = botao(pnlBotoes, "B_Estorno", QStringLiteral("<F11>&Estorno"));
    b_EstornaUltimaEtiqueta =
        botao(pnlBotoes, "b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"));
    B_Tara = botao(pnlBotoes, "B_Tara", QStringLiteral("<Alt+F6>Tara"));
    B_Lote = botao(pnlBotoes, "B_Lote", QStringLiteral("<Alt+F9>&Lote"));
    B_Reprocessamento = botao(pnlBotoes, "B_Reprocessamento", QStringLiteral("<F7>Repro&cessar"));
    B_Reprocessamento->setVisible(false);
    B_Reprocessamento->setEnabled(false);
    // The frame wraps b_parar, so the frame is what takes the grid cell.
    pnlParar = nomeia(new QFrame(pnlBotoes), "pnlParar");
    b_parar = botao(pnlParar, "b_parar", QStringLiteral("<F12> Parar"));
    auto* parar = new QHBoxLayout(pnlParar);
    parar->setContentsMargins(0, 0, 0, 0);
    parar->addWidget(b_parar);

    // Two rows of five: every caption stays whole on the narrow form.
    const QList<QWidget*> botoes{
        B_Producao, btnProduto, B_UltimaEtiqueta, B_SegundaVia,     B_Estorno, b_EstornaUltimaEtiqueta,
        B_Tara,     B_Lote,     pnlParar,         B_Reprocessamento};
    // The index picks the cell: row i/5, column i%5. For example, B_Lote at index 7 lands in row
    // 1, column 2. B_Reprocessamento, at index 9, lands in row 1, column 4, and starts hidden and
    // disabled.
    for (int i = 0; i < botoes.size(); ++i) {
        botoes[i]->setMinimumWidth(kLarguraFuncao);
        grade->addWidget(botoes[i], i / 5, i % 5);
    }
    return pnlBotoes;
}

// The pallet panel: the open pallet, its programmed, produced and remaining quantities, "Encerrar"
// and "Reabrir". Hidden until an order item that builds pallets is chosen.
void TF_ImpressaoEtiquetas::CriaPainelPallet() {
    auto* grade = new QGridLayout(PnlPallet);
    grade->setContentsMargins(4, 2, 4, 2);
    auto* titulo = new QLabel(QStringLiteral("Pallet"), PnlPallet);
    titulo->setFont(fonte(kCorpo, true));
    lb_Pallet = nomeia(new QLabel(PnlPallet), "lb_Pallet");
    lb_Pallet->setFont(fonte(kCorpo, true));
    grade->addWidget(titulo, 0, 0);
    grade->addWidget(lb_Pallet, 0, 1, 1, 2);
    // Each entry ties a caption to the two members it creates, a value and its unit, along with
    // their object names. Row numbers follow the order of the entries, starting under the title
    // row.
    const struct {
        const char* texto;
        QLabel** valor;
        const char* nomeValor;
        QLabel** unidade;
        const char* nomeUnidade;
    } linhas[] = {
        {"Programado", &lb_Programado, "lb_Programado", &lb_UndProgramado, "lb_UndProgramado"},
        {"Produzido", &lb_Produzido, "lb_Produzido", &lb_UndProduzido, "lb_UndProduzido"},
        {"Saldo", &lb_Saldo, "lb_Saldo", &lb_UndSaldo, "lb_UndSaldo"},
    };
    int linha = 1;
    for (const auto& l : linhas) {
        grade->addWidget(new QLabel(QString::fromUtf8(l.texto), PnlPallet), linha, 0);
        *l.valor = nomeia(new QLabel(PnlPallet), l.nomeValor);
        (*l.valor)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *l.unidade = nomeia(new QLabel(PnlPallet), l.nomeUnidade);
        grade->addWidget(*l.valor, linha, 1);
        grade->addWidget(*l.unidade, linha, 2);
        ++linha;
    }
    // Each pallet button spans all three columns; "Reabrir" sits under "Encerrar" and starts
    // hidden.
    b_pallet = botao(PnlPallet, "b_pallet", QStringLiteral("<F4>Encerrar"));
    b_reabrirpallet = botao(PnlPallet, "b_reabrirpallet", QStringLiteral("<F6> Reabrir "));
    b_reabrirpallet->setVisible(false);
    grade->addWidget(b_pallet, linha, 0, 1, 3);
    grade->addWidget(b_reabrirpallet, linha + 1, 0, 1, 3);
    PnlPallet->setVisible(false);
}

}  // namespace norix::station
