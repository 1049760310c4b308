/*
 * Finds existing labels for the detail dialog, reading the database and never writing to it.
 * Q_Etiqueta finds a label by its number or by a pre-label id, Q_Produto finds a product's latest
 * production box, and Q_ParametoCodigoBarras holds the barcode layout chosen by a packet's length.
 * PacoteLeitor opens that layout, cuts the label number out of the packet and opens Q_Etiqueta.
 * BuscaEtiqueta opens Q_Etiqueta from a typed value and then checks the label's age, its
 * production and its order. ConfereOk and the two accessors read whichever row the last Q_Etiqueta
 * look-up left open.
 */
#include "DetalheEtiqueta.h"

#include "database/Database.h"
#include "database/DatabaseError.h"

#include <QLocale>

namespace norix::station {

namespace {

// Every scalar statement in this file runs on this connection, the same alias the three queries
// are built on.
db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

// Fixed three decimals in the C locale, so the separator is always a point, e.g. 12.5 shows as
// "12.500"; a null value shows as "0.000".
QString peso(const QVariant& valor) {
    return QLocale::c().toString(valor.toDouble(), 'f', 3);
}

// A null date shows as an empty field rather than an invalid date.
QString data(const QVariant& valor) {
    return valor.isNull() ? QString() : valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// The columns both look-ups show.
const QString kColunasDetalhe = QStringLiteral(
    "L.NUMERO_CAIXA, L.NUMERO_CAIXA NUMERO_ETIQUETA, L.DATA_PRODUCAO, L.PESO, PL.NUMERO_LOTE, "
    "L.DATA_VALIDADE, "
    "L.QUANTIDADE, COALESCE(L.TARA_TOTAL, 0) TARA_TOTAL, L.TARA_CAIXA, P.CODIGO_PRODUTO, "
    "P.SEQUENCIAL_PRODUTO COD_PRODUTO, P.DESCRICAO, L.PESO + COALESCE(L.TARA_TOTAL, 0) PESO_BRUTO, "
    "L.PESO PESO_LIQUIDO, CASE WHEN L.SEGUNDA_VIA = 1 THEN '2ª VIA' ELSE '' END SEGUNDA_VIA, "
    "P.SEQUENCIAL_PRODUTO, COALESCE(L.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO, "
    "L.ID_LOTE_ENTRADA, L.TIPO_MOVIMENTO, L.ESPECIE_MOVIMENTO, I.ID_IDIOMA, L.REPROCESSAMENTO, L.CANCELADO, "
    "L.ID_LINHA_PRODUCAO, L.ID_LOTE_ANTERIOR, L.ID_TABELA_PCP");

// A label the station may still act on: not shipped, not returned, received or sold.
const QString kEtiquetaAtiva = QStringLiteral(
    "L.EXPEDIDO = 0 AND L.ID_ITEM_LOTE_DEVOLUCAO IS NULL AND L.ID_ITEM_RECEPCAO_PRODUTO IS NULL "
    "AND L.ID_ITEM_PEDIDO_LOTE IS NULL");

}  // namespace

// Used for both the reversal motive and the second-copy motive, so the text names the reversal
// motive in either case.
QString DetalheEtiqueta::motivoNaoEncontrado(const QString& id) {
    return QStringLiteral("O Motivo de Estorno informado(") + id + QStringLiteral(") não foi encontrado!");
}

QString DetalheEtiqueta::ordemEncerrada(const QVariant& idTabelaPcp) {
    return QStringLiteral("A Ordem de Produção ") + idTabelaPcp.toString() +
           QStringLiteral(" já foi encerrada.");
}

QString DetalheEtiqueta::limiteUltrapassado(int limite, const QDateTime& dataEtiqueta) {
    return QStringLiteral(
               "ATENÇÃO: Não foi possível estornar a útlima etiqueta produzida.\rA mesma ultrapassou "
               "o limite de ") +
           QString::number(limite) + QStringLiteral(" segundos parametrizados. Data Produção Etiqueta: ") +
           dataEtiqueta.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral("!");
}

// Both times are cut to whole seconds before subtracting, e.g. a label stamped 10:00:00.900 read
// at 10:00:05.100 is 5 seconds old and passes a limit of 5.
qint64 IdadeEtiqueta(const QDateTime& dataEtiqueta, const QDateTime& servidor) {
    // Whole seconds of both, so that both backends count alike.
    const qint64 etiqueta = dataEtiqueta.toSecsSinceEpoch();
    const qint64 agora = servidor.toSecsSinceEpoch();
    return agora - etiqueta;
}

// The three queries are only prepared here; each is bound and opened later by the look-up that
// needs it, and all are given `dono`.
DetalheEtiqueta::DetalheEtiqueta(QObject* dono) {
    Q_Etiqueta = new db::Query(db::kDataBase, dono);
    Q_Etiqueta->setObjectName(QStringLiteral("Q_Etiqueta"));
    // PRE_ETIQUETA picks the branch: 0 finds an active label by its number, 1 finds an
    // automatic-production row by its pre-label id. The first branch casts typed nulls into
    // MENSAGEM_ERRO and ID_PRE_ETIQUETA so its columns line up with the second. The LEFT JOINs let
    // a pre-label whose label is missing or no longer active still return a row, with null label
    // columns. NULLS LAST puts rows that have a box number first.
    Q_Etiqueta->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4903*/ ") + kColunasDetalhe + QStringLiteral(","),
        QStringLiteral("       L.USUARIO_CRIACAO, COALESCE(PD.PESAGEM_GERADA_PROCESSO_AUTOM, 0) "
                       "PESAGEM_GERADA_PROCESSO_AUTOM,"),
        QStringLiteral(
            "       CAST(NULL AS VARCHAR(400)) MENSAGEM_ERRO, CAST(NULL AS INTEGER) ID_PRE_ETIQUETA, "
            "L.DATA_ETIQUETA"),
        QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA L"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP"),
        QStringLiteral("  LEFT JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON PD.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA"),
        QStringLiteral(" WHERE CAST(:PRE_ETIQUETA AS INTEGER) = 0 AND L.NUMERO_CAIXA = :numero_caixa AND ") +
            kEtiquetaAtiva,
        QStringLiteral("UNION ALL"),
        // A pre-label without production still answers: its row tells why.
        QStringLiteral("SELECT ") + kColunasDetalhe + QStringLiteral(","),
        QStringLiteral("       L.USUARIO_CRIACAO, COALESCE(PD.PESAGEM_GERADA_PROCESSO_AUTOM, 0),"),
        QStringLiteral("       PA.MENSAGEM_ERRO, PA.ID_PRE_ETIQUETA, L.DATA_ETIQUETA"),
        QStringLiteral("  FROM NORIX_PCP.PRODUCAO_AUTOMATICA PA"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA AND ") +
            kEtiquetaAtiva,
        QStringLiteral("  LEFT JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP"),
        QStringLiteral("  LEFT JOIN NORIX_PEC.PESAGEM_DESOSSA PD ON PD.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA"),
        QStringLiteral(
            " WHERE CAST(:PRE_ETIQUETA AS INTEGER) = 1 AND CAST(PA.ID_PRE_ETIQUETA AS VARCHAR(30)) = "
            ":numero_caixa"),
        QStringLiteral(" ORDER BY 1 NULLS LAST"),
    });

