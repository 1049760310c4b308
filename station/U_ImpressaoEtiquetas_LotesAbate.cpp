// The slaughter-lot panel: the grid where the operator lists the slaughter lots of the next box and
// their pieces. The grid's rows, its posting rules and the lots of the order live in the core
// (LotesAbate); these handlers pass on what is typed, show the rows and the box's piece count, and
// pause weighing while the list is being edited.
#include "U_ImpressaoEtiquetas.h"

#include "FiltroFoco.h"
#include "FloorLook.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace norix::station {

namespace {

const QString kInformeLotes = QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!");
// The grid's fixed height holds the header plus this many rows, and longer lists scroll. For
// example, a 25 px header and 30 px rows give 25 + 4 × 30 + 4 = 149 px.
constexpr int kLinhasVisiveis = 4;

// Enter and Ctrl+Del in the grid's boxes go to the grid's key handler.
class TeclasGrade : public QObject {
public:
    // The filter is a child of its box, so it is destroyed along with the box, and it installs
    // itself on that box.
    TeclasGrade(QLineEdit* caixa, std::function<bool(QKeyEvent*)> tecla)
        : QObject(caixa), tecla_(std::move(tecla)) {
        caixa->installEventFilter(this);
    }

protected:
    // A key press is swallowed only when the handler returns true. Any other key, and every other
    // kind of event, reaches the box as usual, so typing digits keeps working.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            bool tratada = false;
            errors::guarded([&] { tratada = tecla_(static_cast<QKeyEvent*>(evento)); });
            if (tratada)
                return true;
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<bool(QKeyEvent*)> tecla_;
};

// A null value shows as an empty cell or box instead of the variant's own conversion.
QString texto(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Resizing to the list's size drops any extra rows. Each cell gets a new item, which replaces the
// one there. Column 0 goes through TextoNumeroLote, column 1 is plain text.
void preenche(QTableWidget& grade, const QList<QPair<QVariant, QVariant>>& linhas) {
    grade.setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        grade.setItem(i, 0, new QTableWidgetItem(TextoNumeroLote(linhas[i].first)));
        grade.setItem(i, 1, new QTableWidgetItem(texto(linhas[i].second)));
    }
}

}  // namespace

// The grid is read-only and takes no focus. Rows are typed into the two boxes below it and reach
// the grid only through MostraLotesAbate.
void TF_ImpressaoEtiquetas::CriaPainelLoteAbate() {
    auto* layout = new QVBoxLayout(pnlLoteAbate);
    layout->setContentsMargins(2, 2, 2, 2);
    GroupBox3 = new QGroupBox(QStringLiteral("Lote Abate (F3)"), pnlLoteAbate);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    layout->addWidget(GroupBox3);
    auto* grade = new QGridLayout(GroupBox3);

    DBCtrlGrid3 = new QTableWidget(0, 2, GroupBox3);
    DBCtrlGrid3->setObjectName(QStringLiteral("DBCtrlGrid3"));
    DBCtrlGrid3->setHorizontalHeaderLabels({QStringLiteral("Número Lote"), QStringLiteral("Qtd de peças")});
    DBCtrlGrid3->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBCtrlGrid3->verticalHeader()->setVisible(false);
    DBCtrlGrid3->verticalHeader()->setDefaultSectionSize(forms::look::buttonMinHeight - 10);
    DBCtrlGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBCtrlGrid3->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid3->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid3->setFocusPolicy(Qt::NoFocus);
    DBCtrlGrid3->setFixedHeight(DBCtrlGrid3->horizontalHeader()->sizeHint().height() +
                                kLinhasVisiveis * DBCtrlGrid3->verticalHeader()->defaultSectionSize() + 4);
    grade->addWidget(DBCtrlGrid3, 0, 0, 1, 2);

    // The current row's two boxes, as the grid's row being typed.
    auto* numero = new QLineEdit(GroupBox3);
    numero->setObjectName(QStringLiteral("edtNumeroLote"));
    auto* pecas = new QLineEdit(GroupBox3);
    pecas->setObjectName(QStringLiteral("edtQtdPecasLote"));
    for (QLineEdit* caixa : {numero, pecas}) {
        // The validator accepts only digits up to 999999999, so a box holds either nothing or a
        // non-negative integer that fits an int. An empty box is an accepted state, and the edit
        // handlers turn it into null.
        caixa->setValidator(new QIntValidator(0, 999999999, caixa));
        caixa->setMinimumHeight(forms::look::buttonMinHeight - 8);
    }
    auto* rotuloNumero = new QLabel(QStringLiteral("Número Lote"), GroupBox3);
    rotuloNumero->setBuddy(numero);
    auto* rotuloPecas = new QLabel(QStringLiteral("Qtd de peças"), GroupBox3);
    rotuloPecas->setBuddy(pecas);
    grade->addWidget(rotuloNumero, 1, 0);
    grade->addWidget(rotuloPecas, 1, 1);
    grade->addWidget(numero, 2, 0);
    grade->addWidget(pecas, 2, 1);
    cxNumeroLote = numero;
    cxPecasLote = pecas;
    // Focusing the panel or its group lands on the lot number box.
    pnlLoteAbate->setFocusProxy(numero);
    GroupBox3->setFocusProxy(numero);

    b_confirmaLote = new QPushButton(QStringLiteral("Confirma (F5)"), GroupBox3);
    b_confirmaLote->setObjectName(QStringLiteral("b_confirmaLote"));
    b_confirmaLote->setMinimumHeight(forms::look::buttonMinHeight);
    b_confirmaLote->setAutoDefault(false);
    b_confirmaLote->setFocusPolicy(Qt::TabFocus);
    // The button stays disabled until EditandoLotesAbate enables it, and b_confirmaLoteClick
    // disables it again after a successful confirm.
    b_confirmaLote->setEnabled(false);
    grade->addWidget(b_confirmaLote, 3, 0, 1, 2);
}

