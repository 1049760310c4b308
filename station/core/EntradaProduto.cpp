/*
 * Turns a typed product code into the station's product state. AbreDetalhes opens
 * Q_DetalhesProduto for a product under an optional order item and writes the derived weight limit
 * and range into StationState; later steps read that row through temProduto and detalhe. The
 * one-off checks (EAN, block, lot, standard weight, piece control) each run their own statement
 * with bound values. Tares follow an order: ConfiguraTaraRecipiente stores the rod tare and
 * reopens the container list, AtualizaTaraRecipiente turns the chosen container and rods into
 * state, and Atualiza_Tara folds that container tare into the packaging and carcass tares read
 * through Q_Tara.
 */
#include "EntradaProduto.h"

#include "database/DatabaseError.h"

namespace norix::station {

namespace {

// The parameter name used inside kProdutoDoCodigo; codigo() and the setParam calls bind under it,
// so all of them must agree.
const QString kCodigo = QStringLiteral("codigo");

// Product codes are compared as the station types them (numbers in the table), so a code that is
// not a number finds nothing instead of failing.
const QString kProdutoDoCodigo = QStringLiteral("CAST(P.CODIGO_PRODUTO AS VARCHAR(20)) = :codigo");

// Parameters for kProdutoDoCodigo; the code is trimmed so a code typed with surrounding spaces
// still matches.
QVariantMap codigo(const QString& codigoProduto) {
    return {{kCodigo, codigoProduto.trimmed()}};
}

// Each lookup here runs on the database registered under db::kDataBase, the same one the
// constructor's queries use.
db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

}  // namespace

// The first rule that applies wins, so the order of the checks is the priority: internal label,
// portioned, slaughter lot with the panel, reprint or carcass line, then the product's own range.
// With INFORMAR_QTDE_PECAS set and a fixed range (minimum 4, maximum 4) the preset is 4. With 2 to
// 6, or either limit 0 or less, it is the box quantity. Either way the operator may edit it.
PresetPecas PecasDoProduto(const RegraPecas& r) {
    if (r.exigeEtiquetaInterna)
        return {1, false};
    if (r.porcionado)
        return {r.pecasPorcionado, false};
    if (r.loteAbateComPainel)
        return {0, false};
    // Here the product range is ignored: the box quantity when the line lets the operator type it,
    // else one fixed piece.
    if (r.reimpressaoOuTendal)
        return r.informarQtdePecas != 0 ? PresetPecas{r.quantidadeEmbalagem, true} : PresetPecas{1, false};
    if (r.informarQtdePecas == 0)
        return {1, false};
    // A range counts as fixed only when both limits are positive and equal; a missing limit makes
    // it open.
    const bool faixaAberta =
        r.qtdMinimaPecas <= 0 || r.qtdMaximaPecas <= 0 || r.qtdMinimaPecas != r.qtdMaximaPecas;
    return {faixaAberta ? r.quantidadeEmbalagem : r.qtdMaximaPecas, true};
}

// Gives the same outcome as the reprint or carcass branch of PecasDoProduto, with the internal
// label checked first.
PresetPecas PecasTendal(bool exigeEtiquetaInterna, int informarQtdePecas, int quantidadeEmbalagem) {
    if (exigeEtiquetaInterna)
        return {1, false};
    return informarQtdePecas != 0 ? PresetPecas{quantidadeEmbalagem, true} : PresetPecas{1, false};
}

// Sizes by QString::size, which counts UTF-16 code units: a 35-unit description gets 21, exactly
// 40 gets 21, and 41 gets 18.
int TamanhoFonteDescricao(const QString& descricao) {
    if (descricao.size() <= 30)
        return 24;
    return descricao.size() <= 40 ? 21 : 18;
}

EntradaProduto::EntradaProduto(StationContext& contexto, StationState& estado, ParametrosEstacao& parametros,
                               QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros) {
    // The three queries are created once, given dono, and then reopened with new parameters on
    // each use instead of being rebuilt.
    Q_DetalhesProduto = new db::Query(db::kDataBase, dono);
    Q_DetalhesProduto->setObjectName(QStringLiteral("Q_DetalhesProduto"));
    // One row per product code. With order 0 the final condition accepts the product whatever the
    // item join finds. With any other order, it keeps the row only when the product is that
    // order's item with the given id. CODIGO_BARRA is the smallest of the product's EANs,
    // EXIGE_ETIQUETA_INTERNA can be 1 only under operation 'P', and LIMITE_PESO is a 0 placeholder
    // that AbreDetalhes overwrites.
    Q_DetalhesProduto->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4902*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO,"),
        QStringLiteral("       (SELECT MIN(E.CODIGO_EAN) FROM NORIX_VEN.PRODUTO_EAN E"),
        QStringLiteral("         WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) AS CODIGO_BARRA,"),
        QStringLiteral(
            "       P.ID_EMBALAGEM, P.PERMITE_PESO_PADRAO, P.TIPO_PESO_PADRAO, EMB.QUANTIDADE_EMBALAGEM,"),
        QStringLiteral(
            "       EMB.EMBALAGEM_INDIVIDUAL, EMB.EMBALAGEM_COLETIVA, P.PESO_LIQUIDO, P.PESO_BRUTO,"),
        QStringLiteral(
            "       P.TIPO_CLASSIFICACAO, P.UTILIZA_GANCHEIRA, P.TARA_GANCHEIRA, P.TARA_CARRETILHA,"),
        QStringLiteral("       P.VALIDA_PRODUCAO_PESO_PADRAO, P.VARIACAO_PESO_PADRAO_MINIMO,"),
        QStringLiteral("       P.VARIACAO_PESO_PADRAO_MAXIMO, P.TIPO_UNIDADE_MEDIDA, P.DIAS_VALIDADE,"),
        QStringLiteral("       P.DIAS_CONGELAMENTO, P.SEXO, P.QTD_MINIMA_PECAS, P.QTD_MAXIMA_PECAS,"),
        QStringLiteral("       P.RETORNO_MP_ETIQUETA_POR_PECA, P.LOTE_ABATE_ETIQUETA, P.ORIGEM,"),
        QStringLiteral(
            "       COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) AS ID_LAYOUT_EXP, T.ID_TABELA_PCP,"),
        QStringLiteral(
            "       I.ID_ITEM_TABELA_PCP, I.ID_ORDEM_VENDA, I.DATA_ETIQUETA, I.DATA_ABATE, T.OPERACAO,"),
        QStringLiteral("       I.LIMITE_MINIMO_PESO, I.LIMITE_MAXIMO_PESO, I.PERCENTUAL_VARIACAO_EMBALAGEM,"),
        QStringLiteral(
            "       PL.NUMERO_LOTE, PL.OPERACAO AS OPERACAO_LOTE, I.ID_PARAMETRO_LOTE, I.ID_IDIOMA,"),
        QStringLiteral("       CASE WHEN T.OPERACAO = 'P' AND (P.EXIGE_ETIQUETA_INTERNA = 1"),
        QStringLiteral(
            "                 OR I.EXIGE_ETIQUETA_INTERNA = 1) THEN 1 ELSE 0 END AS EXIGE_ETIQUETA_INTERNA,"),
        QStringLiteral("       0 AS LIMITE_PESO"), QStringLiteral("  FROM NORIX_VEN.PRODUTO P"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral("  LEFT JOIN NORIX_VEN.EMBALAGEM EMB ON EMB.ID_EMBALAGEM = P.ID_EMBALAGEM"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral(
            "        AND I.ID_TABELA_PCP = :ORDEM_PRODUCAO AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
        QStringLiteral("  LEFT JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE"),
        QStringLiteral(" WHERE CAST(P.CODIGO_PRODUTO AS VARCHAR(20)) = :CODIGO_PRODUTO"),
        // Under an order the product must be one of its items.
        QStringLiteral("   AND (:ORDEM_PRODUCAO = 0 OR I.ID_ITEM_TABELA_PCP IS NOT NULL)")});

    // PESO_EMBALAGEM takes the item's order tare when it is non-zero, else the packaging weight.
    // Both gross-weight calls depend on :P_QTD_PC, so the query must be reopened when the piece
    // count changes. TARA_EMBALAGEM_PRG and TARA_EMBALAGEM are 0 placeholders that
    // calculaColunasTara fills after each open.
    Q_Tara = new db::Query(db::kDataBase, dono);
    Q_Tara->setObjectName(QStringLiteral("Q_Tara"));
    Q_Tara->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ COALESCE(E.UTILIZA_EMBALAGEM_PLASTICA, 0) AS UTILIZA_EMBALAGEM_PLASTICA,"),
        QStringLiteral("       COALESCE(E.PESO_EMBALAGEM_PLASTICA, 0) AS PESO_EMBALAGEM_PLASTICA,"),
        QStringLiteral("       CASE WHEN COALESCE(I.TARA_ORDEM_PRODUCAO, 0) <> 0 THEN I.TARA_ORDEM_PRODUCAO"),
        QStringLiteral("            ELSE COALESCE(E.PESO, 0) END AS PESO_EMBALAGEM,"),
        QStringLiteral("       E.QUANTIDADE_EMBALAGEM, E.EMBALAGEM_INDIVIDUAL, E.EMBALAGEM_COLETIVA,"),
        QStringLiteral("       I.TARA_EMBALAGEM AS TARA_EMBALAGEM_ITEM, I.TARA_ORDEM_PRODUCAO,"),
        QStringLiteral("       NORIX_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :P_QTD_PC, 1,"),
        QStringLiteral("                                    I.TARA_ORDEM_PRODUCAO) AS PESO_BRUTO_ORDEM,"),
        QStringLiteral(
            "       NORIX_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :P_QTD_PC, 1, 0) AS TARA_TOTAL,"),
        QStringLiteral("       0 AS TARA_EMBALAGEM_PRG, 0 AS TARA_EMBALAGEM"),
        QStringLiteral("  FROM NORIX_VEN.PRODUTO P"),
        QStringLiteral("  LEFT JOIN NORIX_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
        QStringLiteral("        AND I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"),
        QStringLiteral(" WHERE CAST(P.CODIGO_PRODUTO AS VARCHAR(20)) = :CODIGO_PRODUTO")});

    // The container list for the selection panel, ordered by code; its current row is the
    // container whose PESO AtualizaTaraRecipiente reads.
    Q_RecipienteIndustrial = new db::Query(db::kDataBase, dono);
    Q_RecipienteIndustrial->setObjectName(QStringLiteral("Q_RecipienteIndustrial"));
    Q_RecipienteIndustrial->setSql(
        QStringLiteral("SELECT CODIGO, DESCRICAO, PESO, ID_RECIPIENTE_INDUSTRIAL"
                       "  FROM NORIX_PCP.RECIPIENTE_INDUSTRIAL ORDER BY CODIGO"));
}

// Each detail read goes through this check, so a closed query or an unknown code yields Null
// instead of reading a row that is not there.
bool EntradaProduto::temProduto() const {
    return Q_DetalhesProduto->active() && !Q_DetalhesProduto->isEmpty();
}

// Null when there is no product; detalheInt and detalheFloat turn that into 0.
QVariant EntradaProduto::detalhe(const QString& coluna) const {
    return temProduto() ? Q_DetalhesProduto->fieldByName(coluna) : QVariant();
}

bool EntradaProduto::porcionado() const {
    return estado_.leituraEtiquetaPorcionado;
}

void EntradaProduto::AbreDetalhes(qint64 ordemProducao, qint64 idItem, const QString& codigoProduto,
                                  const QString& origem) {
    db::Query& q = *Q_DetalhesProduto;
    // Closed first so the new parameters take effect on the next open.
    q.close();
    q.setParam(QStringLiteral("ORDEM_PRODUCAO"), ordemProducao);
    q.setParam(QStringLiteral("ID_ITEM_TABELA_PCP"), idItem);
    q.setParam(QStringLiteral("CODIGO_PRODUTO"), codigoProduto.trimmed());
    q.open();
    // An unknown code, or one that is not an item of the order, clears the product from the state
    // and leaves LIMITE_PESO unset.
    if (q.isEmpty()) {
        estado_.fechaProduto();
        return;
    }
    const QVariant item = q.fieldByName(QStringLiteral("ID_ITEM_TABELA_PCP"));
    const double pesoBruto = q.asFloat(QStringLiteral("PESO_BRUTO"));
    // Origin 'T' is the carcass-with-bone line.
    const bool tendal = origem == u"T";
    // The scale re-arms for the next box once the weight falls to this limit.
    const double limite =
        LimitePeso(pesoBruto, tendal, !item.isNull(), q.fieldByName(QStringLiteral("LIMITE_MINIMO_PESO")),
                   q.fieldByName(QStringLiteral("PERCENTUAL_VARIACAO_EMBALAGEM")));
    // A carcass-with-bone line weighs only carcass products (any other is refused at its entry).
    LimitesPeso faixa;
    // Other lines take the range from the item's limits and the gross weight. A carcass line uses
    // the carcass range only for products of origin 'T'; any other product keeps a default-built
    // LimitesPeso.
    if (!tendal)
        faixa = LimitesDoProduto(q.fieldByName(QStringLiteral("LIMITE_MINIMO_PESO")),
                                 q.fieldByName(QStringLiteral("LIMITE_MAXIMO_PESO")), pesoBruto);
    else if (q.asString(QStringLiteral("ORIGEM")) == u"T")
        faixa = LimitesTendal(pesoBruto);
    // The state and the row's LIMITE_PESO get the same limit; the row's copy is what later readers
    // of that column see.
    estado_.abreProduto(limite, faixa);
    q.setFieldValue(QStringLiteral("LIMITE_PESO"), limite);
}

std::optional<bool> EntradaProduto::EanCadastrado(const QString& codigoProduto) const {
    db::Query q(db::kDataBase);
    q.setSql(QStringLiteral("SELECT P.CODIGO_PRODUTO, P.UTILIZA_PRE_PESAGEM FROM NORIX_VEN.PRODUTO P"
                            "  JOIN NORIX_VEN.PRODUTO_EAN E ON E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"
                            " WHERE ") +
             kProdutoDoCodigo);
    q.setParam(kCodigo, codigoProduto.trimmed());
    q.open();
    // The join with PRODUTO_EAN makes a product without an EAN return no row, hence nullopt. With
    // an EAN, the answer is whether UTILIZA_PRE_PESAGEM equals 1; any other value reads as false.
    if (q.isEmpty())
        return std::nullopt;
    return q.asInteger(QStringLiteral("UTILIZA_PRE_PESAGEM")) == 1;
}

bool EntradaProduto::ProdutoBloqueado(const QString& codigoProduto) const {
    // Only the newest history record of the product's material decides. An older block followed by
    // a newer record of another type reads as not blocked.
    const QVariant tipo = banco().scalar(
        QStringLiteral("SELECT H.TIPO FROM NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL H"
                       "  JOIN NORIX_VEN.PRODUTO P ON P.CODIGO_MATERIAL = H.CODIGO_MATERIAL"
                       " WHERE ") +
            kProdutoDoCodigo + QStringLiteral(" ORDER BY H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1"),
        codigo(codigoProduto));
    return tipo.toString() == u"B";
}

QVariant EntradaProduto::DescricaoLote(const QVariant& numeroLote) const {
    // Takes the lowest-id parameter when several share the lot number within the station's
    // company.
    return banco().scalar(
        QStringLiteral("SELECT DESCRICAO FROM NORIX_PCP.PARAMETRO_LOTE"
                       " WHERE NUMERO_LOTE = :numero AND CODIGO_EMPRESA = :empresa"
                       " ORDER BY ID_PARAMETRO_LOTE LIMIT 1"),
        {{QStringLiteral("numero"), numeroLote}, {QStringLiteral("empresa"), contexto_.empresa()}});
}

double EntradaProduto::PesoLiquidoProduto(const QString& codigoProduto) const {
    // A database error is answered with 0 instead of reaching the caller.
    try {
        return banco()
            .scalar(QStringLiteral("SELECT PESO_LIQUIDO FROM NORIX_VEN.PRODUTO P WHERE ") + kProdutoDoCodigo,
                    codigo(codigoProduto))
            .toDouble();
    } catch (const db::DatabaseError&) {
        return 0;  // a missing weight is a standard weight of 0
    }
}

bool EntradaProduto::UsuarioUsaPesoPadrao() const {
    // The cached answer is reused only while parametros_.leituras() still equals the count stored
    // with it, so rereading the parameter record forces a new query.
    if (usaPesoPadrao_ && usaPesoPadraoLido_ == parametros_.leituras())
        return *usaPesoPadrao_;
    db::Database& d = banco();
    usaPesoPadrao_ =
        d.scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_RH.FUNCIONARIO"
                                " WHERE UPPER(USERNAME) = UPPER(:usuario) AND UTILIZA_PESO_PADRAO = 1"),
                 {{QStringLiteral("usuario"), d.currentUser()}})
            .toInt() > 0;
    usaPesoPadraoLido_ = parametros_.leituras();
    return *usaPesoPadrao_;
}

