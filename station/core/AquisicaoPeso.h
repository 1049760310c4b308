#pragma once

#include "Rotinas.h"
#include "StationState.h"
#include "U_RotinaBalanca.h"

#include <QString>

#include <optional>

namespace norix::station {

// What the screen holds when a frame arrives: the operator's choices and the product shown.
struct EntradaPesagem {
    bool automatica = false;  // "&Pesagem Automática" checked
    bool temProduto = false;  // a product description is shown (not empty, not "-")
    double vUtilizaEmbalagemPlastica = 0;
};

// What a reading asks of the screen. `mostrar`: show gross and net (`Peso_Gravar` is already set);
// `botao`: the confirm button and its light; `confirmar`: an automatic confirmation is due
// (`Nova_Pesagem` is already cleared).
struct LeituraPeso {
    enum class Botao { Manter, Habilitar, Desabilitar };
    bool mostrar = false;
    double bruto = 0;
    double liquido = 0;
    bool formatoLider = false;  // "#000.000" instead of "###0.000"
    Botao botao = Botao::Manter;
    bool confirmar = false;
    bool estavel = false;  // a stable, confirmable weight (the answer weight on demand waits for)
};

// The scale side of the station without widgets: the decoders of every scale model, the
// repetition tests that make a weight confirmable, and the re-arming that waits for the scale to
// be unloaded. Each decoder takes one frame, updates the weighing state in `estado` and says what
// the screen must show; it never waits and never runs events, so a frame is always decoded whole
// before the next one or a timer is looked at.
class AquisicaoPeso {
public:
    explicit AquisicaoPeso(StationState& estado) : estado_(estado) {}

    // The selected scale item (its record and model name, NOME_MODELO_BALANCA).
    void configura(const TParametrizacaoPeriferico& parametro, const QString& modelo);
    const TParametrizacaoPeriferico& parametro() const { return parametro_; }
    QString modelo() const { return modelo_; }
    // `ConfiguraObjetoBalanca`: the frame settings of the record into the generic parser.
    void ConfiguraObjetoBalanca();
    TBalanca& objBalanca() { return objBalanca_; }

    // One frame of the scale, decoded by the routine of its model ("G" generic, else by the model
    // name; an unknown model decodes nothing). Nothing happens while weighing is not active.
    LeituraPeso decodifica(const QString& frame, const EntradaPesagem& entrada);

    LeituraPeso LeituraGenerica(const QString& vString, const EntradaPesagem& entrada);
    LeituraPeso LeituraLider(const QString& vString, const EntradaPesagem& entrada);
    LeituraPeso LeituraToledo(const QString& vString, const EntradaPesagem& entrada);
    LeituraPeso LeituraLibraTek(const QString& vString, const EntradaPesagem& entrada);
    LeituraPeso LeituraDigitron(const QString& vString, const EntradaPesagem& entrada);

    // Simulation file: `Liga` starts a weighing; `LeituraArquivo` reads the file's first line
    // (`Timer2Timer`). A stable reading asks for the automatic confirmation, which checks the
    // produced quantity only once per box (`verificaQuantidade`).
    void Liga();
    LeituraPeso LeituraArquivo(const QString& primeiraLinha, const QString& tipoProcesso);
    // True once per weighing: the first time a box is confirmable, until it is registered or the
    // scale is unloaded.
    bool verificaQuantidade();
    // After a box was registered: the readings start over and the same load is not confirmed again.
    void registrou();

    // The text between the last complete cIni ... cFim pair, empty when there is none.
    static QString RetornaValor(const QString& cIni, const QString& cFim, QString texto);
    // True when the text converts to a number.
    static bool TestaReal(const QString& texto);

private:
    bool abaixoDoLimite(double peso) const;
    double divisorDecimais() const;
    // Shows the weight: gross, net and `Peso_Gravar`.
    void mostra(LeituraPeso& leitura, double peso, const EntradaPesagem& entrada);
    void habilita(LeituraPeso& leitura, const EntradaPesagem& entrada);
    void rearma();
    // Re-arms once the load is gone: a weight of 0 or below the product's limit.
    void rearmaSeDescarregou(double peso);
    // Weighing is armed and a product is being produced (the settling count restarts without one).
    bool prontoParaLer(const EntradaPesagem& entrada);
    void reiniciaLeituras();
    // Steps common to Toledo, LibraTek and Digitron once a stable weight was shown.
    void contaEstavel(LeituraPeso& leitura, double peso, const EntradaPesagem& entrada);
    // The text between the start and the stop characters of the record; with `comInicio` the
    // start character is kept. Empty when the pair is not there in that order.
    QString recorta(const QString& frame, bool comInicio) const;

    StationState& estado_;
    TParametrizacaoPeriferico parametro_;
    QString modelo_;
    TBalanca objBalanca_;
    bool quantidadeVerificada_ = false;
};

// Why the simulation file may not feed production weights, or nothing when it may: the terminal's
// rights that plant IT sets must allow it (settings/TerminalRights.h; never its own settings
// file), and the file, when it exists, must be a regular file owned by the session's user that
// nobody else can write. The folder must not let others replace it either.
std::optional<QString> ProblemaArquivoSimulacao(const QString& caminho);

// The simulation file as read: opened once (never through a link, never a device or a pipe) and
// checked on what was opened, so the file read is the file checked. At most
// `kLinhasArquivoSimulacao` lines of at most `kTamanhoLinhaArquivoSimulacao` characters.
inline constexpr int kLinhasArquivoSimulacao = 16;
inline constexpr int kTamanhoLinhaArquivoSimulacao = 256;
struct ArquivoSimulacao {
    bool existe = false;              // false: not written (yet), nothing else is set
    std::optional<QString> problema;  // why it may not be used (ProblemaArquivoSimulacao's texts)
    QString primeiraLinha;            // without its line break
};
ArquivoSimulacao LeArquivoSimulacao(const QString& caminho);

// Appends one line to the weighing-cycle file `ciclos-pesagem.csv` of the module's private folder
// `pasta` (with the column names when the file is new). Without a private folder nothing is
// written. A file that would grow past `kTamanhoArquivoCiclos` is kept as "ciclos-pesagem.csv.1"
// (replacing the one kept before) and a new one begun. False when nothing could be written.
inline constexpr qint64 kTamanhoArquivoCiclos = 1024 * 1024;
bool GravaCicloPesagem(const QString& pasta, const QString& cabecalho, const QString& linha);

}  // namespace norix::station
