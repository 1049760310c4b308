#pragma once

#include "database/Query.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

// Printer graphics (GRF) without widgets: the graphics port file, the packages of the order's
// layouts, the files of the chosen packages and their sending, each file logged once sent.
//
// The graphics port is the terminal's own choice, kept apart from the production label port of
// the login and from the serial ports' PORT.INI: one line "[PORTA] " + port name in its own file
// in the module's private folder. The port goes through the printer channels' allow-list like
// every port ("LPTn"/"COMn" character devices opened write-only without creating or truncating,
// "host:port" printers the terminal may reach, spool folders of its rights, "TSPRN"/"PRN" the text
// queue), and "GENERIC" is refused: a graphics file never creates or overwrites a file.
namespace norix::labels {

// The name of the graphics port file.
inline const QString kArquivoPortaGRF = QStringLiteral("PORTA-GRF.INI");
// The ports the port form offers (a host:port may be typed too).
QStringList PortasGRFOferecidas();

// The graphics port file in the module's private folder; empty when there is no private folder.
QString ArquivoPortaGRF();
// The port the file names (its first line from the eighth character, trimmed); none when the
// file does not exist or names no port.
std::optional<QString> LePortaGRF(const QString& arquivo = ArquivoPortaGRF());
// Why the port may not be kept (a port that is no printer channel of this terminal); none when
// it may.
std::optional<QString> RecusaPortaGRF(const QString& porta);
// Replaces the file with "[PORTA] " + the port (no line break). False when it cannot be written.
bool GravaPortaGRF(const QString& porta, const QString& arquivo = ArquivoPortaGRF());

// The outcome of one "Enviar": the log lines, in order, and how many files failed.
struct ResultadoEnvioGRF {
    QStringList linhas;
    int falhas = 0;
    int semRegistro = 0;  // sent, but their log row could not be written
};

// The packages and files of the graphics forms, on "Data_Base". The selections and statuses are
// local edits of the queries (never written). IN-lists: key 99 the layouts of the current order
// (filled by the station), key 1 the chosen packages.
class ImpressaoGRF {
public:
    explicit ImpressaoGRF(QObject* dono = nullptr);

    db::Query* Q_Grf = nullptr;      // every package, SELECIONADO 0
    db::Query* Q_Layout = nullptr;   // the layouts under key 99
    db::Query* Q_ExpGRF = nullptr;   // the packages linked to those layouts
    db::Query* Q_GrfItem = nullptr;  // the files of the packages under key 1, SELECIONADO 1
    db::Query* Q_ArqGRF = nullptr;   // one file's content

    // The package form's show: reads the packages and layouts and ticks the packages linked to
    // the layouts; true when there is any package (the files can be asked for).
    bool AbrePacotes();
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    // "&Arquivos": reads the port file and the files of the ticked packages. The port to send
    // to, or none (the operator was told why).
    std::optional<QString> PreparaArquivos(const QString& arquivoPorta = ArquivoPortaGRF());
    // "&Enviar": sends every ticked file to `porta`, one after another; a file sent is unticked
    // and logged. The operator was told of a refused port; the final box is `AvisaConclusao`.
    ResultadoEnvioGRF EnviaArquivos(const QString& porta);
    static void AvisaConclusao(const ResultadoEnvioGRF& resultado);
    // Leaving the package form: the layouts' IN-list is cleared.
    static void Sair();

private:
    void marcaTodos(int (*novo)(int atual));
    void registraEnvio(const QString& porta, const QString& terminal, const QDateTime& quando);
};

}  // namespace norix::labels
