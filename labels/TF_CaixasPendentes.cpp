/*
 * Lists the pending boxes in a five-column, read-only grid where one row is current at a time. The
 * four decision buttons are enabled only for the decisions Opcoes allows for that row. A click
 * applies the decision through PendenciasEtiquetas, sends a reprint for Imprimir, drops the row
 * and moves to the next one. The dialog accepts when the list empties, and Fechar rejects it with
 * the rest still undecided. MostraPendenciasEtiquetas surveys the journal and shows the dialog
 * only when the survey finds boxes.
 */
#include "TF_CaixasPendentes.h"

#include "database/DatabaseError.h"
#include "seam/ProductionSeam.h"
#include "seam/Seam.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace norix::labels {

TF_CaixasPendentes::TF_CaixasPendentes(PendenciasEtiquetas& pendencias, QList<Pendencia> lista,
                                       ExecutorEtiquetas& executor, QWidget* parent)
    : QDialog(parent), pendencias_(pendencias), lista_(std::move(lista)), executor_(executor) {
    setObjectName(QStringLiteral("F_CaixasPendentes"));
    setWindowTitle(kTituloPendencias);
    auto* layout = new QVBoxLayout(this);
    lblInstrucao = new QLabel(
        QStringLiteral("Estas caixas ficaram pendentes neste terminal. Escolha uma caixa e o que fazer com "
                       "ela; as que não forem decididas aparecem de novo na próxima abertura."),
        this);
    lblInstrucao->setWordWrap(true);
    layout->addWidget(lblInstrucao);

    // The grid starts with no rows; preencheGrade sizes it to the list.
    Grade = new QTableWidget(0, 5, this);
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->setHorizontalHeaderLabels({QStringLiteral("Caixa"), QStringLiteral("Produto"),
                                      QStringLiteral("Peso (kg)"), QStringLiteral("Hora"),
                                      QStringLiteral("Situação")});
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->verticalHeader()->setVisible(false);
    Grade->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grade);

    auto* botoes = new QHBoxLayout;
    // Each button's text comes from NomeDecisao, and its decision is captured by value for the
    // click handler.
    const auto cria = [&](const char* nome, DecisaoPendencia decisao) {
        auto* b = new QPushButton(PendenciasEtiquetas::NomeDecisao(decisao), this);
        b->setObjectName(QLatin1String(nome));
        connect(b, &QPushButton::clicked, this, [this, decisao] { Decide(decisao); });
        botoes->addWidget(b);
        return b;
    };
    btnImprimir = cria("btnImprimir", DecisaoPendencia::Imprimir);
    btnCancelar = cria("btnCancelar", DecisaoPendencia::Cancelar);
    btnJaEtiquetada = cria("btnJaEtiquetada", DecisaoPendencia::JaEtiquetada);
    // The decision behind btnPesarNovamente is Ciente; botao maps back the same way.
    btnPesarNovamente = cria("btnPesarNovamente", DecisaoPendencia::Ciente);
    botoes->addStretch();
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    // This also fires when removeRow or setCurrentCell moves the current row, which keeps the
    // buttons in step with it.
    connect(Grade, &QTableWidget::currentCellChanged, this, [this] { atualizaBotoes(); });
    preencheGrade();
    resize(900, 400);
}

// Resolvida has no text.
QString TF_CaixasPendentes::Situacao(SituacaoPendencia situacao) {
    switch (situacao) {
        case SituacaoPendencia::NaoRegistrada:
            return QStringLiteral("Não registrada: pese novamente");
        case SituacaoPendencia::NaoEnviada:
            return QStringLiteral("Registrada sem etiqueta impressa");
        case SituacaoPendencia::NaoConfirmada:
            return QStringLiteral("Etiqueta enviada sem confirmação: confira a caixa");
        case SituacaoPendencia::Resolvida:
            break;
    }
    return QString();
}