    // Takes one row per product: the highest box number among unshipped production boxes. Unlike
    // Q_Etiqueta, it does not apply the returned or received conditions.
    Q_Produto = new db::Query(db::kDataBase, dono);
    Q_Produto->setObjectName(QStringLiteral("Q_Produto"));
    Q_Produto->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4903*/ ") + kColunasDetalhe,
        QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA L"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP"),
        QStringLiteral(" WHERE P.CODIGO_PRODUTO = :codigo_produto AND L.PRODUCAO = 1 AND L.EXPEDIDO = 0"),
        QStringLiteral(" ORDER BY L.NUMERO_CAIXA DESC LIMIT 1"),
    });

    // The layout is keyed by CAMPO_CHAVE, which the reader sets to the packet length. A null
    // coluna_relacionada falls back to each row's own column in the COALESCE, so every item of the
    // layout matches.
    Q_ParametoCodigoBarras = new db::Query(db::kDataBase, dono);
    Q_ParametoCodigoBarras->setObjectName(QStringLiteral("Q_ParametoCodigoBarras"));
    Q_ParametoCodigoBarras->setSql(QStringList{
        QStringLiteral("SELECT /*PRG# 4903*/ I.COLUNA_RELACIONADA, I.QTD_DIGITOS, I.POSICAO"),
        QStringLiteral("  FROM NORIX_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I"),
        QStringLiteral("  JOIN NORIX_PCP.PARAMETRO_CODIGO_BARRAS P"),
        QStringLiteral("    ON P.ID_PARAMETRO_CODIGO_BARRAS = I.ID_PARAMETRO_CODIGO_BARRAS"),
        QStringLiteral(" WHERE P.CAMPO_CHAVE = :campo_chave"),
        QStringLiteral("   AND COALESCE(CAST(:coluna_relacionada AS VARCHAR(30)), I.COLUNA_RELACIONADA) = "
                       "I.COLUNA_RELACIONADA"),
    });
}