void TF_ImpressaoEtiquetas::CriaPainelResumoLote() {
    auto* layout = new QVBoxLayout(pnlResumoLote);
    layout->setContentsMargins(0, 0, 0, 0);
    grdResumoLote = new QTableWidget(0, 2, pnlResumoLote);
    grdResumoLote->setObjectName(QStringLiteral("grdResumoLote"));
    grdResumoLote->setHorizontalHeaderLabels({QStringLiteral("Lote Abate"), QStringLiteral("Quantidade")});
    grdResumoLote->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdResumoLote->verticalHeader()->setVisible(false);
    grdResumoLote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResumoLote->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(grdResumoLote);
}

// The summary shows the rows of the box being built, by lot number, not the sequence shown in the
// editing grid.
void TF_ImpressaoEtiquetas::ResumoLoteDaCaixa() {
    QList<QPair<QVariant, QVariant>> linhas;
    for (const LinhaLoteAbate& linha : lotesAbate->linhas())
        linhas.append({linha.numero_lote, linha.quantidade_peca});
    preenche(*grdResumoLote, linhas);
}

// The summary is refreshed only when it is on screen. The clicked row's ID_LOTE_ENTRADA from the
// order summary query picks the box whose lots are loaded.
void TF_ImpressaoEtiquetas::DBCtrlGrid1Click(const QModelIndex& indice) {
    if (!pnlResumoLote->isVisible() || !indice.isValid())
        return;
    const db::Query& resumo = *ordens->Q_Resumo;
    const int coluna = resumo.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    // fieldIndex gives a negative index when the column is absent, and that case is treated like a
    // null value.
    const QVariant caixa = coluna >= 0 ? resumo.value(indice.row(), coluna) : QVariant();
    if (caixa.isNull())
        return;  // a label still being registered: its lots are those shown
    // ResumoLote loads Q_ResumoLote for this box, and the loop below reads it from its first
    // record to its end.
    lotesAbate->ResumoLote(caixa);
    QList<QPair<QVariant, QVariant>> linhas;
    db::Query& q = *lotesAbate->Q_ResumoLote;
    for (q.first(); !q.eof(); q.next())
        linhas.append(
            {q.fieldByName(QStringLiteral("numero_lote")), q.fieldByName(QStringLiteral("quantidade_peca"))});
    preenche(*grdResumoLote, linhas);
}

