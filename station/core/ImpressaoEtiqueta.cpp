/*
 * Builds the label record that a weighing prints (`labels::TEtiqueta`) from the station state, the
 * station context, the station parameters and the product query shown on screen. `PreparaEtiqueta`
 * is the entry point: it reads the lot parameters and splits the weights through `CalculaPesos`.
 * It then takes a box number and fills shelves, dates, layouts, movement, pallet, process and
 * reception fields, writing a few defaults back into the state. Three reads are kept by
 * `guardado`: the product's print flag, the user's date-change permission and the number
 * parameter. Each stored value is keyed by a string and by the parameters' `leituras()`, so it is
 * read again when the key changes or the parameters are reloaded.
 */
#include "ImpressaoEtiqueta.h"

#include "NumeroCaixa.h"
#include "U_RotinasBanco.h"
#include "seam/Seam.h"

#include <cmath>

namespace norix::station {

namespace {

const QString kCodigoProduto = QStringLiteral("CODIGO_PRODUTO");
const QString kIdTabelaPcp = QStringLiteral("ID_TABELA_PCP");

// A query counts as open only when it exists, is active and has a row; `campo` and the
// return-weight check rely on this, so a closed or empty product query yields Null fields instead
// of a failed read.
bool aberta(const db::Query* q) {
    return q && q->active() && !q->isEmpty();
}

// A column of the product query; Null when the query is closed or has no such column.
QVariant campo(const db::Query* produto, const QString& nome) {
    if (!aberta(produto) || !produto->hasField(nome))
        return {};
    return produto->fieldByName(nome);
}

// An invalid date gives a default-constructed QDateTime, so a label date stays empty instead of
// carrying a made-up day.
QDateTime dataHora(const QDate& data) {
    return data.isValid() ? QDateTime(data, QTime(0, 0)) : QDateTime();
}

// The order item of an order whose product has the code, as the layout statements select it.
const QString kItemDoProduto = QStringLiteral(
    "  FROM NORIX_PCP.ITEM_TABELA_PCP I"
    "  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO");
// Follows `kItemDoProduto`; the product code is compared as text cast to VARCHAR(20), which is why
// `parametrosProduto` binds it with `toString()`.
const QString kFiltroItem = QStringLiteral(
    " WHERE I.ID_TABELA_PCP = :ID_TABELA_PCP"
    "   AND CAST(P.CODIGO_PRODUTO AS VARCHAR(20)) = :CODIGO_PRODUTO");

// Binds both names used by `kFiltroItem`; with a closed product query the code binds as an empty
// string and the order as Null.
void parametrosProduto(db::Query& q, const db::Query* produto) {
    q.setParam(kCodigoProduto, campo(produto, kCodigoProduto).toString());
    q.setParam(kIdTabelaPcp, campo(produto, kIdTabelaPcp));
}

}  // namespace

// The standard weight wins over the simulation file: (true, anything) gives "PADRAO", (false,
// true) gives "ARQUIVO", (false, false) gives "BALANCA".
QString OrigemPeso(bool pesoPadrao, bool arquivoSimulacao) {
    if (pesoPadrao)
        return QStringLiteral("PADRAO");
    return arquivoSimulacao ? QStringLiteral("ARQUIVO") : QStringLiteral("BALANCA");
}

// std::round sends halves away from zero: 2.3455 becomes 2345.500000 as text, then 2346, then
// 2.346; -0.0005 becomes -0.001.
double Arredonda3(double valor) {
    // Through the shortest decimal text first, so that 1.0005 (stored as 1.000499...) is a half.
    const double milesimos = QString::number(valor * 1000.0, 'f', 6).toDouble();
    return std::round(milesimos) / 1000.0;
}

// Each step is rounded to thousandths, so errors never build up: tara 1.2, trolley 0.5, hook 0.1,
// packaging 0 and aggregated tare 0.3 give 0.7, 0.6, 0.6 and then 0.9.
double TaraEtiqueta(const StationState& estado) {
    double t = Arredonda3(estado.p_tara);
    for (double parcela : {estado.p_pesoCarretilha, estado.p_pesoGancheira, estado.peso_embalagem_agregado})
        t = Arredonda3(t - Arredonda3(parcela));
    return Arredonda3(t + Arredonda3(estado.taraAgregada));
}

// With more than one returned piece every weight is per piece and rounded, and qtdPC is 1:
// Peso_Gravar 10, taraAgregada 0.5 and 3 pieces give net 3.333 and gross 3.5. Otherwise the whole
// weights go unrounded (only the tare is rounded, by `TaraEtiqueta`) with the state's piece count.
PesosEtiqueta CalculaPesos(const StationState& estado, int pecasRetorno) {
    PesosEtiqueta p;
    const double tara = TaraEtiqueta(estado);
    if (pecasRetorno > 1) {
        const double n = pecasRetorno;
        p.pesoLiquido = Arredonda3(estado.Peso_Gravar / n);
        p.pesoBruto = Arredonda3((estado.Peso_Gravar + estado.taraAgregada) / n);
        p.tara = Arredonda3(tara / n);
        p.taraEmbalagem = Arredonda3(estado.tara_embalagem / n);
        p.taraCaixa = Arredonda3(estado.peso_embalagem_externa / n);
        p.qtdPC = 1;
    } else {
        p.pesoLiquido = estado.Peso_Gravar;
        p.pesoBruto = estado.Peso_Gravar + estado.taraAgregada;
        p.tara = tara;
        p.taraEmbalagem = estado.tara_embalagem;
        p.taraCaixa = estado.peso_embalagem_externa;
        p.qtdPC = estado.p_quantidade;
    }
    return p;
}

// The three member queries get fixed SQL here; their parameters are bound just before each open by
// `leParametroNumero` and `LePermiteAlterarData`, while `Q_Arquivos` only receives its statement
// here.
ImpressaoEtiqueta::ImpressaoEtiqueta(StationContext& contexto, StationState& estado,
                                     ParametrosEstacao& parametros, QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros) {
    Q_ParametroNumeroEtiqueta = new db::Query(db::kDataBase, dono);
    Q_ParametroNumeroEtiqueta->setObjectName(QStringLiteral("Q_ParametroNumeroEtiqueta"));
    Q_ParametroNumeroEtiqueta->setSql(
        QStringList{QStringLiteral("select /*PRG# 4902*/ p.*, e.sif"),
                    QStringLiteral("  from norix_pcp.parametro_numero_etiqueta p"),
                    QStringLiteral("  join norix_fis.empresa e on e.codigo_empresa = p.codigo_empresa"),
                    QStringLiteral(" where e.codigo_empresa = :codigo_empresa")});
    Q_Funcionario = new db::Query(db::kDataBase, dono);
    Q_Funcionario->setObjectName(QStringLiteral("Q_Funcionario"));
    Q_Funcionario->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ PERMITE_ALTERAR_DATA_IMPRESSA FROM NORIX_RH.FUNCIONARIO"),
        QStringLiteral("WHERE UPPER(USERNAME) = UPPER(:USERNAME)")});
    Q_Arquivos = new db::Query(db::kDataBase, dono);
    Q_Arquivos->setObjectName(QStringLiteral("Q_Arquivos"));
    Q_Arquivos->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, ID_IDIOMA, ATIVO"),
        QStringLiteral("  FROM NORIX_VEN.LAYOUT_EXP"), QStringLiteral(" WHERE ID_LAYOUT_EXP = :ID_LAYOUT")});
}

