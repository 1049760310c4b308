/*
 * Finds the production order and item the station works under for a product, and keeps the order
 * selector's candidate list. LocalizaOrdemProducao first tries the default search (orders
 * programmed for the production day, then other active ones), else the priority search, else a
 * lookup by the barcode typed in the product box. The found order goes into StationState through
 * tomaOrdem. The distinct orders of that search are written under CLAUSULA_IN key 9, which
 * Q_OrdemProducao reads to build the candidates. escolhaOperador_ holds the operator's pick and
 * chaveSeletor the row the selector shows; ReabreOrdens and posicionaLista both use them. Q_Resumo
 * lists the newest labels of the order, and VerificaQuantidadeProduzida closes items whose
 * quantity has been produced.
 */
#include "OrdensProducao.h"

#include "U_RotinasBanco.h"
#include "routines/OrderRoutines.h"
#include "seam/Seam.h"

namespace norix::station {

namespace {

// The order id column; every search statement and the candidate list name it alike, so tomaOrdem
// and locate work on any of them.
const QString kIdTabelaPcp = QStringLiteral("ID_TABELA_PCP");
const QString kIdItem = QStringLiteral("ID_ITEM_TABELA_PCP");

// A product code compared as the station types it (codes are numbers in the table).
const QString kCodigoProdutoTexto = QStringLiteral("CAST(PR.CODIGO_PRODUTO AS VARCHAR(20))");

// Orders that production control lets through: with the company's flag on, only orders started
// ("Iniciada") whose current history is running ('A', 'S'). `nuloComoZero` false: a company
// without the flag set lets nothing through.
QString controleProducao(bool nuloComoZero) {
    const QString iniciada = QStringLiteral(
        "(NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada'"
        " AND NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('A', 'S'))");
    // Example with true: a company with no parameters row or a null flag counts as 0 and lets
    // every order through; with 1 only orders passing the package tests pass.
    if (nuloComoZero)
        return QStringLiteral("   AND (COALESCE(P.UTILIZA_CONTROLE_PRODUCAO, 0) <> 1 OR ") + iniciada + u')';
    return QStringLiteral(
               "   AND P.UTILIZA_CONTROLE_PRODUCAO IS NOT NULL"
               "   AND (P.UTILIZA_CONTROLE_PRODUCAO <> 1 OR ") +
           iniciada + u')';
}

// A null from the package function counts as visible; sqlOrdemProducao repeats the same test on
// the X columns.
const QString kVisivelNoTurno = QStringLiteral(
    "   AND COALESCE(NORIX_PCP.PKG_LINHA_PRODUCAO_VISUALIZAOPTURNO(T.ID_TABELA_PCP, T.ID_LINHA_PRODUCAO, "
    "'I'), 1) "
    "= 1");

// One part of the default search: items of active orders of the line for the product and process.
QStringList parteDefault(int ordem) {
    // Part 1 is limited to orders programmed within the production day, which leaves out orders
    // without a date, and keeps orders of a company without a parameters row through the LEFT
    // JOIN; part 2 needs a parameters row with the flag set. An order programmed in the day can
    // come back from both parts, with part 1's copy sorted first by ORDEM.
    const bool programadaNoDia = ordem == 1;
    QStringList sql{
        QStringLiteral("SELECT %1 AS ORDEM, T.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP,").arg(ordem),
        QStringLiteral("       CASE WHEN T.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END AS GENERICA,"),
        QStringLiteral("       I.DATA_ETIQUETA, T.PRIORIDADE, I.PRIORIDADE_PRODUCAO"),
        QStringLiteral("  FROM NORIX_PCP.TABELA_PCP T"),
        QStringLiteral("  JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        programadaNoDia
            ? QStringLiteral("  LEFT JOIN NORIX_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = :codigo_empresa")
            : QStringLiteral("  JOIN NORIX_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = :codigo_empresa"),
        QStringLiteral(" WHERE T.ID_LINHA_PRODUCAO = :id_linha_producao"),
        QStringLiteral("   AND T.SITUACAO = 'A'"),
        QStringLiteral("   AND I.SITUACAO = 'A'"),
        QStringLiteral("   AND (CAST(:codigo_produto AS VARCHAR(20)) = '0' OR ") + kCodigoProdutoTexto +
            QStringLiteral(" = :codigo_produto)"),
        QStringLiteral("   AND COALESCE(I.ID_PROCESSO, 0) = :id_processo"),
        QStringLiteral("   AND (T.DATA_PROGRAMACAO IS NULL OR T.DATA_PROGRAMACAO < :amanha)")};
    if (programadaNoDia)
        sql << QStringLiteral("   AND T.DATA_PROGRAMACAO >= :data AND T.DATA_PROGRAMACAO < :dia_seguinte");
    sql << controleProducao(programadaNoDia);
    return sql;
}

QStringList sqlOrdemProducaoDefault() {
    QStringList sql{QStringLiteral("SELECT /*PRG# 4902*/ X.* FROM (")};
    // UNION ALL keeps duplicates across parts; atualizaCandidatos writes each order only once.
    sql << parteDefault(1) << QStringLiteral(" UNION ALL") << parteDefault(2)
        << QStringLiteral(") X ORDER BY X.ORDEM, X.PRIORIDADE NULLS LAST, X.PRIORIDADE_PRODUCAO NULLS LAST");
    return sql;
}

// Unlike the default search, the product must match exactly, there is no date limit, and the
// parameters come from the company of the line itself; items with no label date sort as if dated
// :hoje.
QStringList sqlPrioridadeOP() {
    return {QStringLiteral("SELECT /*PRG# 4902*/ T.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP,"),
            QStringLiteral("       CASE WHEN T.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END AS GENERICA,"),
            QStringLiteral("       I.DATA_ETIQUETA, T.PRIORIDADE, I.PRIORIDADE_PRODUCAO"),
            QStringLiteral("  FROM NORIX_PCP.TABELA_PCP T"),
            QStringLiteral("  JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP"),
            QStringLiteral("  JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
            QStringLiteral("  JOIN NORIX_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO"),
            QStringLiteral("  LEFT JOIN NORIX_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = L.CODIGO_EMPRESA"),
            QStringLiteral(" WHERE T.ID_LINHA_PRODUCAO = :id_linha_producao"),
            QStringLiteral("   AND T.SITUACAO = 'A'"),
            QStringLiteral("   AND I.SITUACAO = 'A'"),
            QStringLiteral("   AND ") + kCodigoProdutoTexto + QStringLiteral(" = :codigo_produto"),
            QStringLiteral("   AND COALESCE(I.ID_PROCESSO, 0) = :id_processo"),
            kVisivelNoTurno,
            controleProducao(true),
            QStringLiteral(" ORDER BY T.PRIORIDADE NULLS LAST, I.PRIORIDADE_PRODUCAO NULLS LAST,"),
            QStringLiteral("          COALESCE(I.DATA_ETIQUETA, :hoje)")};
}

// The candidates of the selector. The single-row choice of a line that does not let the
// operator choose is made before the date and shift filters.
QStringList sqlOrdemProducao() {
    // Candidates are only orders written under key 9. Items with SITUACAO 'C', the value
    // VerificaQuantidadeProduzida writes, are left out.
    return {
        QStringLiteral(
            "SELECT /*PRG# 4902*/ X.ID_TABELA_PCP, X.DESCRICAO, X.OPERACAO, X.ID_ITEM_TABELA_PCP,"),
        QStringLiteral("       X.SITUACAO, X.CODIGO_PRODUTO, X.PRIORIDADE_PRODUCAO, X.CODIGO_ALMOXARIFADO,"),
        QStringLiteral(
            "       X.IMPRIME_ETIQUETA_PALLET, X.ID_LAYOUT_ETIQUETA_PALLET, X.QUANTIDADE_PRODUZIDA_PALLET,"),
        QStringLiteral(
            "       X.UNIDADE_PRODUZIDA_PALLET, X.ENDERECAR_AUTOMATICAMENTE, X.ID_ENDERECO_ALMOXARIFADO,"),
        QStringLiteral("       X.PALLET_DISTINTO, X.EXIGE_ETIQUETA_INTERNA, X.SEQUENCIAL_PRODUTO,"),
        QStringLiteral("       CASE WHEN X.DATA_PROGRAMACAO IS NULL THEN 1 ELSE 0 END AS GENERICA, "
                       "X.DATA_ETIQUETA"),
        QStringLiteral("  FROM (SELECT T.ID_TABELA_PCP,"),
        QStringLiteral(
            "               CAST(T.ID_TABELA_PCP AS VARCHAR(20)) || ' - ' || COALESCE(T.DESCRICAO, '') "
            "AS DESCRICAO,"),
        QStringLiteral("               T.OPERACAO, I.ID_ITEM_TABELA_PCP, I.SITUACAO, PR.CODIGO_PRODUTO, "
                       "I.SEQUENCIAL_PRODUTO, I.DATA_ETIQUETA,"),
        QStringLiteral(
            "               I.PRIORIDADE_PRODUCAO, M.CODIGO_ALMOXARIFADO, I.IMPRIME_ETIQUETA_PALLET,"),
        QStringLiteral("               I.ID_LAYOUT_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET,"),
        QStringLiteral("               CASE WHEN I.UNIDADE_PRODUZIDA_PALLET = 'C' THEN 'Cx' ELSE 'Kg' END "
                       "AS UNIDADE_PRODUZIDA_PALLET,"),
        QStringLiteral(
            "               COALESCE(I.ENDERECAR_AUTOMATICAMENTE, 0) AS ENDERECAR_AUTOMATICAMENTE,"),
        QStringLiteral("               I.ID_ENDERECO_ALMOXARIFADO, I.PALLET_DISTINTO,"),
        QStringLiteral("               CASE WHEN T.OPERACAO = 'P' AND (PR.EXIGE_ETIQUETA_INTERNA = 1"),
        QStringLiteral("                 OR I.EXIGE_ETIQUETA_INTERNA = 1) THEN 1 ELSE 0 END AS "
                       "EXIGE_ETIQUETA_INTERNA,"),
        QStringLiteral("               T.PRIORIDADE, T.DATA_PROGRAMACAO, T.ID_LINHA_PRODUCAO,"),
        // The one row of a line that does not let the operator choose is the order the search
        // found (`:ordem_preferida`), else the first by priority.
        QStringLiteral("               ROW_NUMBER() OVER (ORDER BY CASE WHEN T.ID_TABELA_PCP = "
                       "CAST(:ordem_preferida AS INTEGER) THEN 0 ELSE 1 END,"),
        QStringLiteral("                 T.PRIORIDADE NULLS LAST, I.PRIORIDADE_PRODUCAO NULLS LAST, "
                       "I.ID_ITEM_TABELA_PCP) AS POSICAO"),
        QStringLiteral("          FROM NORIX_PCP.TABELA_PCP T"),
        QStringLiteral("          JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP"),
        QStringLiteral("          JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral("          LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL"),
        QStringLiteral(
            "         WHERE T.ID_TABELA_PCP IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 9)"),
        QStringLiteral("           AND ") + kCodigoProdutoTexto + QStringLiteral(" = :codigo_produto"),
        QStringLiteral("           AND I.SITUACAO <> 'C') X"),
        QStringLiteral(" WHERE (X.POSICAO = 1 OR CAST(:permite_selecionar_op AS INTEGER) = 1)"),
        QStringLiteral("   AND (X.DATA_PROGRAMACAO IS NULL OR X.DATA_PROGRAMACAO < :amanha)"),
        QStringLiteral("   AND COALESCE(NORIX_PCP.PKG_LINHA_PRODUCAO_VISUALIZAOPTURNO(X.ID_TABELA_PCP, "
                       "X.ID_LINHA_PRODUCAO, 'I'), 1) = 1"),
        QStringLiteral(
            " ORDER BY X.PRIORIDADE NULLS LAST, X.PRIORIDADE_PRODUCAO NULLS LAST, X.ID_ITEM_TABELA_PCP")};
}

// The newest labels first: label ids grow with time. Only the newest few are read; an order may
// hold hundreds of thousands of labels.
QStringList sqlResumo() {
    // With filtra_processo 0 the process test is true for every row, so labels of all processes of
    // the terminal are listed.
    return {QStringLiteral("SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, PR.CODIGO_PRODUTO, L.DATA_ETIQUETA,"),
            QStringLiteral("       L.NUMERO_CAIXA, L.PESO"),
            QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA L"),
            QStringLiteral("  JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
            QStringLiteral(" WHERE L.ID_TABELA_PCP = :id_tabela_pcp"),
            QStringLiteral("   AND L.NOME_TERMINAL = :nome_terminal"),
            QStringLiteral("   AND (CAST(:filtra_processo AS INTEGER) = 0 OR L.ID_PROCESSO = :id_processo)"),
            QStringLiteral(" ORDER BY L.ID_LOTE_ENTRADA DESC"),
            QStringLiteral(" LIMIT %1").arg(OrdensProducao::etiquetasNoResumo)};
}

db::Query* consulta(QObject* dono, const char* nome, const QStringList& sql) {
    auto* q = new db::Query(db::kDataBase, dono);
    q->setObjectName(QLatin1String(nome));
    q->setSql(sql);
    return q;
}

// Midnight of the day; the day bounds below are half-open, from this instant up to the next
// midnight.
QDateTime inicioDoDia(const QDate& dia) {
    return QDateTime(dia, QTime(0, 0));
}

}  // namespace

const QString OrdensProducao::mensagemProdutoEncerrado =
    QStringLiteral("Produto encerrado e não existente em outra Ordem de Produção!");

QString OrdensProducao::mensagemSemOrdem(const QString& codigoProduto) {
    return QStringLiteral("Não existe Ordem de Produção ativa para o Produto ") + codigoProduto + u'!';
}

QString OrdensProducao::mensagemOrdemInativa(const QString& textoSeletor) {
    return QStringLiteral("A Ordem de Produção escolhida como padrão (") + textoSeletor +
           QStringLiteral(") está Inativa! ");
}

// All four statements are fixed here; later calls only bind parameters and reopen.
OrdensProducao::OrdensProducao(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                               QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros) {
    Q_OrdemProducao = consulta(dono, "Q_OrdemProducao", sqlOrdemProducao());
    Q_OrdemProducaoDefault = consulta(dono, "Q_OrdemProducaoDefault", sqlOrdemProducaoDefault());
    Q_Prioridade_OP = consulta(dono, "Q_Prioridade_OP", sqlPrioridadeOP());
    Q_Resumo = consulta(dono, "Q_Resumo", sqlResumo());
}

// The avisa callback takes the message when set; without it a warning box titled "Saída da
// Produção" shows it.
void OrdensProducao::mostra(const QString& texto, int tamanhoFonte) {
    if (avisa)
        avisa(texto, tamanhoFonte);
    else
        seam::message(QStringLiteral("Saída da Produção"), texto, seam::Icon::Warning);
}

// 0 stands for no order when the list is closed or empty; otherwise the order of its current row.
qint64 OrdensProducao::ordemSelecionada() const {
    if (!Q_OrdemProducao->active() || Q_OrdemProducao->isEmpty())
        return 0;
    return Q_OrdemProducao->asInteger(kIdTabelaPcp);
}

QString OrdensProducao::textoSeletor() const {
    if (!Q_OrdemProducao->active() || Q_OrdemProducao->isEmpty())
        return QString();
    return Q_OrdemProducao->asString(QStringLiteral("DESCRICAO"));
}

// Out-of-range rows and a closed list are ignored.
void OrdensProducao::escolheOrdem(int linha) {
    if (!Q_OrdemProducao->active() || linha < 0 || linha >= Q_OrdemProducao->recordCount())
        return;
    Q_OrdemProducao->moveTo(linha);
    // The pick is what ordemPreferida and posicionaLista favour while the line lets the operator
    // choose.
    escolhaOperador_ = ordemSelecionada();
    chaveSeletor = escolhaOperador_;
    tomaOrdem(*Q_OrdemProducao);
    // A choice among the candidates: they stay as they were computed.
    estado_.id_item_tabela_pcp_old = estado_.id_item_tabela_pcp_new();
}

void OrdensProducao::abreDefault(const QString& codigoProduto) {
    const QDateTime agora = module::DataHoraServidor();
    // The day bounds follow the production day, while :amanha follows the calendar date of the
    // server's time.
    const QDate dia = DiaProducao(agora, parametros_.horaInicioDia());
    db::Query& q = *Q_OrdemProducaoDefault;
    q.close();
    q.setParam(QStringLiteral("codigo_empresa"), contexto_.empresa());
    q.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    q.setParam(QStringLiteral("data"), inicioDoDia(dia));
    q.setParam(QStringLiteral("dia_seguinte"), inicioDoDia(dia.addDays(1)));
    // Orders programmed from tomorrow on are left out of both parts.
    q.setParam(QStringLiteral("amanha"), inicioDoDia(agora.date().addDays(1)));
    q.setParam(QStringLiteral("id_linha_producao"), contexto_.idLinha());
    q.setParam(QStringLiteral("id_processo"), contexto_.processoDaLinha());
    q.open();
}

void OrdensProducao::abrePrioridade(const QString& codigoProduto) {
    db::Query& q = *Q_Prioridade_OP;
    q.close();
    q.setParam(QStringLiteral("id_linha_producao"), contexto_.idLinha());
    q.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    q.setParam(QStringLiteral("id_processo"), contexto_.processoDaLinha());
    // Bound as midnight of the server's date, the value the ORDER BY uses for items without a
    // label date.
    q.setParam(QStringLiteral("hoje"), inicioDoDia(module::DataHoraServidor().date()));
    q.open();
}

// Reads the current row of whichever search is given; all three statements return GENERICA, the
// ids and DATA_ETIQUETA.
void OrdensProducao::tomaOrdem(const db::Query& busca) {
    estado_.generica = busca.fieldByName(QStringLiteral("GENERICA")).toInt();
    estado_.defineOrdem(busca.asFloat(kIdTabelaPcp), busca.asString(kIdItem));
    estado_.data_etiqueta_informada_op = !busca.fieldByName(QStringLiteral("DATA_ETIQUETA")).isNull();
}

qint64 OrdensProducao::ordemPreferida() const {
    if (escolhaOperador_ != 0 && contexto_.linhaInt(QStringLiteral("PERMITE_SELECIONAR_OP")) == 1)
        return escolhaOperador_;
    return estado_.vIdTabelaPcP() > 0 ? qint64(estado_.vIdTabelaPcP()) : 0;
}

void OrdensProducao::ReabreOrdens(const QString& codigoProduto, const QDateTime& agora) {
    db::Query& q = *Q_OrdemProducao;
    // Computed before close because it reads state that the reopen and defineOrdem below may
    // change.
    const qint64 preferida = ordemPreferida();
    q.close();
    q.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    q.setParam(QStringLiteral("permite_selecionar_op"),
               contexto_.linhaInt(QStringLiteral("PERMITE_SELECIONAR_OP")));
    q.setParam(QStringLiteral("ordem_preferida"), preferida);
    // An invalid agora, as from a caller that passes none, falls back to the server's time.
    const QDate hoje = (agora.isValid() ? agora : module::DataHoraServidor()).date();
    q.setParam(QStringLiteral("amanha"), inicioDoDia(hoje.addDays(1)));
    q.open();
    // The order in force stays current with its own item of the list; without one the list shows
    // its first row and no order comes into force by it.
    if (preferida != 0 && q.locate(kIdTabelaPcp, preferida))
        estado_.defineOrdem(double(preferida), q.asString(kIdItem));
}

// The candidates are computed again only for another product or item than those they were computed
// for: the item is the one of the order last in force before this search (`itemAnterior`), so a
// search that finds no order keeps the candidates, and an order of theirs made inactive is still
// named.
void OrdensProducao::atualizaCandidatos(const db::Query& busca, const QString& itemAnterior) {
    // Skipped when both the product and the prior item match what the candidates were built for,
    // and when there is no product at all.
    if (estado_.codigo_produto_new == estado_.codigo_produto_old &&
        itemAnterior == estado_.id_item_tabela_pcp_old)
        return;
    if (estado_.codigo_produto_new.isEmpty())
        return;
    estado_.codigo_produto_old = estado_.codigo_produto_new;
    estado_.id_item_tabela_pcp_old = itemAnterior;
    // Key 9 is emptied before writing, so the candidates are exactly this search's orders; e.g.
    // rows for orders 10, 10 and 12 write 10 and 12.
    module::LimpaClausulaIn(9);
    QList<qint64> inseridas;
    for (int linha = 0; linha < busca.recordCount(); ++linha) {
        const qint64 ordem = busca.value(linha, busca.fieldIndex(kIdTabelaPcp)).toLongLong();
        if (inseridas.contains(ordem))
            continue;
        inseridas.append(ordem);
        module::InsereClausulaIn(9, QVariant::fromValue(ordem));
    }
    // The list is reopened at once so posicionaLista, which runs next, sees the new candidates.
    ReabreOrdens(estado_.codigo_produto_new);
}

// The order in force after a search, always with its own item: the operator's choice while the
// line lets them choose and it is still a candidate, else the order the search found. A search
// that found no order leaves none in force, whatever the list still shows.
void OrdensProducao::posicionaLista() {
    db::Query& lista = *Q_OrdemProducao;
    // No order in force: the selector goes back to the row it showed (chaveSeletor), else to the
    // first row, and nothing is put in force.
    if (estado_.vIdTabelaPcP() <= 0) {
        if (!lista.isEmpty() && !lista.locate(kIdTabelaPcp, chaveSeletor.toLongLong()))
            lista.first();
        return;
    }
    const bool permite = contexto_.linhaInt(QStringLiteral("PERMITE_SELECIONAR_OP")) == 1;
    // The operator's pick wins only while it is still a candidate and the line permits choosing;
    // tomaOrdem then puts it in force with its own item.
    if (permite && escolhaOperador_ != 0 && lista.locate(kIdTabelaPcp, escolhaOperador_)) {
        tomaOrdem(lista);
        return;
    }
    escolhaOperador_ = 0;  // no longer a candidate: the order logic decides again
    // The found order takes the item of its own row in the list.
    if (lista.locate(kIdTabelaPcp, qint64(estado_.vIdTabelaPcP()))) {
        estado_.defineOrdem(estado_.vIdTabelaPcP(), lista.asString(kIdItem));
        return;
    }
    // The order found is not in the list: it stays in force with the item the search found.
    if (!lista.isEmpty())
        lista.first();
}

ResultadoLocalizacao OrdensProducao::LocalizaOrdemProducao(const QString& codigoProduto) {
    ResultadoLocalizacao resultado;
    // itemEmVigor_ changes only while an order is in force, so after a search that found none the
    // next search still compares against the last real item.
    if (estado_.vIdTabelaPcP() > 0)
        itemEmVigor_ = estado_.id_item_tabela_pcp_new();
    const QString itemAnterior = itemEmVigor_;
    // State is cleared before any early return, so a reprint or a failed parameters load leaves no
    // order in force.
    estado_.limpaOrdem();
    if (estado_.Operacao == u"RE") {
        resultado.reimpressao = true;
        return resultado;
    }

    if (!parametros_.abre(contexto_.empresa(), estado_))
        return resultado;
    const QString caixa = textoCaixaProduto ? textoCaixaProduto() : codigoProduto;
    // Without a product or box text the search binds "0", which matches every product in the
    // default statement.
    abreDefault(!codigoProduto.isEmpty() && !caixa.isEmpty() ? codigoProduto : QStringLiteral("0"));
    const db::Query& padrao = *Q_OrdemProducaoDefault;
    bool prioridadeVazia = true;
    // The default search is used unless it found nothing, its first row has no order, or the
    // line's process type is "I"; the priority search and then the barcode lookup follow.
    if (!padrao.isEmpty() && !padrao.fieldByName(kIdTabelaPcp).isNull() && contexto_.tipoProcesso() != u"I") {
        tomaOrdem(padrao);
        atualizaCandidatos(padrao, itemAnterior);
    } else {
        abrePrioridade(codigoProduto);
        if (!Q_Prioridade_OP->isEmpty() && !Q_Prioridade_OP->fieldByName(kIdTabelaPcp).isNull())
            tomaOrdem(*Q_Prioridade_OP);
        else
            LocalizaProximaOrdem();
        // LocalizaProximaOrdem may reopen Q_Prioridade_OP with the barcode's product code, so both
        // this test and the candidates below use whatever that query holds last.
        prioridadeVazia = Q_Prioridade_OP->isEmpty();
        atualizaCandidatos(*Q_Prioridade_OP, itemAnterior);
    }
    // Runs after atualizaCandidatos, which reopened the list it looks in.
    posicionaLista();
    estado_.v_imprime_data_abate_reprocesso = false;

    const qint64 selecionada = ordemSelecionada();
    if (selecionada != 0) {
        // Reads the selected order's situation and data-abate flags, taking the item with the
        // lowest production priority when the product has several.
        db::Query situacao(db::kDataBase);
        situacao.setSql(QStringList{
            QStringLiteral(" SELECT /*PRG# 4902*/ t.situacao, t.operacao, it.data_abate, "
                           "it.imprimir_data_abate_reprocesso"),
            QStringLiteral("   FROM norix_pcp.tabela_pcp t"),
            QStringLiteral("   JOIN norix_pcp.item_tabela_pcp it ON it.id_tabela_pcp = t.id_tabela_pcp"),
            QStringLiteral("   JOIN norix_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto"),
            QStringLiteral("  WHERE t.id_tabela_pcp = :ordem_producao"),
            QStringLiteral("    AND ") + kCodigoProdutoTexto + QStringLiteral(" = :codigo_produto"),
            QStringLiteral("  ORDER BY it.prioridade_producao NULLS LAST LIMIT 1")});
        situacao.setParam(QStringLiteral("ordem_producao"), selecionada);
        situacao.setParam(QStringLiteral("codigo_produto"), codigoProduto);
        situacao.open();
        // An order whose SITUACAO is "I" is reported as inactive, named by the selector's text,
        // and the data-abate panel is hidden.
        if (!situacao.isEmpty() && situacao.asString(QStringLiteral("SITUACAO")) == u"I") {
            mostra(mensagemOrdemInativa(textoSeletor()), 13);
            resultado.ordemInativa = true;
            resultado.painelDataAbate = ResultadoLocalizacao::PainelDataAbate::Esconde;
        } else if (!situacao.isEmpty()) {
            const QVariant imprimir = situacao.fieldByName(QStringLiteral("IMPRIMIR_DATA_ABATE_REPROCESSO"));
            // The panel is shown only when the item asks for the date and the state allows
            // printing it; the date is filled only for another product than codigo_produto_old,
            // from the item or else the server's time.
            if (imprimir.toInt() == 1 && estado_.v_permite_data_abate_impres_etq) {
                if (codigoProduto != estado_.codigo_produto_old) {
                    const QVariant dataAbate = situacao.fieldByName(QStringLiteral("DATA_ABATE"));
                    resultado.dataAbate =
                        dataAbate.isNull() ? module::DataHoraServidor() : dataAbate.toDateTime();
                }
                estado_.v_imprime_data_abate_reprocesso = true;
                resultado.painelDataAbate = ResultadoLocalizacao::PainelDataAbate::Mostra;
            } else if (!imprimir.isNull() && imprimir.toInt() == 0) {
                resultado.painelDataAbate = ResultadoLocalizacao::PainelDataAbate::Esconde;
            }
        }
        BuscaResumoProducao(selecionada);
    }

    // Null when the list is empty, so the selector shows no row.
    chaveSeletor = Q_OrdemProducao->isEmpty() ? QVariant() : QVariant(selecionada);
    seletorHabilitado = contexto_.linhaInt(QStringLiteral("PERMITE_SELECIONAR_OP")) == 1;
    resultado.seletorHabilitado = seletorHabilitado;

    // No order is reported only when the default, the priority search and the candidate list are
    // all empty.
    if (padrao.isEmpty() && Q_OrdemProducao->isEmpty() && prioridadeVazia) {
        mostra(mensagemSemOrdem(codigoProduto), 13);
        resultado.semOrdem = true;
        estado_.codigoProtudoEtiquetaInterna.clear();
    } else if (!Q_OrdemProducao->isEmpty() && chaveSeletor.isNull()) {
        Q_OrdemProducao->first();
        chaveSeletor = ordemSelecionada();
    }
    return resultado;
}

std::optional<OrdemPrioritaria> OrdensProducao::LocalizaProximaOrdem() {
    // The typed text is first taken as a barcode; when no product has that barcode, the text
    // itself is used as the product code.
    const QString digitado = (textoCaixaProduto ? textoCaixaProduto() : QString()).trimmed();
    db::Query ean(db::kDataBase);
    ean.setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO"), QStringLiteral("  FROM NORIX_VEN.PRODUTO P"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO_EAN E ON E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral(" WHERE E.CODIGO_EAN = :CODIGO_BARRA"), QStringLiteral(" ORDER BY P.CODIGO_PRODUTO")});
    ean.setParam(QStringLiteral("CODIGO_BARRA"), digitado);
    ean.open();
    // Several products with the same barcode resolve to the lowest code, the first row of the
    // sort.
    const QString codigo = ean.isEmpty() ? digitado : ean.asString(QStringLiteral("CODIGO_PRODUTO"));
    abrePrioridade(codigo);
    if (Q_Prioridade_OP->isEmpty() || Q_Prioridade_OP->fieldByName(kIdTabelaPcp).isNull()) {
        // The product-closed message is shown only when replicar is not 0 and multiplas_etiquetas
        // is set; otherwise no order is found silently.
        if (estado_.replicar != 0 && estado_.multiplas_etiquetas)
            mostra(mensagemProdutoEncerrado, 11);
        return std::nullopt;
    }
    tomaOrdem(*Q_Prioridade_OP);
    OrdemPrioritaria ordem{codigo, Q_Prioridade_OP->asInteger(kIdTabelaPcp),
                           Q_Prioridade_OP->asInteger(kIdItem)};
    // The product box is told of the resolved code only when replicar is 0.
    if (estado_.replicar == 0 && produtoTraduzido)
        produtoTraduzido(codigo);
    return ordem;
}

// Produced quantity: each label of a product with unit type 'U' counts 1, others add their PESO,
// and only labels with PRODUCAO = 1 count. Example: 100 to produce with labels of 60 and 45 gives
// 105, so the item is set to 'C'.
void OrdensProducao::VerificaQuantidadeProduzida(qint64 idItemTabelaPcp, const QString& codigoProduto,
                                                 qint64 idTabelaPcp) {
    db::Query item(db::kDataBase);
    item.setSql(QStringList{
        QStringLiteral("  SELECT /*PRG# 4902*/ I.SEQUENCIAL_PRODUTO, COALESCE(I.QUANTIDADE_PRODUZIR, 0) "
                       "QUANTIDADE_PRODUZIR,"),
        QStringLiteral("         (SELECT COALESCE(SUM(CASE WHEN PR.TIPO_UNIDADE_MEDIDA = 'U' THEN 1 ELSE "
                       "L.PESO END), 0)"),
        QStringLiteral("            FROM NORIX_PCP.LOTE_ENTRADA L"),
        QStringLiteral("           WHERE L.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP"),
        QStringLiteral("             AND L.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral("             AND L.PRODUCAO = 1) QUANTIDADE_PRODUZIDA"),
        QStringLiteral("    FROM NORIX_PCP.ITEM_TABELA_PCP I"),
        QStringLiteral("    JOIN NORIX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"),
        QStringLiteral("   WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp"),
        QStringLiteral("     AND ") + kCodigoProdutoTexto + QStringLiteral(" = :codigo_produto")});
    item.setParam(QStringLiteral("id_item_tabela_pcp"), idItemTabelaPcp);
    item.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    item.open();
    // A null target reads as 0 through COALESCE, so such an item is set to 'C' on any call.
    if (!item.isEmpty() && item.asFloat(QStringLiteral("QUANTIDADE_PRODUZIR")) <=
                               item.asFloat(QStringLiteral("QUANTIDADE_PRODUZIDA"))) {
        db::Query conclui(db::kDataBase);
        conclui.setSql(QStringList{QStringLiteral(" update /*PRG# 4902*/ norix_pcp.item_tabela_pcp "),
                                   QStringLiteral("    set situacao = 'C' "),
                                   QStringLiteral("  where id_item_tabela_pcp = :id_item_tabela_pcp "),
                                   QStringLiteral("    and sequencial_produto = :sequencial_produto ")});
        conclui.setParam(QStringLiteral("id_item_tabela_pcp"), idItemTabelaPcp);
        conclui.setParam(QStringLiteral("sequencial_produto"),
                         item.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")));
        conclui.execSql();
    }
    // encerraOrdemProducao is called for every non-zero order, whether or not the item was closed
    // above.
    if (idTabelaPcp != 0)
        suite::encerraOrdemProducao(db::aliases::get(db::kDataBase), idTabelaPcp);
}

void OrdensProducao::BuscaResumoProducao(qint64 idTabelaPcp) {
    // With stages, only labels of this process are listed; otherwise the 0 bound for the process
    // is not compared.
    const bool comEtapas = contexto_.possuiEtapas();
    db::Query& q = *Q_Resumo;
    q.close();
    q.setParam(QStringLiteral("id_tabela_pcp"), idTabelaPcp);
    q.setParam(QStringLiteral("nome_terminal"), estado_.nomeTerminal);
    q.setParam(QStringLiteral("filtra_processo"), comEtapas ? 1 : 0);
    q.setParam(QStringLiteral("id_processo"), comEtapas ? contexto_.idProcesso() : 0);
    q.open();
}

void OrdensProducao::FixaOrdemPreEtiqueta(std::optional<qint64> idTabelaPcp) {
    // Marking the current product and item as already computed keeps atualizaCandidatos from
    // replacing the candidates written below.
    estado_.id_item_tabela_pcp_old = estado_.id_item_tabela_pcp_new();
    estado_.codigo_produto_old = estado_.codigo_produto_new;
    module::LimpaClausulaIn(9);
    // With no order, key 9 stays empty and the list is left as it was, not reopened.
    if (!idTabelaPcp)
        return;
    module::InsereClausulaIn(9, QVariant::fromValue(*idTabelaPcp));
    // The pick is cleared so ordemPreferida returns the order in force, and the list keeps only
    // the order just written under key 9.
    escolhaOperador_ = 0;
    ReabreOrdens(estado_.codigo_produto_new);
    db::Query& q = *Q_OrdemProducao;
    if (!q.isEmpty()) {
        q.first();
        estado_.defineOrdem(q.asFloat(kIdTabelaPcp), q.asString(kIdItem));
        chaveSeletor = q.fieldByName(kIdTabelaPcp);
    }
    // The selector is locked to this order whatever the line allows.
    seletorHabilitado = false;
}

void OrdensProducao::LimpaCandidatos() {
    // With key 9 emptied, the reopen below returns no candidates, so the selector ends up empty.
    chaveSeletor = 0;
    escolhaOperador_ = 0;
    seletorHabilitado = false;
    module::LimpaClausulaIn(9);
    ReabreOrdens(estado_.codigo_produto_new);
}

}  // namespace norix::station
