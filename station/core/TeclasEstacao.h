#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <Qt>
#include <optional>
#include <vector>

// The station's key map, its two button states and its production date, without widgets: the
// form reads its controls into the situations below, asks these rules and applies the answer.
namespace norix::station {

// What a key of the station does. Each action is one of the station's functions; the form routes
// it to the function's button or handler.
enum class AcaoTecla {
    Nenhuma,              // the key goes on to the control
    Sair,                 // Esc: leave the station
    Replicar,             // Alt+F3: the pop-up menu item, which does nothing
    Producao,             // F1: B_Producao
    Produto,              // F2: focus the product box (the key is swallowed)
    EncerraPallet,        // F4: b_pallet
    ConfirmaLote,         // F5 while the lot confirmation can take the focus: b_confirmaLote
    Confirma,             // F5: BitBtn3
    Tara,                 // Alt+F6: B_Tara
    EstornaUltima,        // Alt+F11: b_EstornaUltimaEtiqueta
    ReabrePallet,         // F6: b_reabrirpallet
    FocaEtiqueta,         // F7: edtEtiqueta
    SegundaVia,           // F10: B_SegundaVia
    Estorno,              // F11: B_Estorno
    UltimaEtiqueta,       // F8: B_UltimaEtiqueta
    UltimoLoteInformado,  // F3 on the slaughter-lot panel
    PecasOuEtiquetas,     // F3 without it: internal labels, else the piece count
    TrocaLote,            // Alt+F9: B_Lote
    PreEtiqueta,          // F9: btnLerPreEtiqueta
    Parar,                // F12: b_parar
    LoteParaNumero,       // Left in the lot grid's pieces box
    LoteParaPecas,        // Right in the lot grid's lot-number box
    LoteAcima,            // Up in the lot grid
    LoteAbaixo,           // Down in the lot grid
};

// The controls' state that decides between the rows of the key map.
struct SituacaoTeclas {
    bool palletVisivel = false;            // PnlPallet
    bool encerraPalletVisivel = false;     // its "Encerrar" button
    bool reabrePalletVisivel = false;      // its reopen button
    bool confirmaLotePodeFocar = false;    // "Confirma (F5)" of the lot panel
    bool taraHabilitada = false;           // B_Tara
    bool estornaUltimaHabilitada = false;  // b_EstornaUltimaEtiqueta
    bool painelEtiquetaVisivel = false;    // pnlEtiqueta
    bool painelLoteVisivel = false;        // pnlLoteAbate
    bool focoNumeroLote = false;           // the lot grid's lot-number box has the focus
    bool focoPecasLote = false;            // the lot grid's pieces box has the focus
    bool painelPararVisivel = false;       // pnlParar
};

// Modifiers a row asks for: any, or Alt alone (no Shift, Control or Meta with it).
enum class Modificadores { Quaisquer, SoAlt };

struct LinhaMapaTeclas {
    int tecla;  // Qt::Key
    Modificadores modificadores;
    bool (*condicao)(const SituacaoTeclas&);  // null: always
    AcaoTecla acao;
};

// The whole key map, in the order its rows are tried: the first row that matches applies.
const std::vector<LinhaMapaTeclas>& MapaTeclas();
AcaoTecla AcaoDaTecla(int tecla, Qt::KeyboardModifiers modificadores, const SituacaoTeclas& situacao);

// ---- button states ------------------------------------------------------------------------------

// The look of an input box.
enum class CorCampo { Janela, FaceBotao };

// Whether the product is identified by its barcode, and what that does to the product box's
// read-only state (none: left as it is).
struct IdentificacaoProduto {
    bool porCodigoBarras = false;
    std::optional<bool> edit2SomenteLeitura;
};
// `localizaOpCodBarra`, `identificaProduto`: the line's LOCALIZA_OP_SAID_PROD_CODBARRA and
// IDENTIFICA_PRODUTO_PRODUZIR; `tipoLeitor`: the terminal's reader ("S" serial).
IdentificacaoProduto ProdutoIdentificadoPorCodigoBarras(int localizaOpCodBarra,
                                                        const QString& identificaProduto,
                                                        const QString& tipoLeitor, bool utilizaPrePesagem);

// What `Habilita_Desabilita_Botoes` reads.
struct EntradaBotoes {
    int situacao = 0;           // 1 = ready to produce; anything else = idle
    bool dataMarcada = false;   // Checkbox_Data
    int informarQtdePecas = 0;  // the line's INFORMAR_QTDE_PECAS
    bool produtoExigeLeituraEtiqueta = false;
    QString tipoPermissaoEstorno;
    IdentificacaoProduto identificacao;
    bool replicar = false;
    QString origem;  // the line type (v_origem)
};

// The controls' states after `Habilita_Desabilita_Botoes`; a missing value leaves the control as
// it is.
struct EstadoBotoes {
    bool pronto = false;             // ready to produce
    bool limpaCampos = false;        // clear Edit2, the piece count and Label5
    bool dataHabilitada = false;     // AdrockDateTimeEdit1
    bool produtoHabilitado = false;  // Edit2 and SpeedButton1
    CorCampo corProduto = CorCampo::FaceBotao;
    std::optional<bool> produtoSomenteLeitura;
    bool pecasHabilitadas = false;  // AdrockSpinEdit1
    CorCampo corPecas = CorCampo::FaceBotao;
    std::optional<bool> confirmaHabilitado;  // BitBtn3 (and LedConfirma off when disabled)
    bool loteHabilitado = false;             // B_Lote
    bool estornoHabilitado = false;          // B_Estorno
    bool estornaUltimaHabilitado = false;    // b_EstornaUltimaEtiqueta
    bool ultimaEtiquetaHabilitada = false;   // B_UltimaEtiqueta
    std::optional<bool> producaoHabilitada;  // B_Producao
    std::optional<bool> etiquetaHabilitada;  // edtEtiqueta (window colour when enabled)
    bool AbortaProcesso = true;
};
EstadoBotoes Habilita_Desabilita_Botoes(const EntradaBotoes& entrada);

// The piece count is typed only on lines that ask for it and for products whose pieces are not
// counted by reading their internal labels.
inline bool PecasDigitadas(int informarQtdePecas, bool produtoExigeLeituraEtiqueta) {
    return informarQtdePecas == 1 && !produtoExigeLeituraEtiqueta;
}

// ---- production date ----------------------------------------------------------------------------

// The product's dates, as the product dataset has them (`aberto` false: no product).
struct DatasProduto {
    bool aberto = false;
    QVariant data_etiqueta;
    QVariant data_producao;
    QVariant DATA_ABATE;
};

struct EntradaDataProducao {
    QString origem;              // the line type
    int permiteAlterarData = 0;  // the line's PERMITE_ALT_DT_IMPRES_SD_PRD
    QString Operacao;            // "PR", "RE", "RP"
    DatasProduto produto;
    bool DataProducaoDataAbate = false;
    bool fixar = false;     // "Fixar" checked
    QDate dataDigitada;     // the date box now
    QDateTime servidor;     // the server's time
    QString horaInicioDia;  // 'HH:mm', empty when not set
};

struct DataProducao {
    bool controlesVisiveis = false;  // Checkbox_Data, cbDataFixa and lblFixar shown
    QDate DataDiaProducao;
    QDate data;  // the date box's date, and p_data
};
DataProducao AtualizaDataProducao(const EntradaDataProducao& entrada);
// The date controls are shown on "T" lines and on lines that let the operator change the date.
inline bool ControlesDataVisiveis(const QString& origem, int permiteAlterarData) {
    return origem == u"T" || permiteAlterarData != 0;
}

// A printing date may not be after the server's day.
inline bool DataPermitida(const QDate& data, const QDateTime& servidor) {
    return data <= servidor.date();
}

}  // namespace norix::station