// The stored value is read again when it is missing, when the key differs, or when
// `parametros_.leituras()` has moved since it was stored. It is reset before `le()` runs, so a
// read that throws leaves nothing stale behind. Example: product "123" and then "456" reads twice,
// while "123" twice reads once.
template <typename T, typename Le>
T ImpressaoEtiqueta::guardado(Guardado<T>& g, const QString& chave, Le le) {
    if (!g.valor || g.chave != chave || g.leitura != parametros_.leituras()) {
        g.valor.reset();
        g.valor = le();
        g.chave = chave;
        g.leitura = parametros_.leituras();
    }
    return *g.valor;
}

// Kept per current username, so a user change on the same screen reads the permission again.
bool ImpressaoEtiqueta::PermiteAlterarDataImpressa() {
    return guardado(permiteAlterarData_, module::UsuarioAtual(), [this] { return LePermiteAlterarData(); });
}

bool ImpressaoEtiqueta::LePermiteAlterarData() {
    db::Query& funcionario = *Q_Funcionario;
    funcionario.close();
    funcionario.setParam(QStringLiteral("USERNAME"), module::UsuarioAtual());
    funcionario.open();
    // A user with no FUNCIONARIO row is refused; only the value 1 grants the permission.
    const bool permite =
        !funcionario.isEmpty() && funcionario.asInteger(QStringLiteral("PERMITE_ALTERAR_DATA_IMPRESSA")) == 1;
    funcionario.close();
    return permite;
}

