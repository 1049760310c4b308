#pragma once

#include "AquisicaoPeso.h"
#include "BuscaOrdemEtiqueta.h"
#include "C_Form5.h"
#include "CarregaGRF.h"
#include "ConferenciaEtiquetas.h"
#include "ConfirmacaoPesagem.h"
#include "EntradaProduto.h"
#include "EstornoEtiqueta.h"
#include "ImpressaoEtiqueta.h"
#include "Lampada.h"
#include "LeitorCodigoBarras.h"
#include "LeituraPreEtiqueta.h"
#include "ListaBalancas.h"
#include "LoteProducao.h"
#include "LotesAbate.h"
#include "OrdensProducao.h"
#include "PalletEstacao.h"
#include "ParametrosEstacao.h"
#include "ProdutosProcessos.h"
#include "Rotinas.h"
#include "SegundaViaEstacao.h"
#include "StationContext.h"
#include "StationState.h"
#include "TeclasEstacao.h"
#include "TrabalhoEtiquetas.h"
#include "TrabalhosEtiquetaEstacao.h"
#include "TrocaLote.h"
#include "U_ImpressaoEtiquetaSaldoProducao.h"
#include "U_ImpressaoEtiquetasMensagem.h"
#include "U_MensagemPadrao.h"
#include "U_RotinaBalanca.h"
#include "VigiaConexao.h"
#include "database/QueryModel.h"
#include "seam/Seam.h"
#include "serial/DeviceSupervisor.h"

#include <QList>
#include <QMetaMethod>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAbstractItemDelegate;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QKeyEvent;

namespace norix::stops {
class TF_ControleParadaProducao;
class EncerramentoAplicacao;
}  // namespace norix::stops

namespace norix::station {

class TF_ImpressaoEtiquetaQuantidade;
class TF_ImpressaoEtiquetasTara;

// The production-output station: one operator at one terminal of one production line weighs
// boxes or pieces and prints their labels. The login creates it and stays alive behind it.
//
// Regions: the top tool bar, the product/process grid on the left (lines with process steps
// only), the summary of the last labels, slaughter lots and pallet on the right, the header with
// line, process, scale and order, the weighing area in the centre, and the function keys below.
class TF_ImpressaoEtiquetas : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetas(QWidget* parent = nullptr, StationContext* contexto = nullptr);
    ~TF_ImpressaoEtiquetas() override;

    // Width of the form on lines with process steps; without them the product/process grid is
    // hidden and the form narrows by the grid's width.
    static constexpr int larguraComEtapas = 1023;
    static constexpr int larguraBaseSemEtapas = 1035;
    static constexpr int larguraProdutosProcessos = 211;
    static constexpr int larguraResumo = 204;
    // Height of the header with every optional row shown.
    static constexpr int alturaCabecalho = 195;

    // Top tool bar (B_Sair comes with the base)
    QPushButton* B_SaldoProducao = nullptr;
    QPushButton* btnEtqPallet = nullptr;
    QPushButton* btnCarregarGRF = nullptr;
    QPushButton* btnLerPreEtiqueta = nullptr;

    // Left: products and processes of lines with process steps
    QFrame* pnlProdutosProcessos = nullptr;
    QComboBox* cmbItens = nullptr;
    QComboBox* cmbClassificar = nullptr;
    QTableView* ctrlProdutos = nullptr;

    // Right: last labels of the order, slaughter lots, pallet
    QFrame* PnlResumo = nullptr;
    QListView* DBCtrlGrid1 = nullptr;
    QFrame* pnlResumoLote = nullptr;
    QFrame* PnlPallet = nullptr;
    QLabel* lb_Pallet = nullptr;
    QLabel* lb_Programado = nullptr;
    QLabel* lb_Produzido = nullptr;
    QLabel* lb_Saldo = nullptr;
    QLabel* lb_UndProgramado = nullptr;
    QLabel* lb_UndProduzido = nullptr;
    QLabel* lb_UndSaldo = nullptr;
    QPushButton* b_pallet = nullptr;         // "<F4>Encerrar"
    QPushButton* b_reabrirpallet = nullptr;  // "<F6> Reabrir " + the previous pallet

