#pragma once

#include "database/Query.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

// The accounting inconsistency report without widgets: the session's list of what the on-line
// accounting rejected, its recording and clearing on the server, and the printed report.
namespace norix::reports {

// The suite records the inconsistencies of the failed operation in the session's list.
void GravaInconsistencia();
// The suite forgets them and the session's list is emptied, in one transaction.
void ZeraInconsistencia();

// The list and the report's texts, on "Data_Base".
class InconsistenciaContabil {
public:
    explicit InconsistenciaContabil(QObject* dono = nullptr);

    // Every inconsistency of the list with its description cut to 250 characters (`DESCRICAO`);
    // the whole text stays in `DESCRICAO_ERRO`.
    db::Query* Q_Inconsistencia = nullptr;
    QString sEmpresaContabil;  // the session company's name
    QString sPeriodoContabil;  // "dd/mm/yyyy a dd/mm/yyyy": the server's date, twice

    // Reads the company and period texts (the form's creation).
    void CarregaTextos();
    // Reads the list again; true when it holds any inconsistency.
    bool Reabre();
    // The printed report of the list's rows (A4, PDF): header, one block per inconsistency with
    // its whole description over as many lines as it needs, footer with `emissao` and the page.
    QByteArray RelatorioPdf(const QDateTime& emissao) const;
};

// The default printer's queue; empty when the terminal has no printer installed.
QString ImpressoraPadrao();
// Sends the report to the default printer; raises printing::PrinterError when it did not take it.
void ImprimeRelatorio(const QByteArray& pdf);

}  // namespace norix::reports