// Closing first makes the new bindings take effect on open; the rows stay open for
// NumeroDoCodigoBarras to read.
void DetalheEtiqueta::LocalizaParametros(const QString& colunaRelacionada, int campoChave) {
    Q_ParametoCodigoBarras->close();
    Q_ParametoCodigoBarras->setParam(QStringLiteral("campo_chave"), campoChave);
    Q_ParametoCodigoBarras->setParam(QStringLiteral("coluna_relacionada"), colunaRelacionada);
    Q_ParametoCodigoBarras->open();
}

// Runs a query on every call. A missing company row or a null value converts to 0, so the plant
// code is then not counted.
bool DetalheEtiqueta::imprimeEmpresa() const {
    return banco()
               .scalar(QStringLiteral(
                           "SELECT /*PRG# 4903*/ imprime_empresa FROM norix_pcp.parametro_numero_etiqueta  "
                           "WHERE codigo_empresa = :codigo_empresa "),
                       {{QStringLiteral("codigo_empresa"), empresaLinha}})
               .toInt() == 1;
}

// Scans every item of the open layout: the NUMERO_CAIXA item gives the 1-based position and
// length, and the CODIGO_FABRICA item gives the plant-code length. If NUMERO_CAIXA appears twice,
// the last row read wins.
QString DetalheEtiqueta::NumeroDoCodigoBarras(const QString& codigo, bool* erro) {
    *erro = false;
    const db::Query& q = *Q_ParametoCodigoBarras;
    int digitos = 0;
    int posicao = 0;
    int digitosFabrica = 0;
    bool temNumero = false;
    for (int linha = 0; linha < q.recordCount(); ++linha) {
        const QString coluna = q.value(linha, q.fieldIndex(QStringLiteral("COLUNA_RELACIONADA"))).toString();
        const int qtd = q.value(linha, q.fieldIndex(QStringLiteral("QTD_DIGITOS"))).toInt();
        if (coluna == u"NUMERO_CAIXA") {
            temNumero = true;
            digitos = qtd;
            posicao = q.value(linha, q.fieldIndex(QStringLiteral("POSICAO"))).toInt();
        } else if (coluna == u"CODIGO_FABRICA") {
            digitosFabrica = qtd;
        }
    }
    // The label number then includes the plant code that follows it.
    if (imprimeEmpresa())
        digitos += digitosFabrica;
    const QString texto = codigo.trimmed();
    // `erro` is set only when the layout has no number item, the position is below 1, the length
    // is not positive, or the position lies past the end of the text.
    if (!temNumero || posicao < 1 || digitos <= 0 || posicao - 1 >= texto.size()) {
        *erro = true;
        return {};
    }
    // Example: position 5 with 6 digits plus 2 plant digits gives 8, so "ABCD12345678XY" yields
    // "12345678". A text that ends before 8 characters yields a short cut, which returns empty
    // with `erro` still false.
    const QString numero = texto.mid(posicao - 1, digitos);
    return numero.size() == digitos ? numero : QString();
}