    // Header
    QFrame* Panel3 = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    QFrame* pnlProcesso = nullptr;
    QComboBox* cmbProcessoDetalhe = nullptr;
    QComboBox* cmbBalanca = nullptr;
    Lampada* StatusBalanca = nullptr;
    QComboBox* cmbPrioridadeOP = nullptr;
    QFrame* pnlEtiqueta = nullptr;
    QLineEdit* edtEtiqueta = nullptr;
    QLabel* Label22 = nullptr;  // lot number
    QLabel* Label14 = nullptr;  // user
    QLabel* Label15 = nullptr;  // origin
    QGroupBox* gbRastreabilidadePc = nullptr;

    // Centre: product, pieces, production date
    QLineEdit* Edit2 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QSpinBox* AdrockSpinEdit1 = nullptr;
    QDateEdit* AdrockDateTimeEdit1 = nullptr;
    QCheckBox* Checkbox_Data = nullptr;
    QLabel* lblDataImpressao = nullptr;
    QCheckBox* cbDataFixa = nullptr;
    QLabel* lblFixar = nullptr;
    // Tares and slaughter date
    QGroupBox* gbTaras = nullptr;
    QFrame* pnlDataAbateRep = nullptr;
    QDateEdit* cxDataAbateRep = nullptr;
    // Weights
    QLabel* lblPesoBruto = nullptr;
    QLabel* lblTara = nullptr;
    QLabel* lblPesoLiq = nullptr;
    // Weighing options and confirmation
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* cbPesoPadraoVariavel = nullptr;
    QDoubleSpinBox* ndtPesoPadrao = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* b_Liga = nullptr;
    Lampada* LedConfirma = nullptr;
    QFrame* pnlEtiquetaExpedida = nullptr;
    QLabel* lblConfirmaPesagem = nullptr;
    QLabel* Label5 = nullptr;  // status line
    QFrame* pnlLoteAbate = nullptr;

    // Bottom tool bar: the function keys
    QFrame* pnlBotoes = nullptr;
    QPushButton* B_Producao = nullptr;
    QPushButton* btnProduto = nullptr;
    QPushButton* B_UltimaEtiqueta = nullptr;
    QPushButton* B_SegundaVia = nullptr;
    QPushButton* B_Estorno = nullptr;
    QPushButton* b_EstornaUltimaEtiqueta = nullptr;
    QPushButton* B_Tara = nullptr;
    QPushButton* B_Lote = nullptr;
    QPushButton* B_Reprocessamento = nullptr;
    QFrame* pnlParar = nullptr;
    QPushButton* b_parar = nullptr;

    QLabel* lblBalanca = nullptr;

    // The login's hand-over (null for a station shown on its own, as the layout tests do)
    StationContext* contexto() const { return contexto_; }
    // State of the station (set-up, orders) and its parts without widgets
    StationState estado;
    TParametrizacaoPeriferico parametroPeriferico;  // the selected scale item's device record
    std::unique_ptr<TBalanca> objBalanca;
    std::unique_ptr<ParametrosEstacao> parametros;
    std::unique_ptr<ListaBalancas> balancas;
    std::unique_ptr<OrdensProducao> ordens;
    std::unique_ptr<ProdutosProcessos> produtosProcessos;

    // Printer graphics (U_ImpressaoEtiquetas_GRF.cpp): `Q_GRF` of the current order, read again at
    // every product entered; "&Carregar GRF" shows once the order has an item.
    std::unique_ptr<CarregaGRF> grf;
    void ReabreGRF();
    void btnCarregarGRFClick();

    // Set-up and line or process changes (U_ImpressaoEtiquetas_Setup.cpp)
    void FormShow();
    void FormClose();
    void FormResize();
    void DBLookupComboBox2Enter();
    void DBLookupComboBox2CloseUp();
    void cmbProcessoDetalheEnter();
    void cmbProcessoDetalheCloseUp();
    void ConfiguraComboBalanca();
    // Opens the serial reader's port when the terminal has one and it is not open yet.
    void ConfiguraLeitorSerial();
    // The panels and width of the form for the current line (lines with process steps show the
    // process selector and the product/process grid).
    void ConfiguraPaineisLinha();

