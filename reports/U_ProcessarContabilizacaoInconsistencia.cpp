/*
 * Builds the inconsistency window on the shared list object: a read-only grid over its query, a
 * total label and a print button placed just before the exit button. The constructor ends by
 * loading the company and period texts and reopening the query. That reset of the model hides the
 * full-description column and refreshes the count. Printing renders the PDF first, then sends it
 * to the default queue, or offers to save it as a file when the terminal has no printer.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "database/QueryModel.h"
#include "printing/PrinterChannel.h"
#include "seam/ProductionSeam.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

namespace norix::reports {

namespace {
const QString kCaption = QStringLiteral("Inconsistências Contábeis");
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : forms::TF_Single_Form5(parent),
      inconsistencias(this),
      Q_Inconsistencia(inconsistencias.Q_Inconsistencia) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(kCaption);
    B_Imprime = toolBar().addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"));
    // Moves the exit button to just after the new print button when the toolbar's layout is a box
    // layout; otherwise the buttons keep their order.
    if (auto* barra = qobject_cast<QBoxLayout*>(B_Sair->parentWidget()->layout())) {
        barra->removeWidget(B_Sair);
        barra->insertWidget(barra->indexOf(B_Imprime) + 1, B_Sair);
    }
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* modelo = new db::QueryModel(Q_Inconsistencia, this);
    modelo->setDisplayLabel(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"));
    modelo->setDisplayLabel(QStringLiteral("DATA"), QStringLiteral("Data"));
    modelo->setDisplayLabel(QStringLiteral("CHAVE"), QStringLiteral("Chave"));
    modelo->setDisplayLabel(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"));
    modelo->setDisplayLabel(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"));
    modelo->setDisplayLabel(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    DBGrid1->setModel(modelo);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Column visibility and the total depend on the query's fields and rows, so both are redone
    // after every reset of the model, including the one `FormCreate` causes.
    connect(modelo, &QAbstractItemModel::modelReset, this, [this, modelo] {
        // The whole description is the report's; the grid shows its first 250 characters.
        const int inteira = Q_Inconsistencia->fieldIndex(QStringLiteral("DESCRICAO_ERRO"));
        for (int c = 0; c < modelo->columnCount(); ++c)
            DBGrid1->setColumnHidden(c, c == inteira);
        atualizaTotal();
    });
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    clientLayout()->addWidget(DBGrid1, 1);
    clientLayout()->addWidget(lblTotal);
    resize(820, 480);
    connect(B_Imprime, &QPushButton::clicked, this,
            &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    inconsistencias.CarregaTextos();
    inconsistencias.Reabre();
}

void TF_ProcessarContabilizacaoInconsistencia::atualizaTotal() {
    // The English locale groups thousands with commas: 1234 rows show as "Total:1,234".
    lblTotal->setText(QStringLiteral("Total:") +
                      QLocale(QLocale::English).toString(Q_Inconsistencia->recordCount()));
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    const QByteArray pdf = inconsistencias.RelatorioPdf(seam::now());
    // The report is rendered before the printer check, so the same bytes serve both printing and
    // saving.
    if (ImpressoraPadrao().isEmpty()) {
        if (seam::askYesNo(kCaption, QStringLiteral("Nenhuma impressora está instalada neste terminal. "
                                                    "Deseja salvar o relatório em PDF?")))
            salvaPdf(pdf);
        return;
    }
    try {
        ImprimeRelatorio(pdf);
    } catch (const printing::PrinterError& e) {
        seam::message(kCaption, QStringLiteral("Não foi possível imprimir o relatório: ") + e.detail(),
                      seam::Icon::Error);
    }
}

void TF_ProcessarContabilizacaoInconsistencia::salvaPdf(const QByteArray& pdf) {
    QFileDialog dialogo(this, QStringLiteral("Salvar relatório"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    dialogo.selectFile(QStringLiteral("inconsistencias-contabeis.pdf"));
    QString escolhido;
    // The path is taken from `fileSelected`, with `selectedFiles` as a fallback when the signal
    // left it empty; an empty result saves nothing.
    connect(&dialogo, &QFileDialog::fileSelected, this, [&escolhido](const QString& f) { escolhido = f; });
    if (seam::exec(dialogo) != QDialog::Accepted)
        return;
    if (escolhido.isEmpty() && !dialogo.selectedFiles().isEmpty())
        escolhido = dialogo.selectedFiles().constFirst();
    if (escolhido.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any existing file as it was.
    QSaveFile arquivo(escolhido);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pdf) != pdf.size() || !arquivo.commit())
        seam::message(kCaption,
                      QStringLiteral("Não foi possível salvar o relatório: ") + arquivo.errorString(),
                      seam::Icon::Error);
}

}  // namespace norix::reports