// The packet's trimmed length selects the layout, e.g. a 44-character packet opens the layout
// whose CAMPO_CHAVE is 44.
ResultadoBusca DetalheEtiqueta::PacoteLeitor(const QString& pacote, bool preEtiqueta) {
    ResultadoBusca r;
    DadosEntrada = pacote.trimmed();
    LocalizaParametros(QString(), int(DadosEntrada.size()));
    if (Q_ParametoCodigoBarras->isEmpty()) {
        // DadosEntrada is cleared on every path once the packet has been interpreted, so a later
        // packet never mixes with this one.
        DadosEntrada.clear();
        return r;  // no barcode of this length: the packet is ignored
    }
    bool erro = false;
    const QString numero = NumeroDoCodigoBarras(DadosEntrada, &erro);
    DadosEntrada.clear();
    if (erro) {
        r.situacao = ResultadoBusca::Situacao::Recusada;
        r.mensagem = kCodigoInvalido;
        return r;
    }
    // A short number counts as no read at all: the result stays Nada with no message.
    if (numero.isEmpty())
        return r;  // too short for the number: nothing happens
    r.numero = numero;
    // Unlike BuscaEtiqueta, the reader path runs no age, production or order check. A pre-label
    // row with no production is accepted here.
    if (!abreEtiqueta(numero, preEtiqueta)) {
        r.situacao = ResultadoBusca::Situacao::Recusada;
        r.mensagem = kEtiquetaInexistenteLeitor;
        return r;
    }
    r.situacao = ResultadoBusca::Situacao::Encontrada;
    // The reader's details omit the creating user.
    r.detalhes = detalhes(*Q_Etiqueta, false);
    r.habilitaOk = true;
    return r;
}

// Returns true for any row, including a pre-label row whose label columns are null; BuscaEtiqueta
// tells those apart afterwards.
bool DetalheEtiqueta::abreEtiqueta(const QString& numero, bool preEtiqueta) {
    Q_Etiqueta->close();
    Q_Etiqueta->setParam(QStringLiteral("PRE_ETIQUETA"), preEtiqueta ? 1 : 0);
    Q_Etiqueta->setParam(QStringLiteral("numero_caixa"), numero);
    Q_Etiqueta->open();
    return !Q_Etiqueta->isEmpty();
}

DetalhesEtiqueta DetalheEtiqueta::detalhes(const db::Query& q, bool comUsuario) const {
    DetalhesEtiqueta d;
    d.produto = q.asString(QStringLiteral("CODIGO_PRODUTO")) + QStringLiteral(" - ") +
                q.asString(QStringLiteral("DESCRICAO"));
    d.lote = q.asString(QStringLiteral("NUMERO_LOTE"));
    d.dataProducao = data(q.fieldByName(QStringLiteral("DATA_PRODUCAO")));
    d.quantidade = q.asString(QStringLiteral("QUANTIDADE"));
    d.numeroSerie = q.asString(QStringLiteral("NUMERO_CAIXA"));
    d.pesoBruto = peso(q.fieldByName(QStringLiteral("PESO_BRUTO")));
    d.tara = peso(q.fieldByName(QStringLiteral("TARA_TOTAL")));
    d.pesoLiquido = peso(q.fieldByName(QStringLiteral("PESO_LIQUIDO")));
    if (comUsuario)
        d.usuario = q.asString(QStringLiteral("USUARIO_CRIACAO"));
    if (q.hasField(QStringLiteral("ID_PRE_ETIQUETA")))
        d.idPreEtiqueta = q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA"));
    d.idIdioma = q.fieldByName(QStringLiteral("ID_IDIOMA"));
    return d;
}