    // Production orders (U_ImpressaoEtiquetas_Setup.cpp)
    void LocalizaOrdemProducao(const QString& codigoProduto);
    // An order for a product no order of the line makes (`LocalizaProximaOrdem`): entered as the
    // product box's code, or, while printing multiple labels, the product read under it.
    void LocalizaProximaOrdem();
    void BuscaResumoProducao(qint64 idTabelaPcp);
    void cmbPrioridadeOPEnter();
    void cmbPrioridadeOPClick(int linha);
    void Q_OrdemProducaoAfterScroll();
    void B_SaldoProducaoClick();
    void atualizarGridProdutosProcessos();  // with the current choices, process and order
    void cmbItensCloseUp();
    void cmbClassificarCloseUp();
    void cmbPrioridadeOPCloseUp();
    void ctrlProdutosClick(const QModelIndex& indice);

    // Which control's signal, or which control's focus or mouse events, run each event handler.
    // Production connects the handlers only through `ligaEvento` and `ligaFiltro`, so a handler
    // that is not listed here runs on nothing.
    struct EventoLigado {
        QString handler;
        QPointer<QObject> controle;
        QMetaMethod sinal;         // the control's signal; invalid for an event a filter hands over
        QPointer<QObject> filtro;  // that filter
    };
    QList<EventoLigado> eventosLigados;
    template <typename Controle, typename Sinal, typename Funcao>
    void ligaEvento(const char* handler, Controle* controle, Sinal sinal, Funcao&& funcao) {
        connect(controle, sinal, this, std::forward<Funcao>(funcao));
        eventosLigados.append({QString::fromLatin1(handler), controle, QMetaMethod::fromSignal(sinal), {}});
    }
    void ligaFiltro(const char* handler, QObject* controle, QObject* filtro) {
        eventosLigados.append({QString::fromLatin1(handler), controle, {}, filtro});
    }
    // The control's enter and exit handlers (`FiltroFoco`); a null handler name is not connected.
    void ligaFoco(QWidget* controle, const char* entrada, std::function<void()> aoEntrar, const char* saida,
                  std::function<void()> aoSair);

    // Label printing (U_ImpressaoEtiquetas_Impressao.cpp): prepares and starts one label job of
    // qtdEtq labels; numeroCaixa, when not empty, is the number of the first label. Returns the
    // number of the first label.
    QString ImprimeEtiqueta(int qtdEtq, const QString& numeroCaixa, bool somenteImpressao);
    bool ImprimirEtiqueta(const QString& codigo_produto);
    double buscaLayoutImpressao();
    double buscaLayoutImpressaoSecundario();
    void ConfiguraDataImpressao();
    void AbreRastreabilidadePecas(const QString& codigo_produto, double id_item_tabela_pcp);
    // The station's label worker (one per station, its own connection), started with the first
    // label; its jobs report through the bridge's signals, so the screen never waits for one.
    labels::ExecutorEtiquetas& executorEtiquetas();
    // At the start: the boxes an earlier run left unfinished, one by one to the operator.
    void VerificaCaixasPendentes();
    std::unique_ptr<ImpressaoEtiqueta> impressao;
    std::shared_ptr<labels::EstadoTrabalho> v_gera_etiqueta;  // the latest job
    // The printing-date and traceability refreshes of `ConfiguraDataImpressao`, for a product
    // query that is open (the product entry's) or none.
    const db::Query* detalhesProduto() const;

    // What the station's parts read from product entry (U_ImpressaoEtiquetas_Partes.cpp).
    DatasProduto DatasDoProduto() const;                          // the product's dates (none: no product)
    std::optional<ProdutoLoteAbate> ProdutoComLoteAbate() const;  // its slaughter-lot flag and sales order
    void LimpaBuffersBalanca();                                   // the scale port's buffers, when connected

    // Key map, button states, production date, slaughter lots, stop control
    // (U_ImpressaoEtiquetas_Teclas.cpp, U_ImpressaoEtiquetas_Paradas.cpp)

