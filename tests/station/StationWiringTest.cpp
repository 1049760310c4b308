// Every event handler of the station form runs on its control's signal or events: a handler
// written but never connected is code the operator can never reach.
#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptedSeam.h"
#include "StationCoreFixture.h"
#include "TestSupport.h"
#include "U_ImpressaoEtiquetas.h"

namespace norix::test {
namespace {

using station::TF_ImpressaoEtiquetas;

// Whether anything is connected to an object's signal (QObject keeps the question to itself).
struct Sinais : QObject {
    using QObject::isSignalConnected;
};
// Takes the member's address through Sinais, where the protected member is public, so the access
// check passes there. The pointer still belongs to QObject, which lets it be applied to any
// QObject, here a control of the form.
bool ligado(const QObject& objeto, const QMetaMethod& sinal) {
    return (objeto.*(&Sinais::isSignalConnected))(sinal);
}

class StationWiringTest : public StationCoreFixture {
protected:
    void SetUp() override {
        StationCoreFixture::SetUp();
        // Returns before any database write when the fixture has skipped this backend.
        if (IsSkipped())
            return;
        // The platform plugin's warning is declared as expected before the form creates a window,
        // as the weighing fixture does.
        expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
        // Registers a scale of kind REDE on the loopback address. No server is opened here, since
        // the test only inspects how the handlers are connected.
        balanca(11, 1, QStringLiteral("REDE"), QString(), QStringLiteral("127.0.0.1"), 4001, 1);
    }
};

TEST_P(StationWiringTest, EveryHandlerRunsOnItsControl) {
    // The context is filled as the weighing fixture fills it before building the form. The form is
    // built but never shown: its wiring is inspected, not exercised.
    contexto_->parametroPeriferico = CarregaParametrizacaoPeriferico(contexto_->empresa(), kTerminal);
    contexto_->donoConexoes = dono_.get();
    TF_ImpressaoEtiquetas form(nullptr, contexto_.get());

    // The handlers of the station's set-up, orders, weighing, keys and dates, tares, product entry,
    // readers and stops, each with the control whose signal or events run it.
    const struct {
        const char* handler;
        const char* controle;
    } handlers[] = {
        {"DBLookupComboBox2CloseUp", "DBLookupComboBox2"},
        {"DBLookupComboBox2Enter", "DBLookupComboBox2"},
        {"cmbProcessoDetalheCloseUp", "cmbProcessoDetalhe"},
        {"cmbProcessoDetalheEnter", "cmbProcessoDetalhe"},
        {"Q_OrdemProducaoAfterScroll", "Q_OrdemProducao"},
        {"cmbPrioridadeOPClick", "cmbPrioridadeOP"},
        {"cmbPrioridadeOPCloseUp", "cmbPrioridadeOP"},
        {"cmbPrioridadeOPEnter", "cmbPrioridadeOP"},
        {"ctrlProdutosClick", "ctrlProdutos"},
        {"cmbItensCloseUp", "cmbItens"},
        {"cmbClassificarCloseUp", "cmbClassificar"},
        {"B_SaldoProducaoClick", "B_SaldoProducao"},
        {"B_ProducaoClick", "B_Producao"},
        {"BitBtn3Click", "BitBtn3"},
        {"AdrockSpinEdit1Enter", "AdrockSpinEdit1"},
        {"AdrockSpinEdit1Change", "AdrockSpinEdit1"},
        {"AdrockSpinEdit1Exit", "AdrockSpinEdit1"},
        {"btnProdutoClick", "btnProduto"},
        {"Checkbox_DataClick", "Checkbox_Data"},
        {"lblDataImpressaoClick", "lblDataImpressao"},
        {"lblFixarClick", "lblFixar"},
        {"AdrockDateTimeEdit1PropertiesChange", "AdrockDateTimeEdit1"},
        {"AdrockDateTimeEdit1PropertiesChange", "cxDataAbateRep"},
        {"AdrockDateTimeEdit1Exit", "AdrockDateTimeEdit1"},
        {"AdrockDateTimeEdit1Exit", "cxDataAbateRep"},
        {"CheckBox1Click", "CheckBox1"},
        {"CheckBox1Click", "CheckBox2"},
        {"CheckBox5Click", "CheckBox5"},
        {"CheckBox5Click", "cbPesoPadraoVariavel"},
        {"B_TaraClick", "B_Tara"},
        {"edtVarasEnter", "edtVaras"},
        {"edtVarasExit", "edtVaras"},
        {"cmbRecipienteIndustrialCloseUp", "cmbRecipienteIndustrial"},
        {"ndtPesoPadraoEnter", "ndtPesoPadrao"},
        {"ndtPesoPadraoExit", "ndtPesoPadrao"},
        {"Edit2Enter", "Edit2"},
        {"Edit2Change", "Edit2"},
        {"Edit2Exit", "Edit2"},
        {"Edit2KeyDown", "Edit2"},
        {"Edit2KeyPress", "Edit2"},
        {"SpeedButton1Click", "SpeedButton1"},
        {"cmbBalancaClick", "cmbBalanca"},
        {"DataPacketLeitorPacket", "DataPacketLeitor"},
        {"TimerLeitorUSBTimer", "leitor"},
        {"b_pararClick", "b_parar"},
        {"B_LoteClick", "B_Lote"},
        {"b_confirmaLoteClick", "b_confirmaLote"},
        {"btnLerPreEtiquetaClick", "btnLerPreEtiqueta"},
        {"edtEtiquetaKeyPress", "edtEtiqueta"},
        {"edtEtiquetaExit", "edtEtiqueta"},
        {"DBCtrlGrid3KeyDown", "edtNumeroLote"},
        {"DBCtrlGrid3KeyDown", "edtQtdPecasLote"},
    };
    for (const auto& h : handlers) {
        SCOPED_TRACE(std::string(h.handler) + " on " + h.controle);
        // Each pair is looked up on its own because one handler can serve several controls, as
        // CheckBox1Click does for CheckBox1 and CheckBox2. An entry with a null control never
        // matches.
        const auto evento =
            std::find_if(form.eventosLigados.cbegin(), form.eventosLigados.cend(), [&](const auto& e) {
                return e.handler == QLatin1String(h.handler) && e.controle &&
                       e.controle->objectName() == QLatin1String(h.controle);
            });
        // An ASSERT inside the loop ends the test at the first pair with no entry, so later pairs
        // go unchecked until that one is connected.
        ASSERT_NE(evento, form.eventosLigados.cend()) << "not connected";
        // A valid signal means the handler runs on that signal, so something must be connected to
        // it. An invalid one means the handler runs on the control's events, which requires the
        // event filter recorded with the entry.
        if (evento->sinal.isValid()) {
            EXPECT_TRUE(ligado(*evento->controle, evento->sinal))
                << evento->sinal.methodSignature().toStdString();
        } else {
            EXPECT_TRUE(evento->filtro) << "the filter that hands the control's events over";
        }
    }
}

NORIX_INSTANTIATE_BACKENDS(StationWiringTest);

}  // namespace
}  // namespace norix::test
