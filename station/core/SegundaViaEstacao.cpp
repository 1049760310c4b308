/*
 * Prepares the two reprints of existing labels: a second copy by label number (`SegundaVia`) and
 * the terminal's newest label (`UltimaEtiqueta`). Each fills `Q_Produto` with the label's row and
 * returns a step that says whether to print and which message to show. `Requisicao` then builds
 * the print job from whatever `Q_Produto` holds, so one of the two must run first. For a
 * last-label reprint it also reads `Q_UltimaEtiqueta`.
 */
#include "SegundaViaEstacao.h"

#include "database/Database.h"

namespace norix::station {

namespace {

db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

// The column name is concatenated into the SQL, and this file calls it only with fixed column
// names. A null value or an unknown user converts to 0, which means no permission.
bool permissao(const QString& coluna, const QString& usuario) {
    return banco()
               .scalar(QStringLiteral("SELECT /*PRG #6312*/ ") + coluna +
                           QStringLiteral("   FROM NORIX_RH.FUNCIONARIO  WHERE USERNAME = :USUARIO"),
                       {{QStringLiteral("USUARIO"), usuario}})
               .toInt() == 1;
}

// Whitespace-only text counts as empty, the same as null.
bool vazio(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

}  // namespace

QString SegundaViaEstacao::mensagemLimite(const QString& numero, int limite) {
    return QStringLiteral("A quantidade permitida de 2° Via para etiqueta \"") + numero +
           QStringLiteral("\" foi atingida. Limite: ") + QString::number(limite);
}

QString SegundaViaEstacao::mensagemLayoutInativo(const QVariant& idLayout) {
    return QStringLiteral("Layout (") + idLayout.toString() +
           QStringLiteral(
               ") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a copia!");
}

QString SegundaViaEstacao::mensagemNaoLocalizada(const QString& numero) {
    return QStringLiteral("Etiqueta \"") + numero + QStringLiteral("\" não localizada !");
}

SegundaViaEstacao::SegundaViaEstacao(StationContext& contexto, StationState& estado,
                                     ParametrosEstacao& parametros, ImpressaoEtiqueta& impressao,
                                     QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros), impressao_(impressao) {
    Q_Produto = new db::Query(db::kDataBase, dono);
    Q_Produto->setObjectName(QStringLiteral("Q_ProdutoEtiqueta"));
    // With several rows for one box number, the highest ID_LOTE_ENTRADA comes first and is the one
    // used. The layout comes from the item, or from the material when the item has none, and ATIVO
    // belongs to that layout.
    Q_Produto->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, L.ID_LOTE_ANTERIOR, L.ID_TABELA_PCP, "
            "L.ID_ITEM_TABELA_PCP, L.ID_ITEM_PEDIDO_LOTE, L.ID_PALLET, L.SEGUNDA_VIA, L.ESTORNO, "
            "L.REPROCESSAMENTO, P.CODIGO_PRODUTO, L.EXPEDIDO, "
            "COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, I.ID_LAYOUT_EXP_SECUNDARIO, "
            "COALESCE(L.ID_IDIOMA, I.ID_IDIOMA) ID_IDIOMA, LY.ATIVO"),
        QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA L"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP"),
        QStringLiteral("  LEFT JOIN NORIX_VEN.LAYOUT_EXP LY ON LY.ID_LAYOUT_EXP = COALESCE(I.ID_LAYOUT_EXP, "
                       "M.ID_LAYOUT_EXP)"),
        QStringLiteral(" WHERE L.NUMERO_CAIXA = :numero_caixa"),
        QStringLiteral(" ORDER BY L.ID_LOTE_ENTRADA DESC"),
    });

    Q_UltimaEtiqueta = new db::Query(db::kDataBase, dono);
    Q_UltimaEtiqueta->setObjectName(QStringLiteral("Q_UltimaEtiqueta"));
    // An ID_TABELA_PCP of 0 drops the order filter. Labels without a date sort after dated ones,
    // and ties fall back to the newest row.
    Q_UltimaEtiqueta->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, COALESCE(L.NUMERO_CAIXA, '0') ULTIMA_ETIQUETA, "
            "L.ID_ITEM_TABELA_PCP, L.ID_TABELA_PCP, L.DATA_ETIQUETA"),
        QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA L"),
        QStringLiteral("  JOIN NORIX_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO"),
        QStringLiteral("  JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP"),
        QStringLiteral(" WHERE L.PRODUCAO = 1 AND LP.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("   AND (CAST(:ID_TABELA_PCP AS INTEGER) = 0 OR L.ID_TABELA_PCP = :ID_TABELA_PCP)"),
        QStringLiteral("   AND T.ORIGEM = :ORIGEM AND L.NOME_TERMINAL = :NOME_TERMINAL"),
        QStringLiteral(" ORDER BY L.DATA_ETIQUETA DESC NULLS LAST, L.ID_LOTE_ENTRADA DESC LIMIT 1"),
    });
}

bool SegundaViaEstacao::VerificaPermissaoSegundaVia(const QString& usuario) {
    return permissao(QStringLiteral("PERMITE_IMPRESSAO_2_VIA"), usuario);
}

bool SegundaViaEstacao::VerificaPermissaoReimpressao(const QString& usuario) {
    return permissao(QStringLiteral("PERMITE_REIMPRESSAO_ETIQUETAS"), usuario);
}

bool SegundaViaEstacao::abreProduto(const QString& numero) {
    Q_Produto->close();
    Q_Produto->setParam(QStringLiteral("numero_caixa"), numero);
    Q_Produto->open();
    return !Q_Produto->isEmpty();
}

