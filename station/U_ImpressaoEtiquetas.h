#pragma once

#include "C_Form5.h"
#include "ImpressaoEtiqueta.h"
#include "ListaBalancas.h"
#include "OrdensProducao.h"
#include "ParametrosEstacao.h"
#include "ProdutosProcessos.h"
#include "Rotinas.h"
#include "StationContext.h"
#include "StationState.h"
#include "TrabalhoEtiquetas.h"
#include "U_ImpressaoEtiquetaSaldoProducao.h"
#include "U_RotinaBalanca.h"
#include "database/QueryModel.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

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

namespace norix::station {

// The description of the line last applied to the station, to tell a real change of line from a
// re-selection of the same one.
extern QString UltimaLinhaSelecionada;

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

    // Header
    QFrame* Panel3 = nullptr;
    QComboBox* DBLookupComboBox2 = nullptr;
    QFrame* pnlProcesso = nullptr;
    QComboBox* cmbProcessoDetalhe = nullptr;
    QComboBox* cmbBalanca = nullptr;
    QLabel* StatusBalanca = nullptr;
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
    QLabel* LedConfirma = nullptr;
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
    db::Query* Q_ParametroNumeroEtiqueta = nullptr;

    // Set-up and line or process changes (U_ImpressaoEtiquetas_Setup.cpp)
    void FormShow();
    void FormClose();
    void FormResize();
    void Q_ParametrosAfterOpen();
    void DBLookupComboBox2Enter();
    void DBLookupComboBox2CloseUp();
    void cmbProcessoDetalheEnter();
    void cmbProcessoDetalheCloseUp();
    void ConfiguraComboBalanca();
    void ConfiguraLeitorSerial();
    void CriaListaBalancas();
    // The panels and width of the form for the current line (lines with process steps show the
    // process selector and the product/process grid).
    void ConfiguraPaineisLinha();

    // Production orders (U_ImpressaoEtiquetas_Ordens.cpp)
    void LocalizaOrdemProducao(const QString& codigoProduto);
    void BuscaResumoProducao(qint64 idTabelaPcp);
    void cmbPrioridadeOPEnter();
    void cmbPrioridadeOPClick(int linha);
    void B_SaldoProducaoClick();
    void atualizarGridProdutosProcessos();  // with the current choices, process and order
    void cmbItensCloseUp();
    void cmbClassificarCloseUp();
    void cmbPrioridadeOPCloseUp();
    void ctrlProdutosClick(const QModelIndex& indice);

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
    std::unique_ptr<ImpressaoEtiqueta> impressao;
    std::shared_ptr<labels::EstadoTrabalho> v_gera_etiqueta;  // the latest job
    db::Query* Q_Arquivos = nullptr;
    // The printing-date and traceability refreshes of `ConfiguraDataImpressao`, for a product
    // query that is open (the product entry's) or none.
    const db::Query* detalhesProduto() const;

    // Key map, button states, production date, slaughter lots, stop control
    // (U_ImpressaoEtiquetas_Teclas.cpp)

    // Product entry, barcode readers, tares and standard weight
    // (U_ImpressaoEtiquetas_Produto.cpp, U_ImpressaoEtiquetas_Leitor.cpp, U_ImpressaoEtiquetas_Tara.cpp)

    // Weight acquisition and the weighing cycle (U_ImpressaoEtiquetas_Pesagem.cpp)

    // Dialogs that live with the station
    TF_ImpressaoEtiquetaSaldoProducao* saldoProducao = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // U_ImpressaoEtiquetas_Layout.cpp
    void CriaControles();
    void CriaBarraSuperior();
    QWidget* CriaPainelProdutosProcessos();
    QWidget* CriaPainelResumo();
    QWidget* CriaCabecalho();
    QWidget* CriaCentro();
    QWidget* CriaBarraFuncoes();
    // U_ImpressaoEtiquetas_Setup.cpp
    void LigaEventos();
    bool CarregaBalancas();  // FormShow steps 8 to 10; false when the set-up stops
    void AplicaOrigem(bool legendaProducao);
    void AplicaDireitosEstorno();
    bool VerificaPesoPadraoECodigoFabrica();
    void ReiniciaModoProducao();
    void AtualizaLinhaAplicada();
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
};

// The station while it runs: created and freed by the login, read by the screens around it.
extern TF_ImpressaoEtiquetas* F_ImpressaoEtiquetas;

}  // namespace norix::station