// Each edit handler calls EditandoLotesAbate first, so any touch of the grid or its boxes pauses
// weighing before the rows change.
void TF_ImpressaoEtiquetas::LigaLotesAbate() {
    ligaEvento("DBCtrlGrid1Click", DBCtrlGrid1, &QListView::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::DBCtrlGrid1Click));
    ligaEvento("b_confirmaLoteClick", b_confirmaLote, &QPushButton::clicked,
               errors::guard(this, &TF_ImpressaoEtiquetas::b_confirmaLoteClick));
    ligaEvento("DBCtrlGrid3Click", DBCtrlGrid3, &QTableWidget::cellClicked, [this](int linha, int) {
        errors::guarded([&] {
            EditandoLotesAbate();
            // A refused move leaves the rows as they are and sends focus to the field the refusal
            // names.
            if (const auto recusa = lotesAbate->vaiPara(linha))
                return RecusaLoteAbateGrade(*recusa);
            MostraLotesAbate();
        });
    });
    ligaEvento("Q_LoteAbateSequencia", cxNumeroLote, &QLineEdit::textEdited, [this](const QString& t) {
        errors::guarded([&] {
            EditandoLotesAbate();
            // Clearing the box stores null, not an empty string.
            lotesAbate->defineSequencia(t.isEmpty() ? QVariant() : QVariant(t));
            // Only the grid is redrawn here. The boxes keep the text being typed instead of being
            // rewritten under the cursor.
            MostraLotesAbate(false);
        });
    });
    ligaEvento("Q_LoteAbatePecas", cxPecasLote, &QLineEdit::textEdited, [this](const QString& t) {
        errors::guarded([&] {
            EditandoLotesAbate();
            lotesAbate->definePecas(t.isEmpty() ? QVariant() : QVariant(t));
            MostraLotesAbate(false);
        });
    });
    // Each filter captures its own box, so the key handler can tell which box received Enter.
    for (QLineEdit* caixa : {cxNumeroLote, cxPecasLote})
        ligaFiltro("DBCtrlGrid3KeyDown", caixa, new TeclasGrade(caixa, [this, caixa](QKeyEvent* e) {
                       return DBCtrlGrid3KeyDown(caixa, e->key(), e->modifiers());
                   }));
    // Entering the grid's group from another control of the station. The connection goes with the
    // focus filters, which the station removes before its controls go away.
    auto* entrada = new QObject(this);
    entrada->setObjectName(FiltroFoco::nome());
    // The handler fires only when focus moves from a widget of this window that is outside the
    // group to a widget inside it. Moves within the group, and focus arriving from no widget, do
    // not count.
    connect(qApp, &QApplication::focusChanged, entrada, [this](QWidget* antes, QWidget* agora) {
        if (agora && antes && antes->window() == this && GroupBox3->isAncestorOf(agora) &&
            !GroupBox3->isAncestorOf(antes))
            errors::guarded([this] { GroupBox3Enter(); });
    });
}

// The last lot informed is loaded before weighing is paused and the confirm button is enabled.
void TF_ImpressaoEtiquetas::GroupBox3Enter() {
    CarregaUltimoLoteInformado();
    EditandoLotesAbate();
}

// The confirm button is enabled here, and HabilitaConfirmacao is called with false on every edit.
void TF_ImpressaoEtiquetas::EditandoLotesAbate() {
    // No box is weighed while its lots are being listed: "Confirma (F5)" lets the scale in again.
    estado.pesagemAtiva = false;
    b_confirmaLote->setEnabled(true);
    HabilitaConfirmacao(false);
}

// Ctrl+Del deletes the current row. Enter in the number box moves to the pieces box. Enter in the
// pieces box returns to the number box and inserts the row when both boxes hold text. These keys
// return true so the box never sees them, and all other keys return false.
bool TF_ImpressaoEtiquetas::DBCtrlGrid3KeyDown(QLineEdit* caixa, int tecla,
                                               Qt::KeyboardModifiers modificadores) {
    if (tecla == Qt::Key_Delete && modificadores.testFlag(Qt::ControlModifier)) {
        EditandoLotesAbate();
        lotesAbate->exclui();
        SomaPecasLoteAbate();
        MostraLotesAbate();
        return true;
    }
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)
        return false;
    if (caixa == cxNumeroLote) {
        cxPecasLote->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Completeness is read before focus moves, since the insert works on what both boxes hold.
    const bool completa =
        !cxNumeroLote->text().trimmed().isEmpty() && !cxPecasLote->text().trimmed().isEmpty();
    cxNumeroLote->setFocus(Qt::TabFocusReason);
    if (completa) {
        EditandoLotesAbate();
        // The piece total is recomputed only for an accepted row. The refusal message comes after
        // the redraw so its focus move wins over the move to the number box above.
        const auto recusa = lotesAbate->insere();
        if (!recusa)
            SomaPecasLoteAbate();
        MostraLotesAbate();
        if (recusa)
            RecusaLoteAbateGrade(*recusa);
    }
    return true;
}