QString ImpressaoEtiqueta::mensagemLayoutInativo(const QVariant& idLayout) {
    return QStringLiteral("Layout (") + idLayout.toString() +
           QStringLiteral(
               ") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!");
}

bool ImpressaoEtiqueta::ImprimirEtiqueta(const QString& codigoProduto, bool painelProcesso) {
    // The key joins the trimmed code, the process id (only with the process panel) and the line
    // id, e.g. "123|7|2" or "123||2", so a change in any of them reads the flag again.
    const QString chave = codigoProduto.trimmed() + u'|' +
                          (painelProcesso ? QString::number(contexto_.idProcesso()) : QString()) + u'|' +
                          contexto_.idLinha().toString();
    return guardado(imprimeNaProducao_, chave,
                    [&] { return LeImprimirEtiqueta(codigoProduto, painelProcesso); });
}

// The product's flag must be 1. Without the process panel that decides alone. With it, the
// line-process row can refuse only when it exists with a value other than 1; a missing row lets
// the label print.
bool ImpressaoEtiqueta::LeImprimirEtiqueta(const QString& codigoProduto, bool painelProcesso) {
    db::Query produto(db::kDataBase);
    produto.setSql(
        QStringList{QStringLiteral("SELECT IMPRIMIR_ETIQUETA_PRODUCAO FROM NORIX_VEN.PRODUTO"),
                    QStringLiteral("WHERE CAST(CODIGO_PRODUTO AS VARCHAR(20)) = :CODIGO_PRODUTO")});
    produto.setParam(kCodigoProduto, codigoProduto.trimmed());
    produto.open();
    if (produto.isEmpty() || produto.asInteger(QStringLiteral("IMPRIMIR_ETIQUETA_PRODUCAO")) != 1)
        return false;
    if (!painelProcesso)
        return true;
    db::Query processo(db::kDataBase);
    processo.setSql(
        QStringList{QStringLiteral("SELECT IMPRIMIR_ETIQUETA FROM NORIX_PCP.LINHA_PRODUCAO_PROCESSO"),
                    QStringLiteral(" WHERE ID_PROCESSO = :ID_PROCESSO"),
                    QStringLiteral("   AND ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO")});
    processo.setParam(QStringLiteral("ID_PROCESSO"), contexto_.idProcesso());
    processo.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), contexto_.idLinha());
    processo.open();
    return processo.isEmpty() || processo.asInteger(QStringLiteral("IMPRIMIR_ETIQUETA")) == 1;
}

