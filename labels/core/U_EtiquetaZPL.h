#pragma once

#include "TEtiqueta.h"
#include "database/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// Template labels: a printer-language text per printer resolution whose placeholders take the
// columns of the layout's data query, and the routines that push a finished text to a printer.
namespace norix::labels {

// The data types a layout parameter is bound with (the ordinal appears in a message).
enum TFieldType { ftUnknown = 0, ftString = 1, ftInteger = 3, ftFloat = 6, ftDate = 9, ftDateTime = 11 };

struct TParametrosEtiqueta {
    QString nome;
    QVariant valor;
    TFieldType tipoDados = ftUnknown;
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// Owns its records. Duplicate names are allowed; `GetParam` finds the first, ignoring case.
class TParametrosEtiquetaList {
public:
    int Add(std::unique_ptr<TParametrosEtiqueta> value);
    int Add(const QString& nome, const QVariant& valor, TFieldType tipo);
    PParametrosEtiqueta Get(int index) const { return items_.at(std::size_t(index)).get(); }
    PParametrosEtiqueta GetParam(const QString& paramName) const;
    int Count() const { return int(items_.size()); }

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> items_;
};

// Binds the record's value, converted to its type, to the parameter; raises db::UserError
// "Atenção Problemas no parâmetro ..." when it cannot be converted.
void VinculaParametro(db::Param& param, const TParametrosEtiqueta& parametro);

// Which layout kind a parameter set is offered to.
enum class TipoLayout { Modelo, RegistroCampo };

// The parameters of the set that `declarados` (names a data query declares, any case) asks for,
// in the set's order; a template layout also gets the label's additional parameters.
// `quantidadeEtiquetasInternas` is the job's internal-label count.
TParametrosEtiquetaList MontaParametrosEtiqueta(db::Database& database, const TEtiqueta& etiqueta,
                                                const QStringList& declarados, TipoLayout tipo,
                                                int quantidadeEtiquetasInternas = 0);

// The data query of a template layout returned no row.
class SemDadosLayout : public db::UserError {
public:
    using db::UserError::UserError;
};
// The printer did not take a filled label: nothing of it reached the printer (the box may be
// cancelled), or bytes went out and the printer never confirmed it (`enviada`: the label may be on
// the box or still come out, so the box is never cancelled for it).
class FalhaEnvioImpressora : public db::UserError {
public:
    explicit FalhaEnvioImpressora(const QString& texto, bool enviada = false)
        : db::UserError(texto), enviada_(enviada) {}
    bool enviada() const { return enviada_; }

private:
    bool enviada_ = false;
};

// The terminal's printer resolution code ("1" 203 dpi, "2" 300, "3" 600; "1" when the terminal
// has none) in the company `codigoEmpresa` (Null: the session's company).
QString ResolucaoImpressora(db::Database& database, const QString& nomeTerminal,
                            const QVariant& codigoEmpresa = QVariant());
// The same for a label: its terminal in the company of its production line, as everything else
// of the line is read (the label's company when it has no line).
QString ResolucaoImpressora(db::Database& database, const TEtiqueta& etiqueta);

// Renders every row of the template layout's data query and sends each to `porta`, once every row
// rendered. Raises db::UserError with the operator's message on any failure: also when the query
// returns no row, the resolution code is not 1 to 3 or a filled text is empty, so the label is
// never taken as printed when nothing was sent; a failure after an earlier row went out is a
// FalhaEnvioImpressora that was `enviada`. Each row printed marks the layout's use; that mark is
// best-effort (a failure is logged, never raised: the label is out).
// A template layout as read from its row: the data query and the texts of the three resolutions.
struct ModeloLayout {
    QString sql;
    QString modelos[3];  // 203, 300 and 600 dpi
};
bool ImprimirEtiquetaZPL(db::Database& database, const TParametrosEtiquetaList& parametros,
                         const QString& porta, const QString& sqlFixa, double idLayout,
                         const QString& resolucao, const QString& nomeTerminal);
// The same with the layout already read (by a caller that read its row).
bool ImprimirEtiquetaZPL(db::Database& database, const TParametrosEtiquetaList& parametros,
                         const QString& porta, const QString& sqlFixa, double idLayout,
                         const QString& resolucao, const QString& nomeTerminal, const ModeloLayout& lido);

// Sends one finished text (UTF-8, then CR LF) to the port at once and returns once the printer
// confirmed it. Raises FalhaEnvioImpressora: "Problemas ao abrir conexão com a porta ... da
// impressora !" when nothing was sent (also for a blank text, which is never sent), and an
// `enviada` one when bytes went out unconfirmed.
void EnviaTextoImpressora(const QString& texto, const QString& porta);

// Sends one text (UTF-8) as a raw job to the first CUPS queue whose name contains the name.
// Raises printing::PrinterError when the spooler did not take it.
void ImprimirRawWindows(const QString& nomeImpressora, const QString& texto);

// When this thread last handed a label's last byte to a printer's transport, in the seam's
// monotonic milliseconds (0: never): the TCP connection took every byte and was shut for writing,
// the device or spool file was written, or the spooler accepted the job. The senders mark it; the
// label job sets it to 0 before each label.
qint64 UltimoByteEnviado();
void MarcaUltimoByteEnviado(qint64 quando);

// Records the layout's use after a printed label; a failure is logged, never raised.
void MarcaUtilizacaoLayout(db::Database& database, double idLayout);

// The operator's message for a label sent and not confirmed by the printer at `porta`.
QString MensagemNaoConfirmada(const QString& porta, const QString& detalhe);

// The layout id as the messages write it: plain decimal, no decimals when whole.
QString textoId(double id);

}  // namespace norix::labels