    // The form sees every key before its controls: the key map first; Enter is left to each
    // field (the base's Enter-moves-on is off on this screen).
    bool FormKeyPress(QKeyEvent* event) override;
    // Applies the key map; true when the key was handled and must not reach the control.
    bool FormKeyDown(int tecla, Qt::KeyboardModifiers modificadores);
    SituacaoTeclas SituacaoTeclasAtual() const;
    // What each key's action runs. The station's buttons are clicked (a disabled button does
    // nothing); the functions of the other screens' parts set their own entries.
    std::map<AcaoTecla, std::function<void()>> acoesTeclas;

    void btnProdutoClick();
    void Habilita_Desabilita_Botoes(int situacao);
    bool ProdutoIdentificadoPorCodigoBarras();
    void AtualizaDataProducao();
    void Checkbox_DataClick();
    void lblDataImpressaoClick();
    void lblFixarClick();
    void AdrockDateTimeEdit1PropertiesChange();
    // False when the date is refused (the focus stays).
    bool AdrockDateTimeEdit1Exit(QDateEdit* caixa);
    void CheckBox1Click();
    void CheckBox5Click();
    // "Pesagem Automática" as the line's origin has it by default.
    void AplicaPesagemAutomaticaPadrao();
    void AtualizaBotaoPreEtiqueta();

    // Pre-labels (U_ImpressaoEtiquetas_PreEtiqueta.cpp): F9 reads the pre-label of the box about
    // to be weighed (the dialog `TF_LeituraPreEtiqueta`); the product it names is entered as the
    // product box's exit enters a code.
    std::unique_ptr<LeituraPreEtiqueta> leituraPreEtiqueta;
    LeituraPreEtiqueta& leituraPreEtiquetaEstacao();
    void btnLerPreEtiquetaClick();
    void EntraProdutoPreEtiqueta(const QString& codigoProduto);
    // The order label field ("Etiqueta O.P(F7)"): Enter moves to the product box, and leaving the
    // field selects the order (and product) of the label read.
    std::unique_ptr<BuscaOrdemEtiqueta> buscaOrdemEtiqueta;
    void LigaEtiquetaOrdem();
    void edtEtiquetaKeyPress();
    void edtEtiquetaExit();

    // The slaughter-lot panel: the grid's lot-number and pieces boxes (set by the panel's own
    // part), the lots of the order and the lots typed for the box.
    QLineEdit* cxNumeroLote = nullptr;
    QLineEdit* cxPecasLote = nullptr;
    std::unique_ptr<LotesAbate> lotesAbate;
    // Its grid (U_ImpressaoEtiquetas_LotesAbate.cpp): the rows of `lotesAbate`, 4 visible, the
    // current row typed in the two boxes, and "Confirma (F5)" that lets the scale in again.
    QGroupBox* GroupBox3 = nullptr;
    QTableWidget* DBCtrlGrid3 = nullptr;
    QPushButton* b_confirmaLote = nullptr;
    void CriaPainelLoteAbate();
    void LigaLotesAbate();
    void GroupBox3Enter();
    // Enter and Ctrl+Del in the grid's boxes; true when the key was taken.
    bool DBCtrlGrid3KeyDown(QLineEdit* caixa, int tecla, Qt::KeyboardModifiers modificadores);
    void b_confirmaLoteClick();
    void SomaPecasLoteAbate();  // the piece count is the sum of the rows; the tare follows it
    void EditandoLotesAbate();  // weighing paused until "Confirma (F5)"
    void RecusaLoteAbateGrade(const RecusaLoteAbate& recusa);
    void MostraLotesAbate(bool caixas = true);  // the grid (and the current row's boxes) from the core
    // The slaughter lots of a box in the summary ("Lote Abate", "Quantidade"): those of the box
    // just sent, or of the label picked in the summary.
    QTableWidget* grdResumoLote = nullptr;
    void CriaPainelResumoLote();
    void ResumoLoteDaCaixa();                          // the grid's lots, for the box just sent
    void DBCtrlGrid1Click(const QModelIndex& indice);  // the lots of the label picked
    void ConfiguraPainelLoteAbate();
    void CarregaLotesAbateOrdem(double idOrdem);
    void CarregaUltimoLoteInformado();
    bool DestinoUsaLoteAbateTesteira(double idOrdemVenda);
    void LoteAbateSetaAcima();
    void LoteAbateSetaAbaixo();