// The checks run in this order: cancelled or blank (Nada), not found (Recusada), last-label age
// (Abortada), pre-label without production (Recusada), then found. In reversal mode a closed order
// still returns Encontrada, but with OK disabled and a message.
ResultadoBusca DetalheEtiqueta::BuscaEtiqueta(const QString& valor, bool preEtiqueta) {
    ResultadoBusca r;
    if (cancelou || valor.trimmed().isEmpty())
        return r;
    if (!abreEtiqueta(valor.trimmed(), preEtiqueta)) {
        r.situacao = ResultadoBusca::Situacao::Recusada;
        r.mensagem = preEtiqueta ? kPreEtiquetaSemProducaoBusca : kEtiquetaInexistente;
        return r;
    }
    const db::Query& q = *Q_Etiqueta;
    if (v_OrigemEstorno == kUltimaEtiqueta) {
        const QDateTime dataEtiqueta = q.asDateTime(QStringLiteral("DATA_ETIQUETA"));
        // The age is measured against the database server's clock, not the station's.
        const qint64 idade = IdadeEtiqueta(dataEtiqueta, banco().serverTime());
        if (!DentroDoLimite(idade, limiteTempoEstornoEtiqueta)) {
            r.situacao = ResultadoBusca::Situacao::Abortada;
            r.caixaMensagem = limiteUltrapassado(limiteTempoEstornoEtiqueta, dataEtiqueta);
            return r;
        }
    }
    // A null ID_LOTE_ENTRADA can only come from the pre-label branch, where the LEFT JOIN found no
    // active label.
    if (preEtiqueta && q.fieldByName(QStringLiteral("ID_LOTE_ENTRADA")).isNull()) {
        r.situacao = ResultadoBusca::Situacao::Recusada;
        r.mensagem = kPreEtiquetaSemProducao;
        const QVariant erro = q.fieldByName(QStringLiteral("MENSAGEM_ERRO"));
        // The last automatic-production error is appended on a new line only when it has text.
        if (!erro.isNull() && !erro.toString().isEmpty())
            r.mensagem += QStringLiteral("\rÚltima ocorrência: ") + erro.toString();
        return r;
    }
    r.detalhes = detalhes(q, true);
    r.numero = q.asString(QStringLiteral("NUMERO_CAIXA"));
    r.situacao = ResultadoBusca::Situacao::Encontrada;
    r.habilitaOk = true;
    // Only "A" counts as open. An order id with no row gives an empty string, which also disables
    // OK.
    if (origemChamada == kEstornoProducao) {
        const QVariant ordem = q.fieldByName(QStringLiteral("ID_TABELA_PCP"));
        const QString situacao =
            banco()
                .scalar(QStringLiteral(
                            "SELECT /*PRG# 4903*/ SITUACAO FROM NORIX_PCP.TABELA_PCP WHERE ID_TABELA_PCP "
                            "= :id_tabela_pcp"),
                        {{QStringLiteral("id_tabela_pcp"), ordem}})
                .toString();
        if (situacao != u"A") {
            r.mensagem = ordemEncerrada(ordem);
            r.habilitaOk = false;
        }
    }
    return r;
}

// Only Q_Produto is reopened here; Q_Etiqueta and the values numeroCaixa and idLoteEntrada still
// reflect the last label look-up.
ResultadoBusca DetalheEtiqueta::BuscaProduto(const QString& codigo) {
    ResultadoBusca r;
    if (cancelou || codigo.trimmed().isEmpty())
        return r;
    bool numero = false;
    const qint64 valor = codigo.trimmed().toLongLong(&numero);
    Q_Produto->close();
    // A code that is not a whole number is bound as -1 rather than its text.
    Q_Produto->setParam(QStringLiteral("codigo_produto"), numero ? QVariant(valor) : QVariant(-1));
    Q_Produto->open();
    if (Q_Produto->isEmpty()) {
        r.situacao = ResultadoBusca::Situacao::Recusada;
        r.mensagem = kProdutoInvalido;
        return r;
    }
    r.situacao = ResultadoBusca::Situacao::Encontrada;
    r.detalhes = detalhes(*Q_Produto, false);
    r.habilitaOk = true;
    return r;
}

namespace {

// The description a lookup shows beside a typed code; none for a code that is not a number.
QString descricaoPorCodigo(const QString& sql, const QString& codigo) {
    // A code that is not a whole number returns empty without querying. When no row matches, the
    // null scalar converts to an empty string.
    bool numero = false;
    const qint64 valor = codigo.trimmed().toLongLong(&numero);
    if (!numero)
        return {};
    return banco().scalar(sql, {{QStringLiteral("codigo"), valor}}).toString();
}

}  // namespace

