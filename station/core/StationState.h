#pragma once

#include "CodigoBarras.h"
#include "Pesos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

namespace norix::station {

// The pallet being built for the current order item (pallet building): the open pallet, the one
// "Reabrir" would open again, and what a pallet opened for a box is given.
class EstadoPallet {
public:
    bool ativo() const { return ativo_; }
    qint64 nId_Pallet() const { return nId_Pallet_; }
    qint64 nId_PalletAnterior() const { return nId_PalletAnterior_; }
    const QVariant& armazenagem() const { return armazenagem_; }
    int desmontar() const { return desmontar_; }

    void ativa(QVariant armazenagem, int desmontar) {
        ativo_ = true;
        armazenagem_ = std::move(armazenagem);
        desmontar_ = desmontar;
    }
    void desativa() { *this = EstadoPallet{}; }
    void setPallet(qint64 id) { nId_Pallet_ = id; }
    void setAnterior(qint64 id) { nId_PalletAnterior_ = id; }

private:
    bool ativo_ = false;
    qint64 nId_Pallet_ = 0;
    qint64 nId_PalletAnterior_ = 0;
    QVariant armazenagem_;
    int desmontar_ = 0;
};

// An internal label read for the box.
struct TEtiquetaInterna {
    double ID = 0;
    double CODIGO_PRODUTO = 0;
    QString CODIGO_BARRA;
};

// The confirmation of a box and what waits for it. A confirmation never runs inside another, and
// only one automatic confirmation is queued at a time; scale frames that arrive meanwhile wait
// (the newest only) and are read after it; a weight asked of the scale is answered once.
class EstadoConfirmacao {
public:
    bool confirmando() const { return confirmando_; }
    bool agendada() const { return agendada_; }
    // A confirmation runs or is queued: frames wait.
    bool ocupada() const { return confirmando_ || agendada_; }

    // Starts a confirmation; false when one is already running.
    bool inicia() {
        if (confirmando_)
            return false;
        confirmando_ = true;
        continuar_ = false;
        return true;
    }
    void termina() { confirmando_ = false; }
    // Queues an automatic confirmation; false when one runs or is already queued.
    bool agenda() {
        if (ocupada())
            return false;
        agendada_ = true;
        return true;
    }
    void saiDaFila() { agendada_ = false; }

    // A weight asked of the scale (weight on demand) and not answered yet.
    bool pedidoPesoPendente() const { return pedidoPeso_; }
    void pedePeso() { pedidoPeso_ = true; }
    // True once for the answer to a request.
    bool atendePedidoPeso() { return std::exchange(pedidoPeso_, false); }

    // The newest frame waiting to be read.
    bool temQuadro() const { return !quadro_.isEmpty(); }
    void guardaQuadro(const QString& quadro) { quadro_ = quadro; }
    QString tomaQuadro() { return std::exchange(quadro_, QString()); }

    // The last confirmation ran its closing steps (`vContinuar`): cleared when one starts.
    bool vContinuar() const { return continuar_; }
    void continua() { continuar_ = true; }

private:
    bool confirmando_ = false;
    bool agendada_ = false;
    bool pedidoPeso_ = false;
    bool continuar_ = false;
    QString quadro_;
};

// The weighing of the next box, as the scale's decoders, the simulation file and the confirmation
// leave it:
// - `Nova_Pesagem`: a settled load may be confirmed. Taking a load (its confirmation, a registered
//   box, a new product on a line whose scale must empty first) disarms it; only the scale unloaded,
//   the start of production or a weight asked of the scale arm it again.
// - The last readings (`nPeso1`...`npeso4`) that tell a settled load, each decoder filling them in
//   turn through its own counter (`contador` the simulation file, `contador1` Lider, `contador2`
//   Toledo, LibraTek and Digitron), which always points inside its decoder's window. Started over
//   they hold 1, 2, 3 and 4: no two alike, so nothing is settled until the window is filled with
//   real readings. Forgotten they hold 0, which no settled load has.
// - A registered box forgets the readings and disarms, together: the load still on the scale is not
//   taken again.
// - `ligou`: the simulation file was just switched on; the readings start over with it, and it holds
//   until a reading at or below the product's limit.
// - The weights handed to the quantity dialog: the three are set together while it is shown and are
//   zero otherwise.
class EstadoPesagem {
public:
    bool Nova_Pesagem() const { return novaPesagem_; }
    void arma() { novaPesagem_ = true; }
    void desarma() { novaPesagem_ = false; }