// Returns the layout id as a double, 0 when none is found. Outside reprint ("RE") the order item's
// layout is tried first; the inner filter keeps a row only when the chosen column is not Null.
// Otherwise it falls back to the layout of the product's material.
double ImpressaoEtiqueta::buscaLayoutImpressao(const db::Query* produto) {
    if (estado_.Operacao != u"RE") {
        // The reprocessing layout column is chosen only when the parameter
        // INFORMAR_LAYOUT_REPROCESSO is 1 and the operation is "RP".
        const bool reprocesso = parametros_.inteiro(QStringLiteral("INFORMAR_LAYOUT_REPROCESSO")) == 1 &&
                                estado_.Operacao == u"RP";
        db::Query ordem(db::kDataBase);
        ordem.setSql(
            QStringList{QStringLiteral("SELECT /*PRG# 4902*/ L.ID_LAYOUT_EXP, L.ID_IDIOMA, L.ATIVO"),
                        QStringLiteral("  FROM (SELECT CASE WHEN :LAYOUT_REPROCESSO = 'S' THEN "
                                       "I.ID_LAYOUT_EXP_REPROCESSO ELSE I.ID_LAYOUT_EXP END AS ID_LAYOUT"),
                        kItemDoProduto, kFiltroItem, QStringLiteral("       ) X"),
                        QStringLiteral("  LEFT JOIN NORIX_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = X.ID_LAYOUT"),
                        QStringLiteral(" WHERE X.ID_LAYOUT IS NOT NULL")});
        ordem.setParam(QStringLiteral("LAYOUT_REPROCESSO"),
                       reprocesso ? QStringLiteral("S") : QStringLiteral("N"));
        parametrosProduto(ordem, produto);
        ordem.open();
        if (!ordem.isEmpty())
            return ordem.asFloat(QStringLiteral("ID_LAYOUT_EXP"));
    }
    db::Query material(db::kDataBase);
    material.setSql(
        QStringList{QStringLiteral("SELECT /*PRG# 4902*/ M.ID_LAYOUT_EXP, L.ID_IDIOMA, L.ATIVO"),
                    QStringLiteral("  FROM NORIX_VEN.PRODUTO P"),
                    QStringLiteral("  JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
                    QStringLiteral("  JOIN NORIX_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP"),
                    QStringLiteral(" WHERE CAST(P.CODIGO_PRODUTO AS VARCHAR(20)) = :CODIGO_PRODUTO")});
    material.setParam(kCodigoProduto, campo(produto, kCodigoProduto).toString());
    material.open();
    if (material.isEmpty())
        return 0;
    const QVariant id = material.fieldByName(QStringLiteral("ID_LAYOUT_EXP"));
    // An inactive material layout is reported through `avisaLayoutInativo` when set, else through
    // an error box, and its id is still returned.
    if (material.asInteger(QStringLiteral("ATIVO")) == 0) {
        if (avisaLayoutInativo)
            avisaLayoutInativo(mensagemLayoutInativo(id));
        else
            seam::message(QStringLiteral("Saída da Produção"), mensagemLayoutInativo(id), seam::Icon::Error);
    }
    return id.toDouble();
}

// Returns 0 unless the item's secondary layout has a LAYOUT_EXP row with ATIVO 1; the LEFT JOIN
// leaves ATIVO Null when that row is missing.
double ImpressaoEtiqueta::buscaLayoutImpressaoSecundario(const db::Query* produto) {
    db::Query secundario(db::kDataBase);
    secundario.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ I.ID_LAYOUT_EXP_SECUNDARIO, L.ATIVO"), kItemDoProduto,
        QStringLiteral("  LEFT JOIN NORIX_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = I.ID_LAYOUT_EXP_SECUNDARIO"),
        kFiltroItem});
    parametrosProduto(secundario, produto);
    secundario.open();
    if (secundario.isEmpty() || secundario.asInteger(QStringLiteral("ATIVO")) != 1)
        return 0;
    return secundario.asFloat(QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO"));
}

// The company comes from the line query when it has a row with CODIGO_EMPRESA, else from the
// module's current company.
QVariant ImpressaoEtiqueta::empresaDaLinha() const {
    const db::Query& linha = contexto_.Q_Linha;
    if (linha.active() && !linha.isEmpty() && linha.hasField(QStringLiteral("CODIGO_EMPRESA")))
        return linha.fieldByName(QStringLiteral("CODIGO_EMPRESA"));
    return module::EmpresaAtual();
}

// Kept per company code; with no parameter row the default-constructed struct is stored and used.
ParametroNumeroEtiqueta ImpressaoEtiqueta::abreParametroNumero() {
    return guardado(parametroNumero_, empresaDaLinha().toString(), [this] { return leParametroNumero(); });
}

ParametroNumeroEtiqueta ImpressaoEtiqueta::leParametroNumero() {
    db::Query& q = *Q_ParametroNumeroEtiqueta;
    q.close();
    q.setParam(QStringLiteral("codigo_empresa"), empresaDaLinha());
    q.open();
    if (q.isEmpty())
        return {};
    return {q.asString(QStringLiteral("FORMATO_NUMERO_CAIXA")),
            q.asInteger(QStringLiteral("IMPRIME_EMPRESA")) == 1, q.asString(QStringLiteral("SIF"))};
}

