// Tares and standard weight on the station: the tare panel (trolley, hook, industrial container
// and rods), the weighing mode a product allows, and the standard-weight box. Every weight is
// computed by the core (Pesos.h); these handlers show it.
#include "FiltroFoco.h"
#include "U_ImpressaoEtiquetas.h"

#include "U_ImpressaoEtiquetasTara.h"
#include "errors/UnexpectedErrors.h"
#include "seam/Seam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace norix::station {

namespace {

// Warning text that AtualizaTaraValida shows whenever the core's Atualiza_Tara reports the tare as
// not valid.
const QString kTaraNegativa = QStringLiteral(
    "O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os pesos das embalagens e "
    "taras cadastradas!");

// The "Taras" group grows by the container panel's row when the product uses containers.
constexpr int kAlturaTaras = 144;
// The two heights differ by one 30-pixel row, the container panel's; ConfiguraTaraRecipiente picks
// one each time a product is configured, and CriaTaras starts at the short one because the panel
// starts hidden.
constexpr int kAlturaTarasComRecipiente = 174;

// Always three decimals, so 1.5 becomes "1.500" and 0 becomes "0.000"; every weight label in these
// handlers goes through it, so they all read alike.
QString peso(double quilos) {
    return QString::number(quilos, 'f', 3);
}

// The label is owned by dono and starts at "0.000". The object name lets the label be found by
// name later.
QLabel* rotuloPeso(QWidget* dono, const char* nome) {
    auto* rotulo = new QLabel(peso(0), dono);
    rotulo->setObjectName(QLatin1String(nome));
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return rotulo;
}

// Enter in the rod box: on to the container selector when it can take the focus, else the box's
// exit handling.
class EnterNasVaras : public QObject {
public:
    // Parenting the filter to the station means the form deletes it. The reference stays valid for
    // as long as the filter lives.
    explicit EnterNasVaras(TF_ImpressaoEtiquetas& estacao) : QObject(&estacao), estacao_(estacao) {}

    // Only Return and Enter presses are handled here; every other event goes on to the base filter
    // unchanged.
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                errors::guarded([&] {
                    QComboBox* recipiente = estacao_.cmbRecipienteIndustrial;
                    // The selector cannot take the focus when the panel is hidden or the combo is
                    // disabled, so the exit handler recomputes the tares in place of the focus
                    // move.
                    if (recipiente->isVisible() && recipiente->isEnabled())
                        recipiente->setFocus(Qt::TabFocusReason);
                    else
                        estacao_.edtVarasExit();
                });
                // The key is consumed even when the guarded body fails, so the spin box itself
                // never sees Enter.
                return true;
            }
        }
        return QObject::eventFilter(alvo, evento);
    }

private:
    TF_ImpressaoEtiquetas& estacao_;
};

}  // namespace

