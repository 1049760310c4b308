/*
 * Answers the station form's questions without touching widgets: which action a key press means
 * given the controls' state, how the buttons look in the ready and idle situations, and which
 * dates the date box and production day take. The key map is a fixed table searched from top to
 * bottom. A conditioned or Alt row placed above a plain row for the same key therefore takes
 * precedence, and the plain row acts as its fallback. The form fills the input structs from its
 * controls and applies each returned value.
 */
#include "TeclasEstacao.h"

#include "ParametrosEstacao.h"

namespace norix::station {

namespace {

using S = SituacaoTeclas;
using M = Modificadores;

bool palletEncerravel(const S& s) {
    return s.palletVisivel && s.encerraPalletVisivel;
}
bool palletReabrivel(const S& s) {
    return s.palletVisivel && s.reabrePalletVisivel;
}
// F5 tries the lot confirmation first; because the unconditioned Confirma row follows, F5
// otherwise always confirms the box.
bool confirmaLote(const S& s) {
    return s.confirmaLotePodeFocar;
}
// Alt+F6 with the tare button disabled fails this row and reaches the plain F6 row, which accepts
// any modifiers and reopens a visible pallet.
bool taraHabilitada(const S& s) {
    return s.taraHabilitada;
}
// In the same way, Alt+F11 with this button disabled falls through to the plain F11 row and
// becomes Estorno.
bool estornaUltima(const S& s) {
    return s.estornaUltimaHabilitada;
}
bool painelEtiqueta(const S& s) {
    return s.painelEtiquetaVisivel;
}
bool painelLote(const S& s) {
    return s.painelLoteVisivel;
}
// Together the two F3 rows give plain F3 an action in every situation. Alt alone on F3 never
// reaches them, because the Replicar row comes first.
bool semPainelLote(const S& s) {
    return !s.painelLoteVisivel;
}
// F12 has no other row, so while a lot box has the focus or the stop panel is hidden, the key does
// nothing here.
bool podeParar(const S& s) {
    return !s.focoNumeroLote && !s.focoPecasLote && s.painelPararVisivel;
}
bool focoPecasLote(const S& s) {
    return s.focoPecasLote;
}
bool focoNumeroLote(const S& s) {
    return s.focoNumeroLote;
}
// Up and Down act on the lot grid only while one of its two boxes has the focus; otherwise they
// reach the focused control.
bool focoGradeLote(const S& s) {
    return s.focoNumeroLote || s.focoPecasLote;
}

// Keys taken before the form sees them (the base's "&Sair" and the pop-up menu's "Replicar") are
// listed too, so that this table stays the one list of the station's keys.
const std::vector<LinhaMapaTeclas> kMapa{
    {Qt::Key_Escape, M::Quaisquer, nullptr, AcaoTecla::Sair},
    {Qt::Key_F3, M::SoAlt, nullptr, AcaoTecla::Replicar},
    {Qt::Key_F1, M::Quaisquer, nullptr, AcaoTecla::Producao},
    {Qt::Key_F2, M::Quaisquer, nullptr, AcaoTecla::Produto},
    {Qt::Key_F4, M::Quaisquer, palletEncerravel, AcaoTecla::EncerraPallet},
    {Qt::Key_F5, M::Quaisquer, confirmaLote, AcaoTecla::ConfirmaLote},
    {Qt::Key_F5, M::Quaisquer, nullptr, AcaoTecla::Confirma},
    {Qt::Key_F6, M::SoAlt, taraHabilitada, AcaoTecla::Tara},
    {Qt::Key_F11, M::SoAlt, estornaUltima, AcaoTecla::EstornaUltima},
    {Qt::Key_F6, M::Quaisquer, palletReabrivel, AcaoTecla::ReabrePallet},
    {Qt::Key_F7, M::Quaisquer, painelEtiqueta, AcaoTecla::FocaEtiqueta},
    {Qt::Key_F10, M::Quaisquer, nullptr, AcaoTecla::SegundaVia},
    {Qt::Key_F11, M::Quaisquer, nullptr, AcaoTecla::Estorno},
    {Qt::Key_F8, M::Quaisquer, nullptr, AcaoTecla::UltimaEtiqueta},
    {Qt::Key_F3, M::Quaisquer, painelLote, AcaoTecla::UltimoLoteInformado},
    {Qt::Key_F3, M::Quaisquer, semPainelLote, AcaoTecla::PecasOuEtiquetas},
    {Qt::Key_F9, M::SoAlt, nullptr, AcaoTecla::TrocaLote},
    {Qt::Key_F9, M::Quaisquer, nullptr, AcaoTecla::PreEtiqueta},
    {Qt::Key_F12, M::Quaisquer, podeParar, AcaoTecla::Parar},
    {Qt::Key_Left, M::Quaisquer, focoPecasLote, AcaoTecla::LoteParaNumero},
    {Qt::Key_Right, M::Quaisquer, focoNumeroLote, AcaoTecla::LoteParaPecas},
    {Qt::Key_Up, M::Quaisquer, focoGradeLote, AcaoTecla::LoteAcima},
    {Qt::Key_Down, M::Quaisquer, focoGradeLote, AcaoTecla::LoteAbaixo},
};

// For example, Alt on a keypad key still counts as Alt alone. Alt+Shift does not, so a SoAlt row
// is skipped and a later Quaisquer row for the same key may match.
bool modificadoresServem(Modificadores pedidos, Qt::KeyboardModifiers tem) {
    // The keypad flag says where the key is, not what the operator holds.
    tem &= ~Qt::KeypadModifier;
    return pedidos == M::Quaisquer || tem == Qt::AltModifier;
}

}  // namespace

const std::vector<LinhaMapaTeclas>& MapaTeclas() {
    return kMapa;
}

// The first row whose key, modifiers and condition all match wins; Nenhuma lets the key reach the
// control.
AcaoTecla AcaoDaTecla(int tecla, Qt::KeyboardModifiers modificadores, const SituacaoTeclas& situacao) {
    for (const LinhaMapaTeclas& linha : kMapa) {
        if (linha.tecla == tecla && modificadoresServem(linha.modificadores, modificadores) &&
            (!linha.condicao || linha.condicao(situacao)))
            return linha.acao;
    }
    return AcaoTecla::Nenhuma;
}

IdentificacaoProduto ProdutoIdentificadoPorCodigoBarras(int localizaOpCodBarra,
                                                        const QString& identificaProduto,
                                                        const QString& tipoLeitor, bool utilizaPrePesagem) {
    IdentificacaoProduto resultado;
    // Barcode identification needs both values exactly: `localizaOpCodBarra` 0 and
    // `identificaProduto` "B".
    resultado.porCodigoBarras = localizaOpCodBarra == 0 && identificaProduto == u"B";
    // When identified by barcode, the box is read-only with a serial reader or pre-weighing.
    // Otherwise it is made editable without pre-weighing; with pre-weighing the value stays empty
    // and the form leaves the box as it is.
    if (resultado.porCodigoBarras)
        resultado.edit2SomenteLeitura = tipoLeitor == u"S" || utilizaPrePesagem;
    else if (!utilizaPrePesagem)
        resultado.edit2SomenteLeitura = false;
    return resultado;
}

EstadoBotoes Habilita_Desabilita_Botoes(const EntradaBotoes& entrada) {
    EstadoBotoes estado;
    estado.dataHabilitada = entrada.dataMarcada;
    // Only `situacao` 1 is ready. Every other value takes the idle branch, where the product,
    // pieces, lot and reversal controls keep their default false.
    if (entrada.situacao == 1) {
        estado.pronto = true;
        estado.produtoHabilitado = true;
        const bool pecas = PecasDigitadas(entrada.informarQtdePecas, entrada.produtoExigeLeituraEtiqueta);
        estado.pecasHabilitadas = pecas;
        estado.corPecas = pecas ? CorCampo::Janela : CorCampo::FaceBotao;
        estado.confirmaHabilitado = true;
        estado.loteHabilitado = true;
        // Permission "T" enables both reversals, "U" only the last-label one, and anything else
        // neither.
        estado.estornoHabilitado = entrada.tipoPermissaoEstorno == u"T";
        estado.estornaUltimaHabilitado =
            entrada.tipoPermissaoEstorno == u"T" || entrada.tipoPermissaoEstorno == u"U";
        estado.corProduto = entrada.identificacao.porCodigoBarras ? CorCampo::FaceBotao : CorCampo::Janela;
        estado.produtoSomenteLeitura = entrada.identificacao.edit2SomenteLeitura;
        estado.ultimaEtiquetaHabilitada = true;
        estado.AbortaProcesso = false;
        return estado;
    }
    estado.limpaCampos = true;
    // While idle, the confirm button is left as it is when replicating or on "D" and "E" lines,
    // and is disabled elsewhere.
    if (!entrada.replicar && entrada.origem != u"D" && entrada.origem != u"E")
        estado.confirmaHabilitado = false;
    estado.producaoHabilitada = true;
    estado.etiquetaHabilitada = true;
    estado.AbortaProcesso = true;
    return estado;
}

DataProducao AtualizaDataProducao(const EntradaDataProducao& entrada) {
    DataProducao resultado;
    const bool tendal = entrada.origem == u"T";
    resultado.controlesVisiveis = ControlesDataVisiveis(entrada.origem, entrada.permiteAlterarData);

    // The product's production date replaces the server-derived day only for an open product,
    // outside a reprint ("RE") and outside "T" lines.
    resultado.DataDiaProducao = DiaProducao(entrada.servidor, entrada.horaInicioDia);
    const DatasProduto& produto = entrada.produto;
    const bool datasDoProduto = entrada.Operacao != u"RE" && !tendal;
    if (datasDoProduto && produto.aberto && !produto.data_producao.isNull())
        resultado.DataDiaProducao = produto.data_producao.toDate();

    // With "Fixar" checked the typed date is kept, though the production day above is still
    // returned.
    if (entrada.fixar) {
        resultado.data = entrada.dataDigitada;
        return resultado;
    }
    resultado.data = resultado.DataDiaProducao;
    // The box date falls back in order: label date, then production date, then slaughter date when
    // `DataProducaoDataAbate` is set, else the production day. For example, a product with only a
    // slaughter date and the flag off shows the production day.
    if (datasDoProduto && produto.aberto) {
        if (!produto.data_etiqueta.isNull())
            resultado.data = produto.data_etiqueta.toDate();
        else if (!produto.data_producao.isNull())
            resultado.data = produto.data_producao.toDate();
        else if (entrada.DataProducaoDataAbate && !produto.DATA_ABATE.isNull())
            resultado.data = produto.DATA_ABATE.toDate();
    }
    return resultado;
}

}  // namespace norix::station
