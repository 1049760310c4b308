#pragma once

#include "TEtiqueta.h"
#include "database/Database.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>

// Rendering one label with its layout and sending it: the template kind (U_EtiquetaZPL) or the
// record/field kind, compiled into one statement that formats every field on the database, written
// to a private temporary file line by line and sent through the printer channels.
namespace norix::labels {

struct ModeloLayout;

// What the label job offers the rendering: the operator's messages (they wait for the operator)
// and the cancellation of the label's production row with a coded reason.
class ContextoImpressao {
public:
    virtual ~ContextoImpressao() = default;
    virtual void MostraMensagem(const QString& texto, int tamanhoFonte, bool somErro) = 0;
    virtual void CancelaEtiqueta(const QString& motivo) = 0;
};

// The label's layout does not exist: the message was shown and the whole job ends.
class TrabalhoAbortado : public std::runtime_error {
public:
    TrabalhoAbortado() : std::runtime_error("label job aborted") {}
};

// One field row of a record/field layout.
struct CampoLayout {
    int ordemRegistro = 0;
    bool fixo = false;
    int ordem = 0;
    QString tipo;  // "V" column, "U" column of hexadecimal UTF-16LE, else constant
    QString conteudo;
    QString formato;
    int tamanho = 0;
    bool eliminaEspacoVazio = false;
};

// How the label of the last rendering left: confirmed by the printer; not sent (nothing reached the
// printer: the label was cancelled, or is to be); or sent but unconfirmed (bytes went out and the
// printer never confirmed the label: it may be on the box or still come out, so the box must never
// be cancelled for it; the operator was told).
enum class Envio { Confirmado, NaoEnviado, NaoConfirmado };

// How a data-query column is formatted.
enum class TipoColuna { Numero, DataHora, Texto, Outro };

// The compiled column of one field (empty when the field adds none), named X<record>_<field>
// (+ "UNICODE"); `coluna` is the data-query column's name as the query returns it.
QString MontaColunaCampo(const CampoLayout& campo, TipoColuna tipo, const QString& coluna);

// The text of a compiled record/field query's rows: each row's columns joined, a new line where
// the record (the column name up to "_") changes. A "UNICODE" column is read as hexadecimal
// UTF-16LE. In a ZPL label (`zpl`) the columns `valores` marks as values are escaped as a filled
// template's values are, so no value becomes a printer command; other labels keep them as read.
QStringList LinhasRegistroCampo(const QStringList& nomes, const QList<bool>& valores,
                                const QList<QStringList>& linhas, bool zpl);

// A layout's row as the label path reads it; it does not change between the labels of a job.
struct LinhaLayout {
    QString descricao;
    QString sql;
    bool ativo = true;
    bool novoLayout = false;  // a template (ZPL with placeholders), not records and fields
    QString modelos[3];       // the template at 203, 300 and 600 dpi
};
// The layout's row; empty when it does not exist.
std::optional<LinhaLayout> LeLinhaLayout(db::Database& database, double idLayout);

class TImpressaoLayout {
public:
    // `pastaTemporaria`: the module's private folder (mode 0700) for the label files.
    TImpressaoLayout(db::Database& database, TEtiqueta& etiqueta, ContextoImpressao& contexto,
                     QString pastaTemporaria, int quantidadeEtiquetasInternas = 0);

    // Renders and sends the primary or the secondary layout; true when the printer confirmed it
    // (and for a label without a secondary layout). `envio` tells how it left. A label not sent is
    // cancelled before its message is shown; one sent but unconfirmed is never cancelled (only
    // the message). Raises TrabalhoAbortado when the layout does not exist.
    bool ImprimeLayout(bool Secundario);
    void MarcaImpressaoRegistroAbate(const TEtiqueta& etq);
    // True when it failed (the message was shown): also when the file cannot be read whole (then
    // nothing is sent), is blank, or went out unconfirmed.
    bool ImprimirArquivoPorta(const QString& arquivo, const QString& porta);
    // 0 when the spooler took the file and handed it to the printer.
    int ImprimirArquivoSpooler(const QString& arquivo, const QString& impressora);

    bool etiquetaImpressa = false;
    Envio envio = Envio::NaoEnviado;
    bool Impressaodll = false;
    // The terminal's printer resolution when the caller already read it (empty: read per label).
    QString resolucao;
    // The layout rows a job already read, by id (none: read per label).
    std::map<double, LinhaLayout>* layoutsLidos = nullptr;
    bool disparaSomErro = false;

private:
    const LinhaLayout& linhaLayout(double id, std::optional<LinhaLayout>& lida);
    bool imprimeModelo(double id, const ModeloLayout& lido);
    bool imprimeRegistroCampo(double id, const QString& descricao, const QString& sqlLayout, bool ativo);
    void mensagem(const QString& texto, int fonte) { contexto_.MostraMensagem(texto, fonte, true); }
    // The file through the port or the spooler; the operator's message of a failure in `falha`.
    Envio enviaArquivoPorta(const QString& arquivo, const QString& porta, QString& falha);
    Envio enviaArquivoSpooler(const QString& arquivo, const QString& impressora, QString& falha, int& codigo);
    // The marks of a printed record/field label: best-effort, logged when they fail.
    void marcaImpressa(double id);

    db::Database& database_;
    TEtiqueta& etiqueta_;
    ContextoImpressao& contexto_;
    QString pasta_;
    int quantidadeEtiquetasInternas_;
};

}  // namespace norix::labels