// A number passed in is used as it is. Otherwise each call takes the next value of
// SQ_NUMERO_CAIXA, formatted with the parameter's format, its company flag and the state's
// `vEmpresaEtiqueta`.
QString ImpressaoEtiqueta::NumeroEtiqueta(const QString& numeroCaixa,
                                          const ParametroNumeroEtiqueta& parametro) {
    if (!numeroCaixa.isEmpty())
        return numeroCaixa;
    const auto s = qint64(module::ProximoValorSequence(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")));
    return labels::FormataNumeroCaixa(s, parametro.formato, parametro.imprimeEmpresa,
                                      estado_.vEmpresaEtiqueta);
}

// Reprint or origin "T" always dates validity from p_data plus the product's days, and 0 days
// gives p_data itself. Any other label prefers the stored DATA_VALIDADE. Next come the product
// query's days when above 0, and last DIAS_VALIDADE read from PRODUTO by code, e.g. p_data plus
// 30.
void ImpressaoEtiqueta::preencheDatas(labels::TEtiqueta& e, const TelaEtiqueta& tela) const {
    const db::Query* produto = tela.detalhesProduto;
    const bool reimpressao = estado_.Operacao == u"RE";
    const bool comum = !reimpressao && estado_.Origem != u"T";
    const int diasValidade = campo(produto, QStringLiteral("DIAS_VALIDADE")).toInt();
    if (!comum) {
        e.dataValidade = dataHora(estado_.p_data.addDays(diasValidade));
    } else if (const QVariant validade = campo(produto, QStringLiteral("DATA_VALIDADE"));
               !validade.isNull()) {
        e.dataValidade = validade.toDateTime();
    } else if (diasValidade > 0) {
        e.dataValidade = dataHora(estado_.p_data.addDays(diasValidade));
    } else {
        const QVariant dias =
            module::BuscaValor(QStringLiteral("NORIX_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
                               kCodigoProduto, campo(produto, kCodigoProduto));
        e.dataValidade = dataHora(estado_.p_data.addDays(dias.toInt()));
    }
    // The slaughter date comes from the product outside reprint; on reprint it comes from the
    // screen's reprocess date only when `v_imprime_data_abate_reprocesso` is set.
    const QVariant abate = campo(produto, QStringLiteral("DATA_ABATE"));
    if (!reimpressao && !abate.isNull())
        e.dataAbate = abate;
    else if (reimpressao && estado_.v_imprime_data_abate_reprocesso)
        e.dataAbate = dataHora(tela.dataAbateReprocesso);
    const int diasCongelamento = campo(produto, QStringLiteral("DIAS_CONGELAMENTO")).toInt();
    // The freezing date and sex are filled only on common labels, i.e. neither reprint nor origin
    // "T".
    if (comum && diasCongelamento > 0)
        e.dataCongelamento = dataHora(estado_.p_data.addDays(diasCongelamento));
    if (comum)
        e.sexo = campo(produto, QStringLiteral("SEXO"));
}

void ImpressaoEtiqueta::preencheProcesso(labels::TEtiqueta& e) const {
    // Sibling processes: the steps of the line grouped under the same mark.
    db::Query processo(db::kDataBase);
    processo.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ LP.ID_PROCESSO, LP.AGRUPAR,"),
        QStringLiteral("       (SELECT COUNT(*) FROM NORIX_PCP.LINHA_PRODUCAO_PROCESSO IR"),
        QStringLiteral("         WHERE IR.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO"),
        QStringLiteral("           AND IR.AGRUPAR = LP.AGRUPAR) AS POSSUI_PROCESSO_IRMAO"),
        QStringLiteral("  FROM NORIX_PCP.LINHA_PRODUCAO_PROCESSO LP"),
        QStringLiteral(
            " WHERE LP.ID_PROCESSO = :ID_PROCESSO AND LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO")});
    processo.setParam(QStringLiteral("ID_PROCESSO"), contexto_.idProcesso());
    processo.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), contexto_.idLinha());
    processo.open();
    // With no line-process row the grouping fields keep their defaults.
    if (processo.isEmpty())
        return;
    e.agruparProcesso = processo.asString(QStringLiteral("AGRUPAR"));
    e.idProcesso = processo.asFloat(QStringLiteral("ID_PROCESSO"));
    // The count includes the row itself, so a value above 1 means another process on the line
    // shares the same AGRUPAR mark.
    e.utilizaProcessoProducao = processo.asInteger(QStringLiteral("POSSUI_PROCESSO_IRMAO")) > 1;
}