    // The screen's connection (U_ImpressaoEtiquetas_Conexao.cpp): its loss shown on the screen
    // while it is tried again by itself; once back, the boxes left pending are looked at again.
    VigiaConexao* vigiaConexao = nullptr;
    QLabel* lblConexao = nullptr;
    bool pendenciasAgendadas = false;
    void LigaVigiaConexao();
    void ConexaoPerdida();
    void ConexaoRestabelecida();

    // Stop control (created with the station) and what its "&Logoff" needs.
    stops::TF_ControleParadaProducao* F_ControleParadaProducao = nullptr;
    TrabalhosEtiquetaEstacao trabalhosEtiqueta;
    void b_pararClick();

    // Product entry, barcode readers, tares and standard weight
    // (U_ImpressaoEtiquetas_Produto.cpp, U_ImpressaoEtiquetas_Leitor.cpp, U_ImpressaoEtiquetas_Tara.cpp)
    std::unique_ptr<EntradaProduto> entradaProduto;
    QLabel* Label16 = nullptr;  // lot description
    QLabel* Label17 = nullptr;  // lot caption
    QFrame* pnlTaraRecipienteIndustrial = nullptr;
    QComboBox* cmbRecipienteIndustrial = nullptr;
    QSpinBox* edtVaras = nullptr;
    QLabel* lblCarretilha = nullptr;
    QLabel* lblGancheira = nullptr;
    QLabel* lblTaraRecipiente = nullptr;
    QLabel* lblTaraVara = nullptr;
    void LigaProduto();  // creates the product entry's parts and connects its controls
    void Edit2Enter();
    void Edit2Change();
    void Edit2Exit();
    void SpeedButton1Click();
    // The internal labels of the box read and checked in "Etiquetas Lidas" (when the product
    // requires them); answers whether it does.
    bool LeEtiquetasInternas(bool forcar);
    // Tares and standard weight (U_ImpressaoEtiquetas_Tara.cpp)
    void Atualiza_Tara();
    bool AtualizaTaraValida();  // Atualiza_Tara; false after the negative-tare warning
    void ConfiguraTaraRecipiente(const QString& codigoProduto);
    void SugereRecipiente();
    void AtualizaTaraRecipiente();
    void B_TaraClick();
    void edtVarasEnter();
    void edtVarasExit();
    void cmbRecipienteIndustrialCloseUp();
    void ConfiguraModoPesagem(bool a);
    bool ProdutoPesoPadraoAutomatico();
    double PesoLiquidoProduto(const QString& codigoProduto);
    void AtualizaPesoPadrao();
    void ndtPesoPadraoEnter();
    void ndtPesoPadraoExit();
    void ConfiguraTarasInicio();  // the container tare of the set-up, before any product
    // Steps of the product box's exit: a code entered (false: the entry stops there), a changed
    // product loaded and its presets applied, a product refused, and what every exit ends with.
    bool EntraProduto(const QString& texto);
    bool CarregaProduto(const QString& codigo);
    bool AplicaProduto(const QString& tipoLinha);
    void RecusaProduto(const QString& mensagem, int tamanhoFonte, bool limpaSeletor);
    void FinalizaEntradaProduto();
    void CriaTaras();
    bool saindoProduto_ = false;
    // True while product entry loads a product or order item that changed: only then does the
    // weighing mode take the line's automatic-weighing default (a lot reloaded after a box keeps
    // the operator's choice).
    bool produtoNovo_ = false;
    // The production lot (U_ImpressaoEtiquetas_Lote.cpp): the default lot of the product, order and
    // operation, and the parameters of the lot shown in Label22.
    std::unique_ptr<LoteProducao> loteProducao;
    void BuscaLote();
    void CarregaParametrosLote();
    // The change of lot (Alt+F9): the dialog "Informe o Lote" after the employee's rights, or back
    // to the order's lot.
    std::unique_ptr<TrocaLote> trocaLote;
    void LigaTrocaLote();
    void B_LoteClick();