QString DetalheEtiqueta::DescricaoProduto(const QString& codigo) {
    return descricaoPorCodigo(
        QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo"), codigo);
}

QString DetalheEtiqueta::DescricaoMotivoEstorno(const QString& id) {
    return descricaoPorCodigo(
        QStringLiteral(
            "SELECT DESCRICAO FROM NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO WHERE ID_MOTIVO_ESTORNO = :codigo"),
        id);
}

QString DetalheEtiqueta::DescricaoMotivoSegundaVia(const QString& id) {
    return descricaoPorCodigo(
        QStringLiteral(
            "SELECT DESCRICAO FROM NORIX_PCP.MOTIVO_SEGUNDA_VIA WHERE ID_MOTIVO_SEGUNDA_VIA = :codigo"),
        id);
}

// Only the statement text is returned; the look-up dialog runs it, with the columns titled
// "Código" and "Descrição".
QString DetalheEtiqueta::PesquisaProdutos() {
    return QStringLiteral("SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM NORIX_VEN.PRODUTO");
}

QString DetalheEtiqueta::PesquisaMotivosEstorno() {
    return QStringLiteral(
        "SELECT ID_MOTIVO_ESTORNO \"Código\", DESCRICAO \"Descrição\" FROM "
        "NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO");
}

QString DetalheEtiqueta::PesquisaMotivosSegundaVia() {
    return QStringLiteral(
        "SELECT ID_MOTIVO_SEGUNDA_VIA \"Código\", DESCRICAO \"Descrição\" FROM NORIX_PCP.MOTIVO_SEGUNDA_VIA");
}

std::optional<RecusaOk> DetalheEtiqueta::ConfereOk(const QString& motivoEstorno,
                                                   const QString& motivoSegundaVia) const {
    // A motive exists only if its trimmed id parses as a whole number and a row answers; a
    // non-numeric id is treated as missing without a query.
    auto existe = [](const QString& sql, const QString& id) {
        bool numero = false;
        const qint64 valor = id.trimmed().toLongLong(&numero);
        return numero && !banco().scalar(sql, {{QStringLiteral("id"), valor}}).isNull();
    };
    if (origemChamada == kEstornoProducao) {
        // The cancelled check needs an open, non-empty label row. A cancelled label passes when
        // its weighing came from the automatic process. The refusal does not move the focus to the
        // motive.
        if (Q_Etiqueta->active() && !Q_Etiqueta->isEmpty() &&
            Q_Etiqueta->asInteger(QStringLiteral("CANCELADO")) == 1 &&
            Q_Etiqueta->asInteger(QStringLiteral("PESAGEM_GERADA_PROCESSO_AUTOM")) == 0)
            return RecusaOk{kCancelada, false};
        if (motivoEstorno.trimmed().isEmpty())
            return RecusaOk{kMotivoEstornoObrigatorio, true};
        if (!existe(QStringLiteral(
                        "SELECT 1 FROM NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO WHERE ID_MOTIVO_ESTORNO = :id"),
                    motivoEstorno))
            return RecusaOk{motivoNaoEncontrado(motivoEstorno.trimmed()), true};
    } else if (origemChamada == kNormal) {
        if (motivoSegundaVia.trimmed().isEmpty())
            return RecusaOk{kMotivoObrigatorio, true};
        if (!existe(QStringLiteral(
                        "SELECT 1 FROM NORIX_PCP.MOTIVO_SEGUNDA_VIA WHERE ID_MOTIVO_SEGUNDA_VIA = :id"),
                    motivoSegundaVia))
            return RecusaOk{motivoNaoEncontrado(motivoSegundaVia.trimmed()), true};
    }
    return std::nullopt;
}

// Reads the current row of the last label look-up. When Q_Etiqueta is closed or empty, it returns
// a null QVariant, not an empty string.
QVariant DetalheEtiqueta::numeroCaixa() const {
    return Q_Etiqueta->active() && !Q_Etiqueta->isEmpty()
               ? Q_Etiqueta->fieldByName(QStringLiteral("NUMERO_CAIXA"))
               : QVariant();
}

QVariant DetalheEtiqueta::idLoteEntrada() const {
    return Q_Etiqueta->active() && !Q_Etiqueta->isEmpty()
               ? Q_Etiqueta->fieldByName(QStringLiteral("ID_LOTE_ENTRADA"))
               : QVariant();
}

}  // namespace norix::station