void EntradaProduto::ConfiguraControlePecas() {
    // Both flags are cleared first, so each early return below leaves them false.
    estado_.utilizaControlePC = false;
    estado_.DataProducaoDataAbate = false;
    if (detalhe(QStringLiteral("OPERACAO")).toString() != u"P")
        return;
    const QVariant ordemVenda = detalhe(QStringLiteral("ID_ORDEM_VENDA"));
    db::Query q(db::kDataBase);
    // Without a sales order, the domestic-market destination of type 'D' is read; with one, that
    // order's destination.
    if (ordemVenda.isNull()) {
        q.setSql(QStringLiteral(
            "SELECT UTILIZA_CONTROLE_PECA, DATA_PRODUCAO_DATA_ABATE FROM NORIX_PEC.DESTINO_ABATE"
            " WHERE MERCADO_INTERNO = 1 AND TIPO_DESTINO = 'D'"));
    } else {
        q.setSql(
            QStringLiteral("SELECT D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE"
                           "  FROM NORIX_VEN.ORDEM_VENDA O"
                           "  JOIN NORIX_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE"
                           " WHERE O.ID_ORDEM_VENDA = :ordem"));
        q.setParam(QStringLiteral("ordem"), ordemVenda);
    }
    try {
        q.open();
    } catch (const db::DatabaseError&) {
        return;  // no destination to read: neither
    }
    if (q.isEmpty())
        return;
    // Piece control also needs the line's DESATIVAR_CONTROLE_PC_PRODUZ to be 0.
    estado_.utilizaControlePC = q.asInteger(QStringLiteral("UTILIZA_CONTROLE_PECA")) == 1 &&
                                contexto_.linhaInt(QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ")) == 0;
    estado_.DataProducaoDataAbate = q.asInteger(QStringLiteral("DATA_PRODUCAO_DATA_ABATE")) == 1;
}

// Returns text, not a prepared query: the numeric keys are formatted in with arg, which writes a
// qint64 as digits only.
QString EntradaProduto::PesquisaProdutos(qint64 empresa, qint64 linha, qint64 processo,
                                         bool controleProducao) {
    // The lookup dialog takes a whole statement: the keys are whole numbers of the station's own
    // context, written as numbers.
    QStringList sql{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ DISTINCT PR.CODIGO_PRODUTO AS \"Código\", PR.DESCRICAO AS \"Descrição\","),
        QStringLiteral(
            "       E.CODIGO_EAN AS \"Código de Barra\", I.PRIORIDADE_PRODUCAO AS \"Prioridade Produção\""),
        QStringLiteral("  FROM NORIX_VEN.PRODUTO PR"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO_EAN E ON E.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO"),
        QStringLiteral("       AND E.CODIGO_EMPRESA = %1").arg(empresa),
        QStringLiteral("  JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP"),
        QStringLiteral(" WHERE I.SITUACAO = 'A' AND T.SITUACAO = 'A' AND T.ID_LINHA_PRODUCAO = %1")
            .arg(linha),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL H"),
        QStringLiteral("                    WHERE H.CODIGO_MATERIAL = PR.CODIGO_MATERIAL AND H.TIPO = 'B'"),
        QStringLiteral("                      AND H.ID_HISTORICO_BLOQUEIO_MATERIAL ="),
        QStringLiteral("                          (SELECT MAX(U.ID_HISTORICO_BLOQUEIO_MATERIAL)"),
        QStringLiteral("                             FROM NORIX_MAT.HISTORICO_BLOQUEIO_MATERIAL U"),
        QStringLiteral("                            WHERE U.CODIGO_MATERIAL = H.CODIGO_MATERIAL))")};
    // Process 0 means any process; items without a process compare as 0.
    if (processo != 0)
        sql << QStringLiteral("   AND COALESCE(I.ID_PROCESSO, 0) = %1").arg(processo);
    // Keeps only orders whose situation function reports 'Iniciada'.
    if (controleProducao)
        sql << QStringLiteral(
            "   AND NORIX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP_SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = "
            "'Iniciada'");
    // Ordered by the fourth column (production priority), then by product code.
    sql << QStringLiteral(" ORDER BY 4, 1");
    return sql.join(u'\n');
}

bool EntradaProduto::ConfiguraTaraRecipiente(const QString& codigoProduto) {
    db::Query q(db::kDataBase);
    q.setSql(
        QStringLiteral("SELECT UTILIZA_RECIPIENTE_INDUSTRIAL, TARA_VARA FROM NORIX_VEN.PRODUTO P WHERE ") +
        kProdutoDoCodigo);
    q.setParam(kCodigo, codigoProduto.trimmed());
    q.open();
    // An unknown code counts as no container use, and the rod tare then goes to 0.
    const bool usa = !q.isEmpty() && q.asInteger(QStringLiteral("UTILIZA_RECIPIENTE_INDUSTRIAL")) == 1;
    estado_.vtaraVara = usa ? q.asFloat(QStringLiteral("TARA_VARA")) : 0;
    // The container list is reopened only when the product uses containers; otherwise it keeps
    // whatever it held.
    if (usa) {
        Q_RecipienteIndustrial->close();
        Q_RecipienteIndustrial->open();
    }
    return usa;
}

std::optional<EntradaProduto::RecipienteSugerido> EntradaProduto::SugereRecipiente(
    const QString& codigoProduto) const {
    db::Database& d = banco();
    // Today is the server's date at midnight, and the range [hoje, hoje + 1 day) covers all of
    // that day: a box at 23:59 counts, one at 00:00 the next day does not.
    const QDateTime hoje(d.serverTime().date(), QTime(0, 0));
    db::Query q(db::kDataBase);
    q.setSql(QStringLiteral("SELECT L.ID_RECIPIENTE_INDUSTRIAL, L.QTDE_VARA FROM NORIX_PCP.LOTE_ENTRADA L"
                            "  JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP"
                            "  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
                            " WHERE L.DATA_PRODUCAO >= :hoje AND L.DATA_PRODUCAO < :amanha"
                            "   AND T.ID_LINHA_PRODUCAO = :linha AND ") +
             kProdutoDoCodigo + QStringLiteral(" ORDER BY L.ID_LOTE_ENTRADA DESC LIMIT 1"));
    q.setParam(QStringLiteral("hoje"), hoje);
    q.setParam(QStringLiteral("amanha"), hoje.addDays(1));
    q.setParam(QStringLiteral("linha"), contexto_.idLinha());
    q.setParam(kCodigo, codigoProduto.trimmed());
    q.open();
    // A newest box with no container suggests nothing, even when an older box of today had one.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")).isNull())
        return std::nullopt;
    return RecipienteSugerido{q.asInteger(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")),
                              int(q.asInteger(QStringLiteral("QTDE_VARA")))};
}

TaraRecipiente EntradaProduto::AtualizaTaraRecipiente(bool painelVisivel, int varas) {
    const db::Query& lista = *Q_RecipienteIndustrial;
    // A hidden panel, or a closed or empty list, passes usa false and a weight of 0 to
    // CalculaTaraRecipiente.
    const bool usa = painelVisivel && lista.active() && !lista.isEmpty();
    const TaraRecipiente t =
        CalculaTaraRecipiente(usa, usa ? lista.asFloat(QStringLiteral("PESO")) : 0, varas, estado_.vtaraVara);
    // Atualiza_Tara reads vTaraTotalRecipiente from the state, so this must run first for the
    // container to count in the box tare.
    estado_.pesoRecipiente = t.recipiente;
    estado_.vTaraTotalVara = t.vTaraTotalVara;
    estado_.vTaraTotalRecipiente = t.vTaraTotalRecipiente;
    return t;
}

// Fills the two placeholder columns of Q_Tara's current row; it must run after each open and
// before those columns are read.
void EntradaProduto::calculaColunasTara() {
    db::Query& q = *Q_Tara;
    // An empty result has no row to write to.
    if (q.isEmpty())
        return;
    const QVariant taraItem = q.fieldByName(QStringLiteral("TARA_EMBALAGEM_ITEM"));
    q.setFieldValue(QStringLiteral("TARA_EMBALAGEM_PRG"),
                    TaraEmbalagemPrg(taraItem, q.fieldByName(QStringLiteral("TARA_ORDEM_PRODUCAO"))));
    q.setFieldValue(QStringLiteral("TARA_EMBALAGEM"),
                    TaraEmbalagem(taraItem, q.asFloat(QStringLiteral("PESO_BRUTO_ORDEM")),
                                  q.asFloat(QStringLiteral("PESO_EMBALAGEM"))));
}

bool EntradaProduto::Atualiza_Tara(int pecas, const QVariant& idItem) {
    StationState& e = estado_;
    // The tare fields are reset first, so a call without a product leaves them at 0 apart from
    // what CalculaTara derives from the container tare alone.
    e.p_tara = e.p_pesoCarretilha = e.p_pesoGancheira = 0;
    e.peso_embalagem_externa = e.tara_embalagem = e.taraAgregada = e.peso_embalagem_agregado = 0;
    // Closed before the product check, so without a product Q_Tara stays closed.
    Q_Tara->close();

    ComponentesTara c;
    if (temProduto()) {
        // The current piece count, also when the piece field is read-only: the tare is the box's.
        e.p_qtd_pc = pecas;
        // The piece count feeds both gross-weight functions of Q_Tara.
        Q_Tara->setParam(QStringLiteral("P_QTD_PC"), pecas);
        Q_Tara->setParam(QStringLiteral("CODIGO_PRODUTO"),
                         detalhe(QStringLiteral("CODIGO_PRODUTO")).toString());
        // A Null item is bound as 0 rather than as Null.
        Q_Tara->setParam(QStringLiteral("ID_ITEM_TABELA_PCP"), idItem.isNull() ? QVariant(0) : idItem);
        Q_Tara->open();
        calculaColunasTara();
        const db::Query& t = *Q_Tara;
        if (!t.isEmpty()) {
            e.vUtilizaEmbalagemPlastica = t.asInteger(QStringLiteral("UTILIZA_EMBALAGEM_PLASTICA")) == 1;
            // The state keeps the rounded packaging weight, while CalculaTara receives the
            // unrounded one.
            e.peso_embalagem_externa = ArredondaPeso(t.asFloat(QStringLiteral("PESO_EMBALAGEM")));
            e.tara_embalagem = t.asFloat(QStringLiteral("TARA_EMBALAGEM"));
            c.embalagemPlastica = e.vUtilizaEmbalagemPlastica;
            c.pesoEmbalagem = t.asFloat(QStringLiteral("PESO_EMBALAGEM"));
            c.pesoEmbalagemPlastica = t.asFloat(QStringLiteral("PESO_EMBALAGEM_PLASTICA"));
            c.taraEmbalagemPrg = t.asFloat(QStringLiteral("TARA_EMBALAGEM_PRG"));
            c.taraTotal = t.asFloat(QStringLiteral("TARA_TOTAL"));
        }
        // Carcass tares apply only to products classified 'CCO'; the line parameters are opened on
        // first need.
        if (detalhe(QStringLiteral("TIPO_CLASSIFICACAO")).toString() == u"CCO") {
            if (!parametros_.temLinha())
                parametros_.abre(contexto_.empresa(), estado_);
            c.carcaca = true;
            c.usaGancheira = detalheInt(QStringLiteral("UTILIZA_GANCHEIRA")) == 1;
            // Both the line's and the product's trolley and hook tares are passed; CalculaTara
            // decides between them.
            c.taraCarretilhaParametro = parametros_.valor(QStringLiteral("TARA_CARRETILHA")).toDouble();
            c.taraGancheiraParametro = parametros_.valor(QStringLiteral("TARA_GANCHEIRA")).toDouble();
            c.taraCarretilhaProduto = detalheFloat(QStringLiteral("TARA_CARRETILHA"));
            c.taraGancheiraProduto = detalheFloat(QStringLiteral("TARA_GANCHEIRA"));
        }
    }
    // The container tare comes from the last AtualizaTaraRecipiente, also when there is no
    // product.
    c.taraRecipiente = e.vTaraTotalRecipiente;
    const Tara tara = CalculaTara(c);
    e.p_tara = tara.p_tara;
    e.peso_embalagem_agregado = tara.peso_embalagem_agregado;
    e.taraAgregada = tara.taraAgregada;
    e.p_pesoCarretilha = tara.p_pesoCarretilha;
    e.p_pesoGancheira = tara.p_pesoGancheira;
    // The state takes CalculaTara's values either way; the result only reports whether that tare
    // is negative.
    return !tara.negativa();
}

}  // namespace norix::station