    // Barcode readers (U_ImpressaoEtiquetas_Leitor.cpp): a serial reader on its own port, or a
    // keyboard reader typing into the product box.
    serial::ComPort* ComPortLeitor = nullptr;
    serial::ComDataPacket* DataPacketLeitor = nullptr;
    LeitorCodigoBarras* leitor = nullptr;
    void DataPacketLeitorPacket(const QString& pacote);
    // Keys of the product box; true when the key is taken (it does not reach the box).
    bool Edit2KeyDown(int tecla);
    bool Edit2KeyPress(QChar k);
    void TimerLeitorUSBTimer();
    void LocalizaProdutoPorEAN13(const QString& codigo);
    // Closes the serial reader (the internal-label checking opens the port itself).
    void FechaLeitorSerial();

    // The scale's and the reader's devices kept open (U_ImpressaoEtiquetas_Dispositivos.cpp): one
    // that goes away is reopened by itself, its light red meanwhile.
    serial::DeviceSupervisor* supervisorBalanca = nullptr;
    serial::DeviceSupervisor* supervisorLeitor = nullptr;
    void LigaDispositivos();
    void SupervisionaBalanca(const TParametrizacaoPeriferico& parametro);
    void SupervisionaLeitor();
    // Reopens at once a device lost, or one that looks connected but is dead.
    void VerificaDispositivos();
    // The scale's light red while its device is lost.
    void SinalizaPerdaBalanca();

    // Weight acquisition and the weighing cycle (U_ImpressaoEtiquetas_Pesagem.cpp)
    std::unique_ptr<AquisicaoPeso> aquisicao;  // the scale decoders and the weighing state
    serial::ComDataPacket* ComDataPacketBalanca = nullptr;
    QPointer<serial::ComPort> ComPortBalanca;     // the selected serial scale's port
    QPointer<net::ClientSocket> ssClientBalanca;  // the selected network scale
    seam::Timer* Timer1 = nullptr;                // the scale's status light
    seam::Timer* Timer2 = nullptr;                // the simulation file
    seam::Timer* TimerEtiquetaLida = nullptr;     // the pause after a weight on demand
    seam::Timer* TimerLeituraBalanca = nullptr;   // the scale's wait before a generic frame is read
    QLabel* lblCicloPesagem = nullptr;            // the last box's cycle time
    QLabel* lblArquivoBalanca = nullptr;          // the simulation file in use
    // A column of the product being produced (product entry answers from its product query);
    // Null when there is none.
    QVariant campoProduto(const QString& coluna) const;
    void LigaPesagem();
    void cmbBalancaClick();
    void AbreBalanca(TParametrizacaoPeriferico parametro);
    void ConfiguraObjetoBalanca();
    void ComDataPacketBalancaPacket(const QString& pacote);
    void ssClientBalancaRead();
    void Timer1Timer();
    void Timer2Timer();
    void Liga();
    void Desliga();
    void ConfirmaPesagemAutomatica();
    void B_ProducaoClick();
    void BitBtn3Click();                  // the operator's confirmation (button, F5)
    void BitBtn31Click(QObject* Sender);  // every confirmation, with who asked for it
    // The confirmation's checks and what a box is printed as (created with the first confirmation).
    std::unique_ptr<ConfirmacaoPesagem> confirmacao;
    void LigaConfirmacao();
    EntradaConfirmacao EntradaConfirmacaoDaTela(const QDateTime& agora) const;
    void MostraRecusa(const RecusaConfirmacao& recusa);
    void ImprimeMultiplasEtiquetas(const PesosReplicados& pesos);
    void DepoisDaCaixa();            // the scale or the standard weight ready for the next box
    void VerificaQuantidadeOrdem();  // an item that reached its quantity is concluded
    void AdrockSpinEdit1Enter();
    void AdrockSpinEdit1Change();
    void AdrockSpinEdit1Exit();
    // The confirm button; its lamp follows the button's state (green only while it can be pressed).
    void HabilitaConfirmacao(bool habilitar);
    // Weight on demand waiting for the scale's answer: "Aguardando pesagem..." and "0.000" in the
    // gross and net labels.
    void MostraAguardandoPesagem();
    // The cycle of the box being weighed, in monotonic milliseconds (0 = not reached). Its label
    // job takes it over (see ImprimeEtiqueta) and adds its commit and last byte.
    using CicloCaixa = labels::TemposCiclo;
    CicloCaixa ciclo;
    // Records a box's cycle in the station's private folder and shows it: when its label job
    // reports back, or at once when no job took the box.
    void RegistraCiclo(const CicloCaixa& tempos);
    bool usaArquivoBalanca = false;  // the simulation file feeds weights (allowed and safe)
    bool BalancaIgnorada() const;    // standard weight or a simulation file: the scale is not read
    EntradaPesagem EntradaDaTela() const;
    void MostraLeitura(const LeituraPeso& leitura);
    void ProcessaQuadroBalanca(const QString& quadro, bool serial);
    void LeQuadroBalanca(const QString& quadro, bool serial);
    // Reading a frame and the automatic confirmation it starts: an error of the generic routine is
    // told in its own message, any other goes to the station's error dialog.
    static inline const QString kErroRotinaGenerica =
        QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:");
    void ExecutaRotinaPesagem(const std::function<void()>& rotina);
    void AgendaConfirmacao();
    void VerificaArquivoBalanca();
    void FechaConfirmacao();     // the steps every confirmation ends with
    void FinalizaConfirmacao();  // after a request, a refusal of the date or a printed box
    void ReabreOrdemEProduto(const QDateTime& agora);  // the order and product read again for the box
    void LimpaProdutoPorcionado();                     // a portioned label is entered once
    void MostraPesoPadrao();                           // the standard weight in the gross and net labels