void TF_ImpressaoEtiquetas::CriaTaras() {
    // Row 0 holds the trolley and hook weights. Row 1 holds the container panel across all four
    // columns; it starts hidden, with the short group height and B_Tara disabled, until
    // ConfiguraTaraRecipiente decides otherwise.
    auto* grade = new QGridLayout(gbTaras);
    lblCarretilha = rotuloPeso(gbTaras, "lblCarretilha");
    lblGancheira = rotuloPeso(gbTaras, "lblGancheira");
    grade->addWidget(new QLabel(QStringLiteral("Carretilha"), gbTaras), 0, 0);
    grade->addWidget(lblCarretilha, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Gancheira"), gbTaras), 0, 2);
    grade->addWidget(lblGancheira, 0, 3);

    pnlTaraRecipienteIndustrial = new QFrame(gbTaras);
    pnlTaraRecipienteIndustrial->setObjectName(QStringLiteral("pnlTaraRecipienteIndustrial"));
    cmbRecipienteIndustrial = new QComboBox(pnlTaraRecipienteIndustrial);
    cmbRecipienteIndustrial->setObjectName(QStringLiteral("cmbRecipienteIndustrial"));
    // The combo's model wraps the same query that SugereRecipiente locates in. A combo row
    // therefore matches the query's record number, which moveTo(linha) and
    // setCurrentIndex(recNo()) both rely on.
    cmbRecipienteIndustrial->setModel(new db::QueryModel(entradaProduto->Q_RecipienteIndustrial, this));
    edtVaras = new QSpinBox(pnlTaraRecipienteIndustrial);
    edtVaras->setObjectName(QStringLiteral("edtVaras"));
    // At most 999 rods; the box cannot go below zero.
    edtVaras->setRange(0, 999);
    lblTaraRecipiente = rotuloPeso(pnlTaraRecipienteIndustrial, "lblTaraRecipiente");
    lblTaraVara = rotuloPeso(pnlTaraRecipienteIndustrial, "lblTaraVara");
    auto* recipiente = new QGridLayout(pnlTaraRecipienteIndustrial);
    recipiente->setContentsMargins(0, 0, 0, 0);
    recipiente->addWidget(new QLabel(QStringLiteral("Recipiente"), pnlTaraRecipienteIndustrial), 0, 0);
    recipiente->addWidget(cmbRecipienteIndustrial, 0, 1);
    recipiente->addWidget(lblTaraRecipiente, 0, 2);
    recipiente->addWidget(new QLabel(QStringLiteral("Varas"), pnlTaraRecipienteIndustrial), 1, 0);
    recipiente->addWidget(edtVaras, 1, 1);
    recipiente->addWidget(lblTaraVara, 1, 2);
    grade->addWidget(pnlTaraRecipienteIndustrial, 1, 0, 1, 4);
    pnlTaraRecipienteIndustrial->setVisible(false);
    gbTaras->setFixedHeight(kAlturaTaras);
    B_Tara->setEnabled(false);

    ligaEvento("B_TaraClick", B_Tara, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::B_TaraClick));
    // activated fires only on the operator's choice. Moving the query cursor to the picked row
    // first makes AtualizaTaraRecipiente use the chosen container.
    ligaEvento("cmbRecipienteIndustrialCloseUp", cmbRecipienteIndustrial, &QComboBox::activated,
               [this](int linha) {
                   errors::guarded([&] {
                       entradaProduto->Q_RecipienteIndustrial->moveTo(linha);
                       cmbRecipienteIndustrialCloseUp();
                   });
               });
    // Entering and leaving the rod box both recompute the container tare. Any rod count on screen
    // is therefore counted before focus moves on.
    ligaFoco(
        edtVaras, "edtVarasEnter", [this] { edtVarasEnter(); }, "edtVarasExit", [this] { edtVarasExit(); });
    // Enter in the rod box moves on to the container (or is the box's exit when it cannot go
    // there); leaving the box any other way is its exit alone.
    edtVaras->installEventFilter(new EnterNasVaras(*this));
    ligaFoco(
        ndtPesoPadrao, "ndtPesoPadraoEnter", [this] { ndtPesoPadraoEnter(); }, "ndtPesoPadraoExit",
        [this] { ndtPesoPadraoExit(); });
    // Enter in the standard-weight box also ends editing, so the typed weight is applied without
    // leaving the box. The exit handler can then run again on focus out, each time reading the
    // box's current value.
    connect(ndtPesoPadrao, &QDoubleSpinBox::editingFinished, this,
            errors::guard(this, &TF_ImpressaoEtiquetas::ndtPesoPadraoExit));
    // CheckBox5's click is also bound to CheckBox5Click in LigaTeclas, and that handler calls
    // AtualizaPesoPadrao itself.
    connect(CheckBox5, &QCheckBox::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetas::AtualizaPesoPadrao));
}

void TF_ImpressaoEtiquetas::Atualiza_Tara() {
    // The validity result is dropped here; callers that must stop on an invalid tare call
    // AtualizaTaraValida.
    AtualizaTaraValida();
}

