/*
 * The dialog where the operator reads a pre-label and, when the core allows it, a piece count,
 * with every check done by the LeituraPreEtiqueta core. The event filter turns a field's loss of
 * focus into edtEtiquetaExit or edtQtdePecasExit. Those send the text to the core and, on a
 * refusal, show the standard message and put the focus back in the field. While an exit handler
 * runs, saindo_ makes the filter ignore the focus changes its own messages cause. Confirm closes
 * with Accepted only when the core raises no objection; cancel and Esc close with Rejected.
 */
#include "U_LeituraPreEtiqueta.h"

#include "KeyNavigation.h"
#include "U_ImpressaoEtiquetas.h"
#include "U_MensagemPadrao.h"
#include "errors/UnexpectedErrors.h"
#include "seam/ProductionSeam.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace norix::station {

namespace {
constexpr int kAlturaToque = 48;
}

TF_LeituraPreEtiqueta::TF_LeituraPreEtiqueta(TF_ImpressaoEtiquetas& estacao, LeituraPreEtiqueta& leitura_)
    : QDialog(&estacao), leitura(leitura_), estacao_(estacao) {
    setObjectName(QStringLiteral("F_LeituraPreEtiqueta"));
    setWindowTitle(QStringLiteral("Leitura de Pré-Etiqueta"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont fonte = font();
    fonte.setPointSize(14);
    setFont(fonte);

    auto* corpo = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    edtEtiqueta = new QLineEdit(this);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    edtEtiqueta->setMinimumHeight(kAlturaToque);
    edtEtiqueta->setMinimumWidth(360);
    edtQtdePecas = new QLineEdit(this);
    edtQtdePecas->setObjectName(QStringLiteral("edtQtdePecas"));
    edtQtdePecas->setMinimumHeight(kAlturaToque);
    campos->addRow(QStringLiteral("Pré-Etiqueta"), edtEtiqueta);
    campos->addRow(QStringLiteral("Quantidade Peças"), edtQtdePecas);
    corpo->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // Starts disabled; AtualizaConfirmar enables it once the core's PodeConfirmar holds.
    btnConfirmar->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    for (QPushButton* b : {btnConfirmar, btnCancelar}) {
        b->setMinimumHeight(kAlturaToque);
        // Without auto-default, Enter in a field does not press a button as the dialog's default;
        // teclaPrevia handles Enter instead.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    corpo->addLayout(botoes);

    edtEtiqueta->installEventFilter(this);
    edtQtdePecas->installEventFilter(this);
    teclas_ = new forms::KeyPreview(this, [this](QKeyEvent* e) { return teclaPrevia(e); });
    connect(btnConfirmar, &QPushButton::clicked, this,
            errors::guard(this, &TF_LeituraPreEtiqueta::btnConfirmarClick));
    connect(btnCancelar, &QPushButton::clicked, this,
            errors::guard(this, &TF_LeituraPreEtiqueta::btnCancelarClick));
}

int TF_LeituraPreEtiqueta::ShowModal() {
    return seam::exec(*this);
}

void TF_LeituraPreEtiqueta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TF_LeituraPreEtiqueta::FormShow() {
    edtEtiqueta->setFocus(Qt::OtherFocusReason);
    // When disabled the field turns grey; enabling it here sets no style back.
    const bool habilitada = leitura.quantidadeHabilitada();
    edtQtdePecas->setEnabled(habilitada);
    if (!habilitada)
        edtQtdePecas->setStyleSheet(QStringLiteral("background: #d4d0c8;"));
}

void TF_LeituraPreEtiqueta::QuantidadeSomenteLeitura(bool somenteLeitura) {
    edtQtdePecas->setReadOnly(somenteLeitura);
    edtQtdePecas->setStyleSheet(somenteLeitura ? QStringLiteral("background: #d4d0c8;")
                                               : QStringLiteral("background: white;"));
}

bool TF_LeituraPreEtiqueta::teclaPrevia(QKeyEvent* event) {
    // Return and keypad Enter in either field move the focus on, so the field left gets its exit
    // check through the event filter; any other key or widget returns false.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == edtEtiqueta || focusWidget() == edtQtdePecas) {
            focusNextChild();
            return true;
        }
    }
    return false;
}

bool TF_LeituraPreEtiqueta::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !saindo_) {
        const Qt::FocusReason razao = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus because the window was deactivated or a popup opened is not the
        // operator leaving the field, so no check runs. A tab, a click or Enter all do run it.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) {
            if (watched == edtEtiqueta)
                errors::guarded([this] { edtEtiquetaExit(); });
            else if (watched == edtQtdePecas)
                errors::guarded([this] { edtQtdePecasExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_LeituraPreEtiqueta::recusa(const QString& mensagem, QLineEdit* campo) {
    forms::MostraMensagemPadrao(mensagem, LeituraPreEtiqueta::kTamanhoMensagem, false);
    // The focus goes back to the refused field so the operator types again; a dialog already
    // closed gets no focus.
    if (isVisible())
        campo->setFocus(Qt::OtherFocusReason);
}

void TF_LeituraPreEtiqueta::edtEtiquetaExit() {
    // Set before the core is called, because the message box and setFocus produce new FocusOut
    // events. The scope guard clears it on every return path.
    saindo_ = true;
    const auto fim = qScopeGuard([this] { saindo_ = false; });
    // No value means there is nothing to do. An empty text means accepted, and any other text is
    // the refusal to show.
    const std::optional<QString> lida = leitura.LeEtiqueta(edtEtiqueta->text());
    if (!lida)
        return;
    if (!lida->isEmpty())
        return recusa(*lida, edtEtiqueta);
    // With pre-weighing the count comes from the pre-label's line and cannot be typed.
    QuantidadeSomenteLeitura(estacao_.estado.vUtilizaPrePesagem);
    estacao_.EntraProdutoPreEtiqueta(leitura.linha->codigo_produto);
    const QString conferida = leitura.ConfereEtiqueta();
    // The count is filled in before the ConfereEtiqueta result is looked at, so it stays shown
    // even when that check refuses.
    if (leitura.vID_PreEtiqueta != 0 && edtQtdePecas->isReadOnly())
        edtQtdePecas->setText(QString::number(leitura.linha->pecas));
    if (!conferida.isEmpty())
        return recusa(conferida, edtEtiqueta);
    // When the count is not read from a label, the core's FQtdePecas fills the field and a
    // confirmation is tried at once.
    if (!leitura.leQuantidadeEmEtiqueta()) {
        edtQtdePecas->setText(leitura.FQtdePecas);
        btnConfirmarClick();
        return;
    }
    edtQtdePecas->setFocus(Qt::OtherFocusReason);
    AtualizaConfirmar();
}

bool TF_LeituraPreEtiqueta::edtQtdePecasExit() {
    // A disabled or read-only field has nothing to check and counts as accepted.
    if (!edtQtdePecas->isEnabled() || edtQtdePecas->isReadOnly())
        return true;
    saindo_ = true;
    const auto fim = qScopeGuard([this] { saindo_ = false; });
    const QString recusada = leitura.SaiQuantidade(edtQtdePecas->text());
    if (!recusada.isEmpty()) {
        recusa(recusada, edtQtdePecas);
        return false;
    }
    AtualizaConfirmar();
    // With pre-weighing an accepted count confirms without waiting for the button.
    if (estacao_.estado.vUtilizaPrePesagem)
        btnConfirmarClick();
    return true;
}

void TF_LeituraPreEtiqueta::AtualizaConfirmar() {
    btnConfirmar->setEnabled(leitura.PodeConfirmar());
}

void TF_LeituraPreEtiqueta::btnConfirmarClick() {
    const QString recusada = leitura.RecusaConfirmar();
    if (!recusada.isEmpty())
        return recusa(recusada, edtEtiqueta);
    done(Accepted);
}

void TF_LeituraPreEtiqueta::btnCancelarClick() {
    // Cancelling, and Esc through reject, turns off the station's automatic pre-label reading
    // before closing.
    estacao_.estado.vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    done(Rejected);
}

void TF_LeituraPreEtiqueta::reject() {
    btnCancelarClick();
}

}  // namespace norix::station
