/*
 * A non-modal window showing the production balance of the current order. A timer runs while the
 * window is shown. Each tick asks fonte for the order, product and operation, reloads saldo's
 * query, and copies its columns into the labels. The labels go blank when the query is inactive or
 * returns no row. The timer starts and stops only on the program's own show and hide.
 */
#include "U_ImpressaoEtiquetaSaldoProducao.h"

#include "seam/Seam.h"

#include "errors/UnexpectedErrors.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace norix::station {

namespace {

// Creates a bold label of the given point size, named so it can be found by object name.
QLabel* valor(QWidget* dono, const char* nome, int pontos) {
    auto* l = new QLabel(dono);
    l->setObjectName(QLatin1String(nome));
    QFont fonte = l->font();
    fonte.setPointSize(pontos);
    fonte.setBold(true);
    l->setFont(fonte);
    return l;
}

// A group box holding one right-aligned 20-point label. The label is handed back through rotulo so
// the caller keeps a pointer to it.
QGroupBox* grupo(QWidget* dono, const QString& titulo, QLabel*& rotulo, const char* nome) {
    auto* g = new QGroupBox(titulo, dono);
    rotulo = valor(g, nome, 20);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (new QVBoxLayout(g))->addWidget(rotulo);
    return g;
}

}  // namespace

TF_ImpressaoEtiquetaSaldoProducao::TF_ImpressaoEtiquetaSaldoProducao(QWidget* parent)
    : forms::TF_Pesquisa5(parent), saldo(this) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaSaldoProducao"));
    setWindowTitle(QStringLiteral("Saldo Produção"));
    setModal(false);
    // The window keeps its system menu but has no minimize or maximize buttons.
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint) & ~Qt::WindowMinMaxButtonsHint);

    lblOrdemProducao = valor(this, "lblOrdemProducao", 12);
    lblContrato = valor(this, "lblContrato", 12);
    lblCliente = valor(this, "lblCliente", 12);
    lblQuantidadeEstimada = valor(this, "lblQuantidadeEstimada", 16);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Ordem de Produção"), lblOrdemProducao);
    campos->addRow(QStringLiteral("Contrato"), lblContrato);
    campos->addRow(QStringLiteral("Cliente"), lblCliente);
    campos->addRow(QStringLiteral("Quantidade Estimada"), lblQuantidadeEstimada);
    gbProduzida = grupo(this, QStringLiteral("Produzida"), lblProduzida, "lblProduzida");
    gbFaltaProduzir = grupo(this, QStringLiteral("Falta Produzir"), lblFaltaProduzir, "lblFaltaProduzir");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addWidget(gbProduzida);
    layout->addWidget(gbFaltaProduzir);

    TimerSaldo = new seam::Timer(this);
    TimerSaldo->setObjectName(QStringLiteral("TimerSaldo"));
    TimerSaldo->setInterval(intervaloSaldo);
    connect(TimerSaldo, &seam::Timer::timeout, this,
            errors::guard(this, &TF_ImpressaoEtiquetaSaldoProducao::TimerSaldoTimer));
}

// Shows from the window system are skipped, so only the program's own show starts the timer.
void TF_ImpressaoEtiquetaSaldoProducao::showEvent(QShowEvent* event) {
    forms::TF_Pesquisa5::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Hides from the window system (such as minimising) leave the timer running. Only the program's
// own hide stops it.
void TF_ImpressaoEtiquetaSaldoProducao::hideEvent(QHideEvent* event) {
    forms::TF_Pesquisa5::hideEvent(event);
    if (!event->spontaneous())
        FormClose();
}

void TF_ImpressaoEtiquetaSaldoProducao::FormShow() {
    TimerSaldo->start();
}

void TF_ImpressaoEtiquetaSaldoProducao::FormClose() {
    TimerSaldo->stop();
}

void TF_ImpressaoEtiquetaSaldoProducao::TimerSaldoTimer() {
    // Without fonte, a default-constructed FonteSaldo is used. The operation is passed only as
    // whether it equals "RE".
    const FonteSaldo f = fonte ? fonte() : FonteSaldo{};
    saldo.atualiza(f.idTabelaPcp, f.sequencialProduto, f.Operacao == u"RE");
    Q_SaldoProducaoAfterOpen();
}

void TF_ImpressaoEtiquetaSaldoProducao::Q_SaldoProducaoAfterOpen() {
    const db::Query& q = *saldo.Q_SaldoProducao;
    // An inactive or empty query blanks every label instead of reading columns.
    const bool vazio = !q.active() || q.isEmpty();
    auto texto = [&](const char* coluna) { return vazio ? QString() : q.asString(QLatin1String(coluna)); };
    auto quantidade = [&](const char* coluna) {
        return vazio ? QString() : FormataQuantidade(q.asFloat(QLatin1String(coluna)));
    };
    lblOrdemProducao->setText(texto("ID_TABELA_PCP"));
    lblContrato->setText(texto("CONTRATO"));
    lblCliente->setText(texto("CLIENTE"));
    lblQuantidadeEstimada->setText(quantidade("QUANTIDADE_PRODUZIR"));
    lblProduzida->setText(quantidade("QUANTIDADE_PRODUZIDA"));
    lblFaltaProduzir->setText(quantidade("FALTA_PRODUZIR"));
}

}  // namespace norix::station
