/*
 * Builds the file-sending dialog over the ImpressaoGRF it is given: a tickable grid on
 * grf.Q_GrfItem above a read-only log. The caller must set sPorta before ShowModal; "&Enviar"
 * hands it to grf_.EnviaArquivos and writes the result's lines into the log.
 */
#include "U_ImpressaoEtiquetaInternaGRF_Enviar.h"

#include "ImpressaoGRF.h"
#include "ModeloSelecao.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace norix::labels {

TF_ImpressaoEtiquetaInternaGRF_Enviar::TF_ImpressaoEtiquetaInternaGRF_Enviar(ImpressaoGRF& grf,
                                                                             QWidget* parent)
    : forms::TF_Single_Form5(parent), grf_(grf) {
    setObjectName(QStringLiteral("F_ImpressaoEtiquetaInternaGRF_Enviar"));
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    btnConfirmar = toolBar().addButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"),
                                       QStringLiteral("Envia .GRF para a Impressora"));
    // Puts "&Sair" right after "&Enviar"; with any other layout type the buttons keep their added
    // order.
    if (auto* barra = qobject_cast<QBoxLayout*>(B_Sair->parentWidget()->layout())) {
        barra->removeWidget(B_Sair);
        barra->insertWidget(barra->indexOf(btnConfirmar) + 1, B_Sair);
    }
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto* arquivos = new ModeloSelecao(grf.Q_GrfItem, this);
    arquivos->setDisplayLabel(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo GRF"));
    arquivos->setDisplayLabel(QStringLiteral("ID_ARQUIVOS_GRF"), QStringLiteral("ID"));
    arquivos->setDisplayLabel(QStringLiteral("DESCRICAO_PACOTE"), QStringLiteral("Pacote"));
    arquivos->setDisplayLabel(QStringLiteral("STATUS"), QStringLiteral("Status"));
    DBGrid1->setModel(arquivos);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Columns as the operator reads them: tick, file, id, package, status.
    const auto coluna = [&](const char* nome) {
        return grf.Q_GrfItem->fieldIndex(QString::fromLatin1(nome));
    };
    // moveSection works on visual positions, so each column's current visual index is looked up
    // first; moving to positions 1, 2 and 3 in that order leaves those already placed where they
    // are.
    if (coluna("DESCRICAO_PACOTE") >= 0 && coluna("STATUS") >= 0) {
        QHeaderView* cabecalho = DBGrid1->horizontalHeader();
        cabecalho->moveSection(cabecalho->visualIndex(coluna("NOME_ARQUIVO")), 1);
        cabecalho->moveSection(cabecalho->visualIndex(coluna("ID_ARQUIVOS_GRF")), 2);
        cabecalho->moveSection(cabecalho->visualIndex(coluna("DESCRICAO_PACOTE")), 3);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Stretch factors 2 and 1 give the grid two thirds of the height and the log one third.
    clientLayout()->addWidget(DBGrid1, 2);
    clientLayout()->addWidget(Memo1, 1);
    resize(640, 460);
    connect(btnConfirmar, &QPushButton::clicked, this,
            &TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick);
}

void TF_ImpressaoEtiquetaInternaGRF_Enviar::btnConfirmarClick() {
    // Clearing first makes the log show only this send.
    Memo1->clear();
    const ResultadoEnvioGRF resultado = grf_.EnviaArquivos(sPorta);
    // EnviaArquivos returns no lines and no failures only when nothing was sent, so the log and
    // the completion notice are skipped.
    if (resultado.linhas.isEmpty() && resultado.falhas == 0)
        return;  // nothing ticked: the operator was told
    Memo1->setPlainText(resultado.linhas.join(u'\n'));
    // The completion notice comes after the log is filled, so the operator can read the lines
    // while it is shown.
    ImpressaoGRF::AvisaConclusao(resultado);
}

}  // namespace norix::labels
