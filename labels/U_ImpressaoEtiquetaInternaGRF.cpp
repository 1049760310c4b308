/*
 * Builds the package-selection window: one tab shows the graphics packages through a tickable
 * selection model over grf.Q_Grf, the other shows the layouts read-only over grf.Q_Layout. The
 * form only wires widgets to its ImpressaoGRF member, which does the loading, ticking, preparing
 * and leaving. Each show started by the program reopens the packages and enables "&Arquivos" only
 * when that succeeds. "&Arquivos" asks grf to prepare the files and, when it gets a port back,
 * opens the sending dialog modally over the same grf; "&Porta" opens the port dialog modally.
 */
#include "U_ImpressaoEtiquetaInternaGRF.h"

#include "ModeloSelecao.h"
#include "U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "U_PortaImpressao.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace norix::labels {

TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget* parent)
    : forms::TF_Single_Form5(parent), grf(this) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"));
    setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));
    btnConfirmar = toolBar().addButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Arquivos"),
                                       QStringLiteral("Envia .GRF para a Impressora"));
    btnPorta = toolBar().addButton(QStringLiteral("btnPorta"), QStringLiteral("&Porta"),
                                   QStringLiteral("Porta Impressora"));
    // The tool buttons read left to right: "&Arquivos", "&Porta", "&Sair".
    if (auto* barra = qobject_cast<QBoxLayout*>(B_Sair->parentWidget()->layout())) {
        barra->removeWidget(B_Sair);
        barra->insertWidget(barra->indexOf(btnPorta) + 1, B_Sair);
    }
    // Every handler on this form tied to B_Sair's click is dropped, so leaving runs only
    // B_SairClick, which tells ImpressaoGRF before closing.
    disconnect(B_Sair, &QPushButton::clicked, this, nullptr);
    connect(B_Sair, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::B_SairClick);

    PageControl1 = new QTabWidget(this);
    auto* paginaPacotes = new QWidget(PageControl1);
    DBGrid1 = new QTableView(paginaPacotes);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The packages use a ModeloSelecao so rows can be ticked; the layouts tab uses a plain
    // QueryModel with editing turned off, since it only shows what the order needs.
    pacotes_ = new ModeloSelecao(grf.Q_Grf, this);
    pacotes_->setDisplayLabel(QStringLiteral("ID_PACOTE_GRF"), QStringLiteral("Código Pacote"));
    pacotes_->setDisplayLabel(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Pacote"));
    DBGrid1->setModel(pacotes_);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    b_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), paginaPacotes);
    b_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), paginaPacotes);
    b_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), paginaPacotes);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(b_SelecionarTodos);
    botoes->addWidget(b_DesmarcarTodos);
    botoes->addWidget(b_InverterSelecao);
    botoes->addStretch();
    auto* pacotes = new QVBoxLayout(paginaPacotes);
    pacotes->addWidget(DBGrid1, 1);
    pacotes->addLayout(botoes);
    PageControl1->addTab(paginaPacotes, QStringLiteral("Pacotes"));

    auto* paginaLayouts = new QWidget(PageControl1);
    DBGrid2 = new QTableView(paginaLayouts);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    auto* layouts = new db::QueryModel(grf.Q_Layout, this);
    layouts->setDisplayLabel(QStringLiteral("ID_LAYOUT_EXP"), QStringLiteral("Código"));
    layouts->setDisplayLabel(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    DBGrid2->setModel(layouts);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->verticalHeader()->hide();
    (new QVBoxLayout(paginaLayouts))->addWidget(DBGrid2);
    PageControl1->addTab(paginaLayouts, QStringLiteral("Layouts Utilizados"));
    clientLayout()->addWidget(PageControl1, 1);
    resize(560, 420);

    connect(btnConfirmar, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick);
    connect(btnPorta, &QPushButton::clicked, this, &TF_ImpressaoEtiquetaInternaGRF::btnPortaClick);
    connect(b_SelecionarTodos, &QPushButton::clicked, this,
            &TF_ImpressaoEtiquetaInternaGRF::b_SelecionarTodosClick);
    connect(b_DesmarcarTodos, &QPushButton::clicked, this,
            &TF_ImpressaoEtiquetaInternaGRF::b_DesmarcarTodosClick);
    connect(b_InverterSelecao, &QPushButton::clicked, this,
            &TF_ImpressaoEtiquetaInternaGRF::b_InverterSelecaoClick);
}

void TF_ImpressaoEtiquetaInternaGRF::showEvent(QShowEvent* event) {
    forms::TF_Single_Form5::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window;
    // only a show from the program reloads the packages, so the operator's ticks are not lost on a
    // restore.
    if (!event->spontaneous())
        FormShow();
}

void TF_ImpressaoEtiquetaInternaGRF::FormShow() {
    // The grid does not repaint while grf reopens the query under its model, and repaints once
    // afterwards.
    DBGrid1->setUpdatesEnabled(false);
    // When AbrePacotes reports failure, "&Arquivos" stays disabled, so no files can be prepared
    // from an empty or stale list.
    btnConfirmar->setEnabled(grf.AbrePacotes());
    DBGrid1->setUpdatesEnabled(true);
    // The first row is made current only when there is one, because index(0, 0) of an empty model
    // is invalid.
    if (pacotes_->rowCount() > 0)
        DBGrid1->setCurrentIndex(pacotes_->index(0, 0));
    PageControl1->setCurrentIndex(0);
}

void TF_ImpressaoEtiquetaInternaGRF::b_SelecionarTodosClick() {
    grf.SelecionarTodos();
}

void TF_ImpressaoEtiquetaInternaGRF::b_DesmarcarTodosClick() {
    grf.DesmarcarTodos();
}

void TF_ImpressaoEtiquetaInternaGRF::b_InverterSelecaoClick() {
    grf.InverterSelecao();
}

void TF_ImpressaoEtiquetaInternaGRF::btnPortaClick() {
    // The port dialog lives on the stack and is destroyed as soon as ShowModal returns.
    TF_PortaImpressao porta(this);
    porta.ShowModal();
}

void TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick() {
    // No port back from PreparaArquivos means there is nothing to send, and the sending dialog is
    // not opened.
    const std::optional<QString> porta = grf.PreparaArquivos();
    if (!porta)
        return;
    // The sending dialog gets grf by reference, so it shows the files PreparaArquivos has just
    // loaded into grf.Q_GrfItem.
    TF_ImpressaoEtiquetaInternaGRF_Enviar enviar(grf, this);
    enviar.sPorta = *porta;
    enviar.ShowModal();
}

void TF_ImpressaoEtiquetaInternaGRF::B_SairClick() {
    // ImpressaoGRF is told the form is leaving before the window closes.
    ImpressaoGRF::Sair();
    close();
}

}  // namespace norix::labels
