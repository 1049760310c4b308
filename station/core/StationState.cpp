/*
 * Resets the station's flags either for a set-up or for a change of production mode. It keeps the
 * production order paired with its item, and sets or clears the open product's weight limit and
 * band together. It also restarts or zeroes the scale's reading windows, and maps a line-type
 * letter to its label and origin code. The set-up reset covers more than the mode reset: the mode
 * reset leaves tares, codes read, `generica` and the other set-up flags untouched.
 */
#include "StationState.h"

namespace norix::station {

void StationState::reiniciaSetup() {
    pesagemAtiva = false;
    replicar = 0;
    idioma = 0;
    // A set-up starts from a generic order (1) until an order with a programming date is found.
    generica = 1;
    reimpressao = reprocessa = reclassifica = producao = Estorno = false;
    ler_peso = multiplas_etiquetas = utilizaControlePC = DataProducaoDataAbate = false;
    verifica_tara = leituraEtiquetaPorcionado = vUtilizaPrePesagem = false;
    vAumomatizarLeituraPreEtiquetaSaidaProducao = false;
    qtdePecaLoteOld = 0;
    p_tara = p_pesoCarretilha = p_pesoGancheira = 0;
    numero_caixa.clear();
    codigoEAN13Lido.clear();
    codigoEAN13LidoOld.clear();
    Operacao = QStringLiteral("PR");
}

void StationState::reiniciaModoProducao() {
    idioma = 0;
    replicar = 0;
    Operacao = QStringLiteral("PR");
    ler_peso = reimpressao = reprocessa = reclassifica = producao = Estorno = false;
    numero_caixa.clear();
    pesagemAtiva = false;
    verifica_tara = false;
}

void StationState::defineOrdem(double idTabelaPcp, const QString& idItemTabelaPcp) {
    // A zero or negative order means none was found, so the order and its item are cleared
    // together and an item never remains without an order.
    if (idTabelaPcp <= 0) {
        limpaOrdem();
        return;
    }
    vIdTabelaPcP_ = idTabelaPcp;
    id_item_tabela_pcp_new_ = idItemTabelaPcp;
}

void StationState::limpaOrdem() {
    vIdTabelaPcP_ = -1;
    id_item_tabela_pcp_new_.clear();
}

void StationState::abreProduto(double limitePeso, const LimitesPeso& faixa) {
    produtoAberto_ = true;
    limitePeso_ = limitePeso;
    faixaPeso_ = faixa;
}

void StationState::fechaProduto() {
    produtoAberto_ = false;
    limitePeso_ = 0;
    faixaPeso_ = {};
}

void EstadoPesagem::reiniciaLeituras() {
    contador_ = contador1_ = contador2_ = 0;
    // The distinct values 1 to 4 keep any window from looking settled until real readings replace
    // them. All three decoder counters restart at their window's first place.
    for (int i = 0; i < 4; ++i)
        leituras_[i] = i + 1;
}

void EstadoPesagem::esqueceLeituras() {
    // The counters are left where they are; only the values drop to 0, a weight no settled load
    // has.
    for (double& leitura : leituras_)
        leitura = 0;
}

OrigemLinha OrigemDoTipo(const QString& tipoProcesso) {
    static const struct {
        const char16_t* tipo;
        const char16_t* rotulo;
        const char16_t* origem;
    } origens[] = {{u"D", u"Desossa", u"P"},
                   {u"E", u"Embutidos", u"E"},
                   {u"M", u"Miúdos", u"M"},
                   {u"I", u"Industrializados", u"I"},
                   {u"T", u"Tendal", u"T"}};
    // The match is exact and case-sensitive. For example, "D" gives "Desossa" with origin "P",
    // while an unknown letter or an empty string gives the default with `valido` false.
    for (const auto& o : origens)
        if (tipoProcesso == QStringView(o.tipo))
            return {true, QString::fromUtf16(o.rotulo), QString::fromUtf16(o.origem)};
    return {};
}

}  // namespace norix::station