    // The second copy (F10) and the last-label reprint (F8) (U_ImpressaoEtiquetas_SegundaVia.cpp).
    std::unique_ptr<SegundaViaEstacao> segundaVia;
    SegundaViaEstacao& segundaViaEstacao();
    void B_SegundaViaClick();
    void B_UltimaEtiquetaClick();
    // Label reversal (U_ImpressaoEtiquetas_Estorno.cpp): F11 reverses a label chosen in the detail
    // dialog, Alt+F11 this terminal's newest label of the order. The rules, the checks and the
    // writes are the core's (EstornoEtiqueta); these handlers pause the station, ask and show.
    std::unique_ptr<EstornoEtiqueta> estorno;
    EstornoEtiqueta& estornoEtiqueta();
    void B_EstornoClick();
    void b_EstornaUltimaEtiquetaClick();
    // Pallet building (U_ImpressaoEtiquetas_Pallet.cpp): the panel shows the core's pallet.
    std::unique_ptr<PalletEstacao> pallets;
    void LigaPallet();
    // The order list's current item: its pallet panel, or the missing-layout stop (false).
    bool Q_OrdemProducaoAfterOpen();
    void habilitarPallet(int ativa);
    void AtualizaPallet();      // after each box and reopening
    void ConcluiPalletCheio();  // before a box: a full pallet closed and labelled
    void MostraPallet();
    void ImprimeEtiquetaPallet(qint64 idPallet);
    void b_palletClick();
    void b_reabrirpalletClick();
    void btnEtqPalletClick();  // the last closed pallet's label again, after a supervisor's password

