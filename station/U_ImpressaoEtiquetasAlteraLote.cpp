/*
 * Asks for a production lot number, checks it through TrocaLote, shows the lot's description and
 * keeps the result in `lote`. A check runs when focus leaves the field, right after a lookup pick,
 * and on OK when the text is new or still unmatched. `validado_` holds the text last checked, so
 * leaving the field again with the same text does not repeat the check. OK and Cancel record the
 * closing button in botaoSaida and close the dialog with Accepted or Rejected.
 */
#include "U_ImpressaoEtiquetasAlteraLote.h"

#include "C_PesquisaGlobal5.h"
#include "LoteProducao.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norix::station {

namespace {
// Passed with the invalid-lot message to MostraMensagemPadrao.
constexpr int kTamanhoMensagem = 15;
}

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(TrocaLote& troca, QWidget* parent)
    : forms::TFilter5(parent), troca_(troca) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"));
    setWindowTitle(QStringLiteral("Informe o Lote"));
    auto* corpo = new QWidget(this);
    auto* grade = new QGridLayout(corpo);
    Label1 = new QLabel(QStringLiteral("Lote"), corpo);
    Edit1 = new QLineEdit(corpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Only digits from 0 to 999999999 are accepted, so the lot text stays within nine digits; an
    // empty field becomes "0" when it is checked.
    Edit1->setValidator(new QIntValidator(0, 999999999, Edit1));
    Label1->setBuddy(Edit1);
    SpeedButton3 = new QPushButton(QStringLiteral("..."), corpo);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setToolTip(QStringLiteral("Pesquisa Lote (F3)"));
    // The button never takes focus, so clicking it does not end editing in Edit1, and no focus-out
    // check runs before the lookup.
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    SpeedButton3->setAutoDefault(false);
    Label16 = new QLabel(corpo);
    Label16->setObjectName(QStringLiteral("Label16"));
    CheckBox1 = new QCheckBox(QStringLiteral("Alterar Definitivo"), corpo);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(Edit1, 0, 1);
    grade->addWidget(SpeedButton3, 0, 2);
    grade->addWidget(Label16, 1, 0, 1, 3);
    grade->addWidget(CheckBox1, 2, 0, 1, 3);
    clientLayout()->addWidget(corpo);
    Edit1->installEventFilter(this);

    // The base OK and Cancel handlers are replaced, so closing always goes through OkClick's check
    // or CancelClick's botaoSaida.
    disconnect(SpeedButton2, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton2Click);
    disconnect(SpeedButton1, &QPushButton::clicked, this, &forms::TFilter5::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetasAlteraLote::OkClick));
    connect(SpeedButton1, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetasAlteraLote::CancelClick));
    connect(SpeedButton3, &QPushButton::clicked, this,
            errors::guard(this, &TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click));
}

void TF_ImpressaoEtiquetasAlteraLote::showEvent(QShowEvent* event) {
    forms::TFilter5::showEvent(event);
    // Focus goes to the lot field on every show, so typing can start at once.
    Edit1->setFocus(Qt::OtherFocusReason);
}

bool TF_ImpressaoEtiquetasAlteraLote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup does not trigger a check. Neither does
        // leaving the field with the text last checked, so an invalid lot warns once instead of on
        // each focus change.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason &&
            Edit1->text() != validado_)
            errors::guarded([this] { ValidaLoteInformado(); });
    }
    return forms::TFilter5::eventFilter(watched, event);
}

bool TF_ImpressaoEtiquetasAlteraLote::FormKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && focusWidget() == Edit1) {
        SpeedButton3Click();
        return true;
    }
    return forms::TFilter5::FormKeyPress(event);
}

bool TF_ImpressaoEtiquetasAlteraLote::ValidaLoteInformado() {
    // An empty field is sent to TrocaLote as "0" rather than as empty text.
    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(QStringLiteral("0"));
    // Recorded before the lookup, so even a refused text counts as checked and the focus-out
    // filter will not warn again for it; OkClick still rechecks because `lote` is then empty.
    validado_ = Edit1->text();
    lote = troca_.ValidaLoteInformado(Edit1->text());
    if (lote) {
        Label16->setText(lote->descricao);
        return true;
    }
    Label16->clear();
    forms::MostraMensagemPadrao(TrocaLote::mensagemLoteInvalido, kTamanhoMensagem, true);
    Edit1->setFocus(Qt::OtherFocusReason);
    return false;
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click() {
    forms::TF_PesquisaGlobal5 pesquisa(this);
    QVariant escolhido;
    if (!pesquisa.Open(troca_.PesquisaLotes(), 1, escolhido) || escolhido.isNull())
        return;
    // Checked here at once because the lookup button leaves focus in Edit1, so no focus-out
    // follows.
    Edit1->setText(TextoNumeroLote(escolhido));
    ValidaLoteInformado();
}

void TF_ImpressaoEtiquetasAlteraLote::OkClick() {
    // Checks again only when the text changed since the last check or no lot was found for it,
    // e.g. typing a number and clicking OK without leaving the field.
    if ((Edit1->text() != validado_ || !lote) && !ValidaLoteInformado())
        return;
    if (!lote)
        return;
    botaoSaida = 1;
    done(Accepted);
}

void TF_ImpressaoEtiquetasAlteraLote::CancelClick() {
    botaoSaida = 2;
    done(Rejected);
}

}  // namespace norix::station