    double nPeso1() const { return leituras_[0]; }
    double nPeso2() const { return leituras_[1]; }
    double nPeso3() const { return leituras_[2]; }
    double npeso4() const { return leituras_[3]; }
    int contador() const { return contador_; }
    int contador1() const { return contador1_; }
    int contador2() const { return contador2_; }
    void reiniciaLeituras();
    void esqueceLeituras();
    // One reading into the next place of each decoder's window: three places for the simulation
    // file, four for Lider, two (`nPeso1`, `nPeso2`) for Toledo, LibraTek and Digitron.
    void guardaLeituraArquivo(double peso) { guarda(peso, contador_, 3); }
    void guardaLeituraLider(double peso) { guarda(peso, contador1_, 4); }
    void guardaLeituraEstavel(double peso) { guarda(peso, contador2_, 2); }
    void registrou() {
        esqueceLeituras();
        desarma();
    }

    // The simulation file: switched on, and the reading that lets its first load count.
    bool ligou() const { return ligou_; }
    void liga() {
        ligou_ = true;
        reiniciaLeituras();
    }
    void descarregouAposLigar() { ligou_ = false; }
    double nPeso() const { return nPeso_; }  // the file's last weight
    void leuArquivo(double peso) { nPeso_ = peso; }

    double peso_bruto_repl() const { return brutoRepl_; }
    double peso_liq_repl() const { return liquidoRepl_; }
    double tara_repl() const { return taraRepl_; }
    void replica(double bruto, double liquido, double tara) {
        brutoRepl_ = bruto;
        liquidoRepl_ = liquido;
        taraRepl_ = tara;
    }
    void terminaReplica() { replica(0, 0, 0); }

private:
    void guarda(double peso, int& contador, int janela) {
        leituras_[contador] = peso;
        contador = (contador + 1) % janela;
    }

    bool novaPesagem_ = false;
    double leituras_[4] = {};
    int contador_ = 0;
    int contador1_ = 0;
    int contador2_ = 0;
    bool ligou_ = false;
    double nPeso_ = 0;
    double brutoRepl_ = 0;
    double liquidoRepl_ = 0;
    double taraRepl_ = 0;
};

// The station's state: what the set-up and the production orders leave for the operations that
// follow. Each operation sets its own mode flag and clears the others.
struct StationState {
    // Set-up
    QString Origem;    // origin code: "P" for a deboning line, else the line type letter
    QString Operacao;  // "PR" production, "RE" reprint, "RP" reprocessing
    double tipo_movimento = 0;
    QString v_especieMovimento;
    QString v_especieReprocessamento;
    QString v_especieReclassificacao;
    QString nomeTerminal;
    QString vEmpresaEtiqueta;  // plant code printed on labels
    // The description of the line last applied, to tell a real change of line from a re-selection
    // of the same one.
    QString UltimaLinhaSelecionada;
    QVariant utiliza_rendimento;
    bool v_permite_data_abate_impres_etq = false;
    bool parametrizado = false;  // the terminal has a serial or network scale
    bool pesagemAtiva = false;
    int replicar = 0;
    int idioma = 0;
    int generica = 1;  // 1 = the order in force is generic (no programming date)
    bool reimpressao = false;
    bool reprocessa = false;
    bool reclassifica = false;
    bool producao = false;
    bool Estorno = false;
    bool ler_peso = false;
    bool multiplas_etiquetas = false;
    bool utilizaControlePC = false;
    bool DataProducaoDataAbate = false;
    bool verifica_tara = false;
    bool leituraEtiquetaPorcionado = false;
    bool vUtilizaPrePesagem = false;
    bool vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    int qtdePecaLoteOld = 0;
    double p_tara = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    QString numero_caixa;
    QString codigoEAN13Lido;
    QString codigoEAN13LidoOld;

    // Production orders
    // The order in force and its own item, always a pair: an order comes into force with its item,
    // and without an order there is no item. The order is -1 until one is found.
    double vIdTabelaPcP() const { return vIdTabelaPcP_; }
    const QString& id_item_tabela_pcp_new() const { return id_item_tabela_pcp_new_; }
    void defineOrdem(double idTabelaPcp, const QString& idItemTabelaPcp);
    void limpaOrdem();
    bool data_etiqueta_informada_op = false;
    QString codigo_produto_old;  // the product and item the candidates were last computed for
    QString id_item_tabela_pcp_old;
    QString codigo_produto_new;  // the product entered now
    QString id_tabela_pcp_old;   // the order shown when the order selector was entered
    bool v_imprime_data_abate_reprocesso = false;
    QString codigoProtudoEtiquetaInterna;