void TF_CaixasPendentes::preencheGrade() {
    Grade->setRowCount(int(lista_.size()));
    for (int linha = 0; linha < lista_.size(); ++linha) {
        const Pendencia& p = lista_[linha];
        const QStringList colunas{
            p.entrada.numeroCaixa.isEmpty() ? QStringLiteral("(sem número)") : p.entrada.numeroCaixa,
            p.produto,
            QString::number(p.entrada.etiqueta.pesoLiquido, 'f', 3),
            p.entrada.criada.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            Situacao(p.situacao),
        };
        for (int coluna = 0; coluna < colunas.size(); ++coluna)
            Grade->setItem(linha, coluna, new QTableWidgetItem(colunas[coluna]));
    }
    Grade->resizeColumnsToContents();
    // Making the first row current lets the buttons reflect it; with an empty list there is no
    // current row and all buttons stay disabled.
    if (!lista_.isEmpty())
        Grade->setCurrentCell(0, 0);
    atualizaBotoes();
}

QPushButton* TF_CaixasPendentes::botao(DecisaoPendencia decisao) const {
    switch (decisao) {
        case DecisaoPendencia::Imprimir:
            return btnImprimir;
        case DecisaoPendencia::Cancelar:
            return btnCancelar;
        case DecisaoPendencia::JaEtiquetada:
            return btnJaEtiquetada;
        case DecisaoPendencia::Ciente:
            return btnPesarNovamente;
    }
    // Reached only for a value outside the four decisions.
    return nullptr;
}

void TF_CaixasPendentes::atualizaBotoes() {
    const int linha = Grade->currentRow();
    // With no current row the option list is empty, so all four buttons are disabled.
    const QList<DecisaoPendencia> opcoes = linha >= 0 && linha < lista_.size()
                                               ? PendenciasEtiquetas::Opcoes(lista_[linha])
                                               : QList<DecisaoPendencia>{};
    for (const DecisaoPendencia d : {DecisaoPendencia::Imprimir, DecisaoPendencia::Cancelar,
                                     DecisaoPendencia::JaEtiquetada, DecisaoPendencia::Ciente})
        botao(d)->setEnabled(opcoes.contains(d));
}

void TF_CaixasPendentes::Decide(DecisaoPendencia decisao) {
    const int linha = Grade->currentRow();
    // Decide is public, so the row and the decision are checked again here rather than trusting
    // the button state.
    if (linha < 0 || linha >= lista_.size() || !PendenciasEtiquetas::Opcoes(lista_[linha]).contains(decisao))
        return;
    // Copied, because the row is removed below.
    const Pendencia pendencia = lista_[linha];
    try {
        pendencias_.Aplica(pendencia, decisao);
    } catch (const db::DatabaseError& erro) {
        // Nothing was done to the box: it stays listed, for another try or the next start.
        seam::message(kTituloPendencias,
                      QStringLiteral("Problemas ao registrar a decisão da caixa!\r") + erro.driverText(),
                      seam::Icon::Error);
        return;
    }
    // The reprint is sent only after the decision was recorded.
    if (decisao == DecisaoPendencia::Imprimir)
        enviadas_.append(executor_.EnviaReimpressao(pendencia.entrada));
    // The list and the grid lose the same index, which keeps each grid row matched to lista_.
    lista_.removeAt(linha);
    Grade->removeRow(linha);
    if (lista_.isEmpty()) {
        accept();
        return;
    }
    // The row that slid into the removed one's place becomes current, or the new last row; e.g.
    // deciding row 2 of 3 leaves 2 rows and makes row min(2, 1) = 1 current.
    Grade->setCurrentCell(std::min(linha, int(lista_.size()) - 1), 0);
    atualizaBotoes();
}

QList<std::shared_ptr<EstadoTrabalho>> MostraPendenciasEtiquetas(db::Database& database,
                                                                 ExecutorEtiquetas& executor) {
    try {
        PendenciasEtiquetas pendencias(database, executor.ambiente().pastaDiario, executor.ambiente().diario);
        QList<Pendencia> lista = pendencias.Levanta();
        // An empty survey shows no dialog.
        if (lista.isEmpty())
            return {};
        TF_CaixasPendentes dialogo(pendencias, std::move(lista), executor);
        seam::exec(dialogo);
        // Holds every label sent before the dialog closed, whether it was accepted or rejected.
        return dialogo.enviadas();
    } catch (const db::DatabaseError& erro) {
        // Only the constructor's or Levanta's errors reach here, since Decide catches its own; the
        // result is then empty.
        seam::message(kTituloPendencias,
                      QStringLiteral("Problemas ao verificar as caixas pendentes!\r") + erro.driverText(),
                      seam::Icon::Error);
    }
    return {};
}

}  // namespace norix::labels