// The rows are checked for emptiness before they are posted and again after, because posting can
// leave none. The piece total, the scale and the button follow only when rows remain.
void TF_ImpressaoEtiquetas::b_confirmaLoteClick() {
    if (lotesAbate->linhas().isEmpty()) {
        forms::MostraMensagemPadrao(kInformeLotes, RecusaLoteAbate::tamanhoFonte, true);
        cxNumeroLote->setFocus(Qt::TabFocusReason);
        return;
    }
    if (const auto recusa = lotesAbate->assenta()) {
        MostraLotesAbate();
        return RecusaLoteAbateGrade(*recusa);
    }
    MostraLotesAbate();
    if (lotesAbate->linhas().isEmpty()) {  // only a row begun and left empty
        forms::MostraMensagemPadrao(kInformeLotes, RecusaLoteAbate::tamanhoFonte, true);
        cxNumeroLote->setFocus(Qt::TabFocusReason);
        return;
    }
    SomaPecasLoteAbate();
    // Weighing resumes here only when the station has no scale file. Otherwise pesagemAtiva stays
    // false as EditandoLotesAbate left it.
    if (contexto_->arquivo_balanca.isEmpty()) {
        estado.pesagemAtiva = true;
        LimpaBuffersBalanca();  // nothing the scale sent while the lots were typed
    }
    b_confirmaLote->setEnabled(false);
    if (BitBtn3->isEnabled())
        BitBtn3->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::TabFocusReason);  // out of the grid: typing there again pauses weighing
}

// The tare is refreshed right after the spin box takes the new piece count, so it follows every
// insert, delete and confirm.
void TF_ImpressaoEtiquetas::SomaPecasLoteAbate() {
    AdrockSpinEdit1->setValue(lotesAbate->somaPecas());
    Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::RecusaLoteAbateGrade(const RecusaLoteAbate& recusa) {
    forms::MostraMensagemPadrao(recusa.mensagem, RecusaLoteAbate::tamanhoFonte, true);
    // The refusal's field decides where focus goes: the pieces box for Pecas, and the number box
    // for any other field.
    QWidget* foco = recusa.foco == RecusaLoteAbate::Campo::Pecas ? cxPecasLote : cxNumeroLote;
    // Focus is set only on a box that can take it.
    if (foco->isVisible() && foco->isEnabled())
        foco->setFocus(Qt::TabFocusReason);
}

// Existing cells are reused and missing ones created, and shrinking the row count removes extra
// rows. Column 0 shows the row's sequence, and column 1 its pieces.
void TF_ImpressaoEtiquetas::MostraLotesAbate(bool caixas) {
    const QList<LinhaLoteAbate>& linhas = lotesAbate->linhas();
    DBCtrlGrid3->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const QVariant valores[] = {linhas[i].sequencia, linhas[i].quantidade_peca};
        for (int coluna = 0; coluna < 2; ++coluna) {
            QTableWidgetItem* item = DBCtrlGrid3->item(i, coluna);
            if (!item) {
                item = new QTableWidgetItem;
                DBCtrlGrid3->setItem(i, coluna, item);
            }
            item->setText(texto(valores[coluna]));
        }
    }
    // A negative current row means there is none, and the selection is cleared.
    const int atual = lotesAbate->linhaAtual();
    if (atual >= 0) {
        DBCtrlGrid3->selectRow(atual);
        DBCtrlGrid3->scrollToItem(DBCtrlGrid3->item(atual, 0));
    } else {
        DBCtrlGrid3->clearSelection();
    }
    // Callers that are typing pass false so their box text is left alone.
    if (!caixas)
        return;
    // With no current row, both boxes are emptied for a new row.
    const LinhaLoteAbate* linha = lotesAbate->atual();
    cxNumeroLote->setText(linha ? texto(linha->sequencia) : QString());
    cxPecasLote->setText(linha ? texto(linha->quantidade_peca) : QString());
}

}  // namespace norix::station