bool TF_ImpressaoEtiquetas::AtualizaTaraValida() {
    const QString item = estado.id_item_tabela_pcp_new();
    // An empty order-item id goes to the core as a null QVariant, any other id as a 64-bit number.
    // The labels below are refreshed whether or not the tare is valid.
    const bool valida = entradaProduto->Atualiza_Tara(
        AdrockSpinEdit1->value(), item.isEmpty() ? QVariant() : QVariant(item.toLongLong()));
    lblCarretilha->setText(peso(estado.p_pesoCarretilha));
    lblGancheira->setText(peso(estado.p_pesoGancheira));
    lblTara->setText(peso(estado.p_tara));
    // The outer-package weight from the shared state goes into the Tara box of the label-tare
    // form.
    F_ImpressaoEtiquetasTara->Tara->setValue(estado.peso_embalagem_externa);
    if (!valida)
        seam::message(QStringLiteral("Atenção"), kTaraNegativa, seam::Icon::Warning);
    return valida;
}

void TF_ImpressaoEtiquetas::ConfiguraTaraRecipiente(const QString& codigoProduto) {
    // Panel visibility, group height and B_Tara all follow this one answer. So B_Tara, and the
    // Tara key that clicks it, only work while the container panel shows.
    const bool usa = entradaProduto->ConfiguraTaraRecipiente(codigoProduto);
    pnlTaraRecipienteIndustrial->setVisible(usa);
    gbTaras->setFixedHeight(usa ? kAlturaTarasComRecipiente : kAlturaTaras);
    B_Tara->setEnabled(usa);
    if (usa)
        cmbRecipienteIndustrial->setModelColumn(
            qMax(0, entradaProduto->Q_RecipienteIndustrial->fieldIndex(QStringLiteral("DESCRICAO"))));
}