    // The product being produced as product entry loaded its details, set at once: whether its
    // details are loaded, the weight below which the scale re-arms (`limite_peso`) and the box's
    // weight band. Without a product all are empty.
    bool produtoAberto() const { return produtoAberto_; }
    double limitePeso() const { return limitePeso_; }
    double peso_minimo() const { return faixaPeso_.peso_minimo; }
    double peso_maximo() const { return faixaPeso_.peso_maximo; }
    void abreProduto(double limitePeso, const LimitesPeso& faixa);
    void fechaProduto();

    // The box being produced: weights, tares, pieces and dates the label is made of. Product entry
    // and the tares fill them, the weighing cycle sets the weight to record, the label reads them.
    double Peso_Gravar = 0;  // net weight to record
    double taraAgregada = 0;
    double peso_embalagem_agregado = 0;  // weight of the plastic packaging
    double tara_embalagem = 0;           // packaging tare of the product or order
    double peso_embalagem_externa = 0;
    double vPesoPadraoReal = 0;  // weighed net weight when a variable standard weight replaces it
    double vTaraTotalVara = 0;
    int p_quantidade = 0;  // pieces
    QDate p_data;          // printing date
    QString operacao_lote;
    QVariant id_lote_anterior;
    QString parametro_lote;
    bool valida_qtde_peca = false;
    bool controla_prateleira = false;
    QString tipo_prateleira;
    EstadoPallet pallet;
    int idioma_padrao = 0;
    bool segunda_via = false;
    bool ultima_etiqueta = false;

    // Pre-label read before weighing
    qint64 vPreEtiquetasID = 0;
    int vPreEtiquetasQtdePecas = 0;
    QString vPreEtiquetasEtiqueta;

    // Confirmation and printing
    bool validou = false;
    bool validaPesoMinimoMaximo = false;
    bool vProdutoExigeLeituraEtiqueta = false;
    bool permite_alterar_data_impressa = false;
    QStringList clausula_in;  // label numbers printed in the current series

    // Keys, button states and production date
    int teclaPressionada = 0;     // Qt key code of the last key pressed
    bool AbortaProcesso = false;  // true while idle (after the order search found no order)
    QVariant DataDiaProducao;     // the production day (date): each box is registered on it

    // Product entry, readers and tares
    QString DadosEntrada;              // the reader's packet being handled
    bool v_lerQRCODE = false;          // the keys are inside a QR code
    bool v_utilizaQRCODE = false;      // the entry is a QR code
    QString codigo_produto_new_pecas;  // the product the piece preset was last made for
    QString codigo_produto_old_pecas;
    double id_tabela_pcp_new = 0;  // the order found for the product entered
    QString codigoProtudoEtiquetaInternaOLD;
    bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;
    TEtiquetaPorcionado etiquetaPorcionado;
    QList<TEtiquetaInterna> etiquetaInterna;  // internal labels read for the box
    bool vUtilizaEmbalagemPlastica = false;
    double vtaraVara = 0;  // one rod of the product
    double vTaraTotalRecipiente = 0;
    double pesoRecipiente = 0;  // the chosen industrial container
    int p_qtd_pc = 0;           // the piece count the tare was last computed for
    bool loteSobra = false;     // the lot in force is a leftover lot (its SOBRA_PRODUCAO)

    // Weight acquisition and the weighing cycle
    EstadoPesagem pesagem;
    EstadoConfirmacao confirmacao;

    // The flags and counters the set-up starts from (everything but the configuration read).
    void reiniciaSetup();
    // The mode of production after a line or process change.
    void reiniciaModoProducao();

private:
    double vIdTabelaPcP_ = -1;
    QString id_item_tabela_pcp_new_;
    bool produtoAberto_ = false;
    double limitePeso_ = 0;
    LimitesPeso faixaPeso_;
};

// The label and origin code of a line type; `valido` is false for any other letter.
struct OrigemLinha {
    bool valido = false;
    QString rotulo;  // "Desossa", "Embutidos", ...
    QString origem;  // "P", "E", "M", "I", "T"
};
OrigemLinha OrigemDoTipo(const QString& tipoProcesso);

// Reversal rights (`TIPO_PERMISSAO_ESTORNO`): "T" reverses any label, "U" only the last one.
inline bool PodeEstornar(const QString& tipo) {
    return tipo == u"T";
}
inline bool PodeEstornarUltima(const QString& tipo) {
    return tipo == u"T" || tipo == u"U";
}

}  // namespace norix::station