void ImpressaoEtiqueta::preencheRecepcao(labels::TEtiqueta& e) const {
    // Only lines that demand a reception order look it up; `e.idTabelaPcp` must already be filled,
    // which is why `PreparaEtiqueta` calls this last.
    if (contexto_.linhaInt(QStringLiteral("OBRIGA_ORDEM_RECEBIMENTO_OP")) != 1)
        return;
    db::Query recepcao(db::kDataBase);
    recepcao.setSql(QStringList{QStringLiteral("SELECT ID_RECEPCAO_PRODUTO , ID_RECEPCAO_ITEM_RASTREADO "),
                                QStringLiteral("  FROM NORIX_PCP.ORDEM_PRODUCAO P  "),
                                QStringLiteral(" WHERE P.ID_TABELA_PCP = :ID_TABELA_PCP "),
                                QStringLiteral("   AND ID_RECEPCAO_PRODUTO IS NOT NULL  ")});
    recepcao.setParam(kIdTabelaPcp, e.idTabelaPcp);
    recepcao.open();
    if (recepcao.isEmpty())
        return;
    e.idRecepcaoOrigem = recepcao.fieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"));
    const QVariant rastreio = recepcao.fieldByName(QStringLiteral("ID_RECEPCAO_ITEM_RASTREADO"));
    // The tracked item id is kept only when nonzero.
    if (rastreio.toLongLong() != 0)
        e.idRastreioOrigem = rastreio;
}