    // Dialogs that live with the station
    TF_ImpressaoEtiquetaSaldoProducao* saldoProducao = nullptr;
    TF_ImpressaoEtiquetasTara* F_ImpressaoEtiquetasTara = nullptr;
    TF_ImpressaoEtiquetaQuantidade* F_ImpressaoEtiquetaQuantidade = nullptr;
    // The order in force changed while the quantity dialog is open: it is cancelled and closed.
    void VerificaOrdemMultiplasEtiquetas();
    forms::TF_MensagemPadrao* mensagemPadrao = nullptr;
    // Shows `texto` in the station's message dialog with only its OK button, at `tamanhoFonte`
    // points, in its large text or (`noPainel`) in its panel.
    void MensagemEstacao(const QString& texto, int tamanhoFonte, bool noPainel = false);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // U_ImpressaoEtiquetas_Layout.cpp
    void CriaControles();
    void CriaBarraSuperior();
    QWidget* CriaPainelProdutosProcessos();
    QWidget* CriaPainelResumo();
    void CriaPainelPallet();
    QWidget* CriaCabecalho();
    QWidget* CriaCentro();
    QWidget* CriaBarraFuncoes();
    // U_ImpressaoEtiquetas.cpp
    void CriaDialogos();
    // U_ImpressaoEtiquetas_Setup.cpp
    void LigaEventos();
    bool CarregaBalancas();  // FormShow steps 8 to 10; false when the set-up stops
    void LimpaPortaBalanca();
    void AplicaOrigem(bool legendaProducao);
    void AplicaDireitosEstorno();
    bool VerificaPesoPadraoECodigoFabrica();
    // U_ImpressaoEtiquetas_Teclas.cpp, U_ImpressaoEtiquetas_Paradas.cpp
    void LigaTeclas();
    void LigaParadas();
    void IniciaLotesEParadas();  // FormShow steps 18 and 19
    void AtualizaLinhaParada();  // a line change, for stop control
    void AplicaEstadoBotoes(const EstadoBotoes& botoes);
    std::unique_ptr<stops::EncerramentoAplicacao> encerramento_;
    void ReiniciaModoProducao();
    void AtualizaLinhaAplicada();
    // U_ImpressaoEtiquetas_Leitor.cpp
    void CriaLeitores();
    // Whether the line identifies its product by barcode and what that makes of the product box:
    // the one answer the readers and the button states share.
    IdentificacaoProduto identificacaoProduto() const;
    // The product box's exit handling, run as a typed code runs it.
    void ExecutaEntradaProduto();
    // U_ImpressaoEtiquetas_SegundaVia.cpp
    void LigaSegundaVia();
    void PausaPesagem();                    // weighing paused, the reader's port closed
    void BloqueiaEntradaAposReimpressao();  // product, pieces and confirmation locked
    void EnviaReimpressao(const labels::TEtiqueta& etiqueta);
    // U_ImpressaoEtiquetas_Estorno.cpp
    void LigaEstorno();
    void PausaEstorno();                              // weighing paused, `Estorno` set, buttons off
    void RetornaProducaoEstorno(bool configuraData);  // production mode, product entry locked
    // Runs a reversal between PausaEstorno and RetornaProducaoEstorno, also when it throws;
    // `reverte` answers whether the printing date is configured on the way back.
    void ExecutaEstorno(const std::function<bool()>& reverte);
    void MostraRecusaEstorno(const RecusaEstorno& recusa);
    void MensagemEstornoCor(const QString& texto, Qt::GlobalColor cor);
    void AtualizaAposEstorno();  // the summary and the process grid
    // U_ImpressaoEtiquetas_Impressao.cpp
    void LigaImpressao();
    TelaEtiqueta telaEtiqueta() const;
    void AtualizaConsultasEtiqueta();
    void AdicionaResumoProvisorio(const QString& numero, double peso);
    struct FechaExecutor {
        void operator()(labels::ExecutorEtiquetas* executor) const;
    };
    std::unique_ptr<labels::ExecutorEtiquetas, FechaExecutor> executor_;  // gone before the widgets

    StationContext* contexto_ = nullptr;
    db::QueryModel* dsLinha = nullptr;
    db::QueryModel* dsProcesso = nullptr;
    db::QueryModel* dsBalanca = nullptr;
    db::QueryModel* dsPrioridadeOP = nullptr;
    db::QueryModel* dsResumo = nullptr;
    db::QueryModel* dsSaldoProducao = nullptr;
    QAbstractItemDelegate* barraPercentual_ = nullptr;  // the progress bar of the grid
};

// The station's message dialog, shared with the dialogs around it; the station creates it when
// there is none and frees it with itself.
extern forms::TF_ImpressaoEtiquetasMensagem* F_ImpressaoEtiquetasMensagem;

}  // namespace norix::station