int SegundaViaEstacao::QuantidadeSegundaVia(const QVariant& idLoteEntrada) {
    return banco()
        .scalar(
            QStringLiteral("select count(id_lote_entrada) qtd_segunda_via    from norix_pcp.segunda_via  "
                           "where id_lote_entrada = :id_lote_entrada and id_motivo_segunda_via is not null"),
            {{QStringLiteral("id_lote_entrada"), idLoteEntrada}})
        .toInt();
}

PassoSegundaVia SegundaViaEstacao::SegundaVia(const QString& numero) {
    PassoSegundaVia passo;
    // A missing label and an inactive layout both stop with the same message.
    if (!abreProduto(numero) || Q_Produto->asInteger(QStringLiteral("ATIVO")) == 0) {
        passo.aviso = kTipoEtiquetaNaoInformado;
        return passo;
    }
    const int copias = QuantidadeSegundaVia(Q_Produto->fieldByName(QStringLiteral("ID_LOTE_ENTRADA")));
    const int limite = parametros_.inteiro(QStringLiteral("QUANTIDADE_SEGUNDA_VIA"));
    // The limit counts as reached when copies >= limit. With a limit of 3 and 3 copies it is
    // reached, and a limit of 0 is always reached. `limite` is filled even when printing still
    // goes ahead.
    const bool atingido = !(limite > copias);
    if (atingido)
        passo.limite = mensagemLimite(numero, limite);
    // A label never marked as a copy is printed once even past the limit.
    passo.imprime = !(Q_Produto->asInteger(QStringLiteral("SEGUNDA_VIA")) != 0 && atingido);
    return passo;
}

PassoUltimaEtiqueta SegundaViaEstacao::UltimaEtiqueta() {
    PassoUltimaEtiqueta passo;
    // Cleared first so that a failed search never leaves the previous number in
    // `numeroUltimaEtiqueta`.
    numero_.clear();
    db::Query& q = *Q_UltimaEtiqueta;
    q.close();
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), contexto_.empresa());
    q.setParam(QStringLiteral("ID_TABELA_PCP"), qint64(estado_.vIdTabelaPcP()));
    q.setParam(QStringLiteral("ORIGEM"), estado_.Origem);
    q.setParam(QStringLiteral("NOME_TERMINAL"), estado_.nomeTerminal);
    q.open();
    if (!q.isEmpty())
        numero_ = q.asString(QStringLiteral("ULTIMA_ETIQUETA")).trimmed();
    if (numero_.isEmpty()) {
        passo.mensagem = kEtiquetaInexistente;
        return passo;
    }
    if (!abreProduto(numero_)) {
        passo.padrao = mensagemNaoLocalizada(numero_);
        return passo;
    }
    if (Q_Produto->asInteger(QStringLiteral("ATIVO")) == 0) {
        passo.aviso = mensagemLayoutInativo(Q_Produto->fieldByName(QStringLiteral("ID_LAYOUT_EXP")));
        return passo;
    }
    passo.imprime = true;
    return passo;
}

labels::TEtiqueta SegundaViaEstacao::Requisicao(const QString& numero, bool segundaVia,
                                                const QVariant& motivo, const db::Query* produtoEstacao,
                                                bool painelProcesso) {
    // Reads the current row of `Q_Produto`, so it relies on `SegundaVia` or `UltimaEtiqueta`
    // having opened that query for the same number.
    const db::Query& q = *Q_Produto;
    labels::TEtiqueta e;
    // Fixed for every reprint: no new lot row is created, exactly one label is printed, and the
    // job is told to set the second-copy mark.
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.atualizaPrateleira = false;
    e.usaSpoolImpressora = false;
    e.seta2ViaImpressa = true;
    e.qtdEtiquetas = 1;
    e.imprimeTesteira =
        impressao_.ImprimirEtiqueta(q.asString(QStringLiteral("CODIGO_PRODUTO")), painelProcesso);
    e.numeroCaixa = numero;
    e.portaImpressora = contexto_.portaImpressora.trimmed();
    const QVariant layout = q.fieldByName(QStringLiteral("ID_LAYOUT_EXP"));
    // Without a primary layout, the primary becomes 0 and the secondary is taken from the
    // station's product.
    if (!vazio(layout)) {
        e.idLayoutImpressao = layout.toDouble();
        e.idLayoutImpressaoSecundaria = q.asFloat(QStringLiteral("ID_LAYOUT_EXP_SECUNDARIO"));
    } else {
        e.idLayoutImpressao = 0;
        e.idLayoutImpressaoSecundaria = impressao_.buscaLayoutImpressaoSecundario(produtoEstacao);
    }
    const QVariant idioma = q.fieldByName(QStringLiteral("ID_IDIOMA"));
    // A nonzero station language wins. Otherwise the label's language is used, and when that is
    // blank too, the station's 0 is passed.
    e.idIdioma = estado_.idioma != 0 ? QVariant(estado_.idioma)
                 : !vazio(idioma)    ? idioma
                                     : QVariant(estado_.idioma);
    // Both records name the label's row and the terminal, so that every reprint can be traced;
    // only a second copy has a motive (and counts against the limit).
    e.idLoteEntrada = segundaVia ? q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA"))
                                 : Q_UltimaEtiqueta->fieldByName(QStringLiteral("ID_LOTE_ENTRADA"));
    // The motive's text is trimmed and converted to a number, so text that is not numeric becomes
    // 0. The motive stays null for a last-label reprint or a blank motive.
    e.idMotivoSegundaVia =
        segundaVia && !vazio(motivo) ? QVariant(motivo.toString().trimmed().toDouble()) : QVariant();
    e.nomeTerminal = estado_.nomeTerminal;
    return e;
}

}  // namespace norix::station