// Returns nothing when the screen's product is blank. Print-only work (state reprint or the
// argument) skips the shelf fields and turns `validaTesteira` off.
std::optional<labels::TEtiqueta> ImpressaoEtiqueta::PreparaEtiqueta(int qtdEtq, const QString& numeroCaixa,
                                                                    bool somenteImpressao,
                                                                    const TelaEtiqueta& tela) {
    if (tela.produto.trimmed().isEmpty())
        return std::nullopt;
    const db::Query* produto = tela.detalhesProduto;
    const bool soImpressao = estado_.reimpressao || somenteImpressao;
    // `utiliza_rendimento` is read once from the config and kept in the state, defaulting to 0
    // when unset.
    if (estado_.utiliza_rendimento.isNull()) {
        const QVariant configurado = module::LeConfig(QStringLiteral("utiliza_rendimento"));
        estado_.utiliza_rendimento = configurado.isNull() ? QVariant(0) : configurado;
    }

    bool ok = false;
    // A lot text that is not a number looks up lot 0 and puts 0 on the label.
    const double numeroLote = tela.lote.trimmed().toDouble(&ok);
    db::Query lote(db::kDataBase);
    lote.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ VALIDA_PESO, RETORNO_MATERIA_PRIMA"),
        QStringLiteral("  FROM NORIX_PCP.PARAMETRO_LOTE"),
        QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND NUMERO_LOTE = :NUMERO_LOTE")});
    lote.setParam(QStringLiteral("CODIGO_EMPRESA"), contexto_.empresa());
    lote.setParam(QStringLiteral("NUMERO_LOTE"), ok ? numeroLote : 0.0);
    lote.open();
    // Both lot flags are false when the lot has no parameter row.
    const bool validaPeso = !lote.isEmpty() && lote.asInteger(QStringLiteral("VALIDA_PESO")) == 1;
    const bool retornoLote = !lote.isEmpty() && lote.asInteger(QStringLiteral("RETORNO_MATERIA_PRIMA")) == 1;

    labels::TEtiqueta e;
    e.geraLoteEntrada = true;
    // A pending pre-label id above 0 makes the label automatic production and carries the
    // pre-label's id, pieces and reading.
    if (estado_.vPreEtiquetasID > 0) {
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = double(estado_.vPreEtiquetasID);
        e.PreEtiquetaQtdePecas = estado_.vPreEtiquetasQtdePecas;
        e.PreEtiquetasLeitura = estado_.vPreEtiquetasEtiqueta;
    }
    e.validaTesteira = !soImpressao;
    e.imprimeTesteira = ImprimirEtiqueta(tela.produto, tela.painelProcesso);
    e.pesoPadraoReal = estado_.vPesoPadraoReal;
    e.origemPeso = tela.origemPeso;
    e.qtdEtiquetas = qtdEtq;

    // Weights
    const bool retorno = aberta(produto) &&
                         campo(produto, QStringLiteral("RETORNO_MP_ETIQUETA_POR_PECA")).toInt() == 1 &&
                         retornoLote && tela.pecas > 1;
    const PesosEtiqueta pesos = CalculaPesos(estado_, retorno ? tela.pecas : 0);
    e.pesoLiquido = pesos.pesoLiquido;
    e.pesoBruto = pesos.pesoBruto;
    e.tara = pesos.tara;
    e.taraEmbalagem = pesos.taraEmbalagem;
    e.taraCaixa = pesos.taraCaixa;
    e.qtdPC = pesos.qtdPC;
    if (retorno) {
        e.etiquetaRetornoMateriaPrima = true;
        // The undivided weight is kept as the return weight, next to the per-piece values above.
        e.pesoRetornoMateriaPrima = estado_.Peso_Gravar;
        e.qtdeEtiquetaRetorno = qtdEtq;
    }

    // Number, then shelves
    const ParametroNumeroEtiqueta parametro = abreParametroNumero();
    // Without a number from the caller this consumes a sequence value, even when printing fails
    // later.
    e.numeroCaixa = NumeroEtiqueta(numeroCaixa, parametro);
    if (!soImpressao) {
        const QString origem = contexto_.v_origem;
        // Shelves are updated only for origins "D" or "E" with UTILIZA_ESTOCAGEM_PRODUCAO at 1, or
        // origin "M" with UTILIZA_ESTOCAGEM_MIUDOS at 1; the shelf type is set on any
        // non-print-only label.
        const bool estocagem =
            ((origem == u"D" || origem == u"E") &&
             parametros_.inteiro(QStringLiteral("UTILIZA_ESTOCAGEM_PRODUCAO")) == 1) ||
            (origem == u"M" && parametros_.inteiro(QStringLiteral("UTILIZA_ESTOCAGEM_MIUDOS")) == 1);
        if (estocagem)
            e.atualizaPrateleira = estado_.controla_prateleira;
        e.tipoPrateleira = estado_.tipo_prateleira;
    }

    // Line, dates, lot, language, layouts, port
    e.imprimeCodigoFabricaCodBar = parametro.imprimeEmpresa;
    e.codigoFabricaCodBar = contexto_.linha(QStringLiteral("CODIGO_FABRICA")).toString();
    e.dataProducao = dataHora(estado_.DataDiaProducao.toDate());
    e.dataImpressa = dataHora(estado_.p_data);
    e.OrdemProducaoGenerica = estado_.generica == 0;
    e.utilizaRendimento = estado_.utiliza_rendimento.toInt() == 1;
    e.origemProcessoLinha = contexto_.v_origem;
    e.operacaoProcessoTela = estado_.Operacao;
    e.numeroLote = ok ? numeroLote : 0;
    e.validaPeso = true;
    e.validaTara = true;
    e.qtdPcMinima = campo(produto, QStringLiteral("QTD_MINIMA_PECAS")).toInt();
    e.qtdPcMaxima = campo(produto, QStringLiteral("QTD_MAXIMA_PECAS")).toInt();
    e.unidadeMedidaProduto = campo(produto, QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString();
    // A language of 0 falls back to the default language.
    e.idIdioma = estado_.idioma != 0 ? estado_.idioma : estado_.idioma_padrao;
    e.idLayoutImpressao = buscaLayoutImpressao(produto);
    e.idLayoutImpressaoSecundaria = buscaLayoutImpressaoSecundario(produto);
    e.portaImpressora = contexto_.portaImpressora.trimmed();
    e.validaPesoMinimoMaximo = validaPeso;
    // Written to the state too, so later weight checks use the same flag as the label.
    estado_.validaPesoMinimoMaximo = validaPeso;
    e.validaQtdMinima = e.validaQtdMaxima = estado_.valida_qtde_peca;
    e.pesoMinimo = estado_.peso_minimo();
    e.pesoMaximo = estado_.peso_maximo();
    e.codigoSif = parametro.sif;
    e.idParametroLote = estado_.parametro_lote.toDouble();
    e.tipoEmbalagem = 1;

    // Movement
    if (estado_.v_especieReprocessamento.isEmpty())
        estado_.v_especieReprocessamento = QStringLiteral("REP");
    if (estado_.v_especieReclassificacao.isEmpty())
        estado_.v_especieReclassificacao = QStringLiteral("RCL");
    e.tipoMovimento = estado_.tipo_movimento;
    // The parameter column overrides the state's movement type only when it is not Null.
    auto tipoDoParametro = [&](const char* coluna) {
        const QVariant tipo = parametros_.valor(QString::fromLatin1(coluna));
        if (!tipo.isNull())
            e.tipoMovimento = tipo.toDouble();
    };
    // Reprocessing wins over reclassification when both are set; a lot operation "RP" or "RC"
    // selects them as well.
    if (estado_.reprocessa || estado_.operacao_lote == u"RP") {
        e.especieMovimento = estado_.v_especieReprocessamento;
        tipoDoParametro("REPROCESSAMENTO");
    } else if (estado_.reclassifica || estado_.operacao_lote == u"RC") {
        e.especieMovimento = estado_.v_especieReclassificacao;
        tipoDoParametro("RECLASSIFICACAO");
    } else {
        e.especieMovimento = estado_.v_especieMovimento;
    }
    e.idLinhaProducao = contexto_.idLinha().toDouble();
    // Production is 1 when the state flag is set or the operation is "PR".
    e.producao = (estado_.producao || estado_.Operacao == u"PR") ? 1 : 0;
    e.reimpressao = estado_.reimpressao ? 1 : 0;
    e.reprocessamento = estado_.reprocessa ? 1 : 0;
    e.reclassificacao = estado_.reclassifica ? 1 : 0;
    if (estado_.reprocessa)
        e.idLoteAnteriorRep = estado_.id_lote_anterior;
    preencheDatas(e, tela);

    // Order, product, traceability
    e.idOrdemVenda = campo(produto, QStringLiteral("ID_ORDEM_VENDA"));
    e.sequencialPedido = campo(produto, QStringLiteral("SEQUENCIAL_PEDIDO"));
    e.idTabelaPcp = campo(produto, kIdTabelaPcp);
    e.idItemTabelaPcp = campo(produto, QStringLiteral("ID_ITEM_TABELA_PCP"));
    e.sequencialProduto = campo(produto, QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble();
    e.codigoProduto = campo(produto, kCodigoProduto).toString();
    e.validaPcPrdRastreabilidade = estado_.utilizaControlePC;
    e.nomeTerminal = estado_.nomeTerminal;
    // The box goes onto its item's open pallet, chosen when the box is registered; the pallet
    // shown is only where it is expected to go.
    if (!e.idItemTabelaPcp.isNull() && estado_.pallet.ativo() &&
        module::BuscaValor(QStringLiteral("NORIX_PCP.ITEM_TABELA_PCP"),
                           QStringLiteral("IMPRIME_ETIQUETA_PALLET"), QStringLiteral("ID_ITEM_TABELA_PCP"),
                           e.idItemTabelaPcp)
                .toInt() == 1) {
        e.montaPallet = true;
        if (estado_.pallet.nId_Pallet() > 0)
            e.idPallet = estado_.pallet.nId_Pallet();
        e.codigoAlmoxarifadoPallet = estado_.pallet.armazenagem();
        e.desmontarPallet = estado_.pallet.desmontar();
    }

    // Slaughter lots, process, containers, internal labels, reception
    if (campo(produto, QStringLiteral("LOTE_ABATE_ETIQUETA")).toInt() == 1 && tela.painelLoteAbate) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = tela.lotesAbate;
    }
    if (tela.painelProcesso)
        preencheProcesso(e);
    e.idRecipienteIndustrial = tela.idRecipienteIndustrial.toDouble();
    e.pesoRecipiente = tela.pesoRecipiente.toDouble();
    e.taraTotalVara = estado_.vTaraTotalVara;
    e.qtdeVara = tela.varas;
    e.etiquetasInternasLidas = tela.etiquetasInternas;
    // Runs last because it reads `e.idTabelaPcp`, which is set above from the product query.
    preencheRecepcao(e);
    return e;
}

}  // namespace norix::station