void TF_ImpressaoEtiquetas::SugereRecipiente() {
    // With the panel hidden, nothing is suggested and the combo is left as it is.
    if (pnlTaraRecipienteIndustrial->isHidden())
        return;
    db::Query& lista = *entradaProduto->Q_RecipienteIndustrial;
    // The product entered (a portioned label's product, not the label's text).
    if (const auto sugerido = entradaProduto->SugereRecipiente(estado.codigo_produto_new)) {
        edtVaras->setValue(sugerido->varas);
        lista.locate(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"), sugerido->idRecipiente);
    }
    // The combo mirrors whatever record the query now points at, with or without a suggestion. An
    // empty list clears the selection (-1).
    cmbRecipienteIndustrial->setCurrentIndex(lista.isEmpty() ? -1 : lista.recNo());
}

void TF_ImpressaoEtiquetas::AtualizaTaraRecipiente() {
    const bool visivel = !pnlTaraRecipienteIndustrial->isHidden();
    // The core gets the panel's visibility and the current rod count. The rod box is then zeroed
    // when the panel is hidden or the container query is not active.
    const TaraRecipiente tara = entradaProduto->AtualizaTaraRecipiente(visivel, edtVaras->value());
    if (!visivel || !entradaProduto->Q_RecipienteIndustrial->active())
        edtVaras->setValue(0);
    lblTaraRecipiente->setText(peso(tara.recipiente));
    lblTaraVara->setText(peso(tara.vTaraTotalVara));
    // Recomputing the whole tare afterwards puts the new container and rod figures into the total
    // tare label.
    Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::B_TaraClick() {
    if (B_Tara->isEnabled())
        cmbRecipienteIndustrial->setFocus(Qt::ShortcutFocusReason);
}

void TF_ImpressaoEtiquetas::edtVarasEnter() {
    AtualizaTaraRecipiente();
}

void TF_ImpressaoEtiquetas::edtVarasExit() {
    AtualizaTaraRecipiente();
}

void TF_ImpressaoEtiquetas::cmbRecipienteIndustrialCloseUp() {
    AtualizaTaraRecipiente();
}

// The order matters: configuring decides the panel's visibility, and both later steps test it. The
// suggestion sets the rods and container before the tare is computed from them. Edit2 holds the
// product code.
void TF_ImpressaoEtiquetas::ConfiguraTarasInicio() {
    ConfiguraTaraRecipiente(Edit2->text());
    SugereRecipiente();
    AtualizaTaraRecipiente();
}

bool TF_ImpressaoEtiquetas::ProdutoPesoPadraoAutomatico() {
    // Automatic standard weight needs all three conditions: the product permits it (1), its type
    // is "A", and loteSobra is set.
    return entradaProduto->detalheInt(QStringLiteral("PERMITE_PESO_PADRAO")) == 1 &&
           entradaProduto->detalhe(QStringLiteral("TIPO_PESO_PADRAO")).toString() == u"A" && estado.loteSobra;
}

double TF_ImpressaoEtiquetas::PesoLiquidoProduto(const QString& codigoProduto) {
    return entradaProduto->PesoLiquidoProduto(codigoProduto);
}

void TF_ImpressaoEtiquetas::ConfiguraModoPesagem(bool a) {
    const EntradaProduto& p = *entradaProduto;
    // permitido excludes ProdutoPesoPadraoAutomatico. So the "A" branch below is reached only when
    // loteSobra is false, even though it tests the same two product columns.
    const bool permitido =
        p.temProduto() && entradaProduto->UsuarioUsaPesoPadrao() && !ProdutoPesoPadraoAutomatico();
    const QString tipo = p.detalhe(QStringLiteral("TIPO_PESO_PADRAO")).toString();
    // A non-zero Prix protocol means weighing on demand. Automatic printing (CheckBox2) is then
    // disabled and unchecked in every branch.
    const bool sobDemanda = parametroPeriferico.protocoloBalancaPrix != 0;
    // The automatic weighing of the line's origin; offal-type lines ("I") read the offal parameter
    // when asked to.
    const auto automaticaDaOrigem = [&](bool industrializadoComoMiudos) {
        const QString linha = contexto_->tipoProcesso();
        const char* coluna = nullptr;
        if (linha == u"D" || linha == u"E")
            coluna = "IMPRESSAO_AUTOMATICA_PRODUCAO";
        if (linha == u"M" || (linha == u"I" && industrializadoComoMiudos))
            coluna = "IMPRESSAO_AUTOMATICA_MIUDOS";
        if (linha == u"T")
            coluna = "IMPRESSAO_AUTOMATICA_TENDAL";
        return coluna && parametros->inteiro(QLatin1String(coluna)) == 1;
    };
    const auto pesagemAutomatica = [&](bool marca, bool industrializadoComoMiudos) {
        // When marca is false, CheckBox2 only gets its enabled state and keeps its current check.
        CheckBox2->setEnabled(!sobDemanda);
        if (sobDemanda)
            CheckBox2->setChecked(false);
        else if (marca)
            CheckBox2->setChecked(automaticaDaOrigem(industrializadoComoMiudos));
    };

    if (permitido && p.detalheInt(QStringLiteral("PERMITE_PESO_PADRAO")) == 1 && tipo == u"A") {
        CheckBox5->setChecked(true);
        CheckBox5->setVisible(true);
        // A portioned product keeps the standard weight locked on. Otherwise the operator may turn
        // it off, and automatic printing is forced off.
        if (p.porcionado()) {
            CheckBox5->setEnabled(false);
            CheckBox2->setEnabled(!sobDemanda);
        } else {
            CheckBox5->setEnabled(true);
            CheckBox2->setEnabled(false);
            CheckBox2->setChecked(false);
        }
        CheckBox1->setEnabled(true);
        cbPesoPadraoVariavel->setChecked(false);
        cbPesoPadraoVariavel->setVisible(false);
    } else if (permitido && tipo == u"V") {
        CheckBox5->setEnabled(false);
        CheckBox5->setChecked(false);
        CheckBox5->setVisible(false);
        // a only matters for line type "I", deciding whether it reads the offal parameter.
        pesagemAutomatica(true, a);
        CheckBox1->setEnabled(false);
        cbPesoPadraoVariavel->setChecked(true);
        cbPesoPadraoVariavel->setVisible(true);
        cbPesoPadraoVariavel->setEnabled(false);
    } else {
        CheckBox5->setEnabled(false);
        CheckBox5->setChecked(false);
        // Product entry loads a product only when it or its order item changed, a test it makes
        // before the order search moves the previous product and item on to the new ones; the
        // entry marks that load, and a lot reloaded later leaves the operator's choice alone.
        pesagemAutomatica(produtoNovo_ && Edit2->isEnabled(), true);
        CheckBox1->setEnabled(false);
        CheckBox1->setChecked(false);
        cbPesoPadraoVariavel->setChecked(false);
        cbPesoPadraoVariavel->setVisible(false);
    }
}

void TF_ImpressaoEtiquetas::AtualizaPesoPadrao() {
    // Nothing happens without the standard-weight box checked and a product loaded.
    if (!CheckBox5->isChecked() || !entradaProduto->temProduto())
        return;
    if (entradaProduto->porcionado()) {
        TEtiquetaPorcionado& porcionado = estado.etiquetaPorcionado;
        // Portioned: the label's net weight plus the current tare gives the gross weight through
        // the core's PesoPadraoBruto. The entry box is hidden because the weight comes from the
        // label.
        porcionado.pesoBruto = PesoPadraoBruto(porcionado.pesoLiquido, estado.p_tara);
        ndtPesoPadrao->setValue(porcionado.pesoBruto);
        ndtPesoPadrao->setVisible(false);
        lblPesoBruto->setText(peso(porcionado.pesoBruto));
        lblPesoLiq->setText(peso(porcionado.pesoLiquido));
        return;
    }
    ndtPesoPadrao->setVisible(true);
    // Not portioned: the net weight is the product's registered one, looked up by its
    // CODIGO_PRODUTO, and the gross weight is shown in the editable box.
    const double padrao =
        PesoLiquidoProduto(entradaProduto->detalhe(QStringLiteral("CODIGO_PRODUTO")).toString());
    const double bruto = PesoPadraoBruto(padrao, estado.p_tara);
    ndtPesoPadrao->setValue(bruto);
    lblPesoBruto->setText(peso(bruto));
    lblPesoLiq->setText(peso(padrao));
}

void TF_ImpressaoEtiquetas::ndtPesoPadraoEnter() {
    // Confirmation stays off while a weight is being typed; the exit handler turns it back on.
    BitBtn3->setEnabled(false);
    LedConfirma->setEnabled(false);
}

void TF_ImpressaoEtiquetas::ndtPesoPadraoExit() {
    const double digitado = ndtPesoPadrao->value();
    // Any non-zero value, even a negative one, re-enables confirmation. The recalculation below
    // needs a positive value and the standard weight on, so typing 0 turns confirmation off and
    // leaves the labels as they were.
    LedConfirma->setEnabled(digitado != 0);
    BitBtn3->setEnabled(digitado != 0);
    if (!CheckBox5->isChecked() || digitado <= 0)
        return;
    const PesoPadraoDigitado p =
        PesoDoPadraoDigitado(digitado, estado.p_tara, estado.vUtilizaEmbalagemPlastica,
                             estado.peso_embalagem_agregado, estado.taraAgregada);
    // Peso_Gravar is the weight kept for recording, and it is also the net weight label.
    estado.Peso_Gravar = p.Peso_Gravar;
    lblPesoBruto->setText(peso(p.bruto));
    lblPesoLiq->setText(peso(p.Peso_Gravar));
}

}  // namespace norix::station
