/*
 * Checks a scanned pre-label in two steps against its database row. `LeEtiqueta` cuts the barcode
 * into fields, optionally replaces them through the alphanumeric key, reads the row, applies the
 * sample check and keeps the row in `linha`. The dialog then enters the product, and
 * `ConfereEtiqueta` checks the row's order and whether a box already used the pre-label. The
 * quantity and confirm checks work only on the text fields. The four queries are built once with
 * `dono` as their parent and reopened with new parameters on each call.
 */
#include "LeituraPreEtiqueta.h"

namespace norix::station {

namespace {

// Characters `de` to `ate` (counted from 1) of a text, as many as it has.
QString trecho(const QString& texto, int de, int ate) {
    // `mid` returns what the text has and empty past its end: trecho("ABC", 2, 5) is "BC",
    // trecho("ABC", 5, 9) is "".
    return texto.mid(de - 1, ate - de + 1);
}

}  // namespace

CodigoPreEtiqueta DecodificaPreEtiqueta(const QString& texto) {
    CodigoPreEtiqueta c;
    // For "000001234" + "0000005678" + "999" + "12" (24 characters), the fields are produto
    // "000001234", numeroCaixa "0000005678", qtdePecas "12" and chaveAlfa "0001234". Characters
    // 20–22 are not used.
    c.produto = trecho(texto, 1, 9);
    c.numeroCaixa = trecho(texto, 10, 19);
    c.qtdePecas = trecho(texto, 23, 24);
    c.chaveAlfa = trecho(texto, 3, 9).trimmed();
    return c;
}

qint64 NumeroPreEtiqueta(const QString& texto) {
    bool ok = false;
    // " 0042 " gives 42, while "12A" and "" give 0.
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

QString LeituraPreEtiqueta::mensagemOutraOrdem(qint64 idTabelaPcp) {
    return QStringLiteral("Operação não permitida! Pré Etiqueta pertente a OP ") +
           QString::number(idTabelaPcp);
}

LeituraPreEtiqueta::LeituraPreEtiqueta(StationContext& contexto, StationState& estado,
                                       ParametrosEstacao* parametros, QObject* dono)
    : contexto_(contexto), estado_(estado), parametros_(parametros) {
    // The queries belong to `dono`; this object never deletes them.
    Q_PreEtiquetaAlfa = new db::Query(db::kDataBase, dono);
    Q_PreEtiquetaAlfa->setObjectName(QStringLiteral("Q_PreEtiquetaAlfa"));
    Q_PreEtiquetaAlfa->setSql(QStringList{
        QStringLiteral(" select p.codigo_produto, e.id_pre_etiqueta "),
        QStringLiteral("   from norix_pcp.Pre_Etiqueta e "),
        QStringLiteral("   join norix_ven.produto p on p.sequencial_produto = e.sequencial_produto "),
        QStringLiteral("  where 1 = 1 "), QStringLiteral("    and e.id_alfa = :id_alfa ")});
    Q_PreEtiqueta = new db::Query(db::kDataBase, dono);
    Q_PreEtiqueta->setObjectName(QStringLiteral("Q_PreEtiqueta"));
    Q_PreEtiqueta->setSql(QStringList{
        QStringLiteral("select e.id_pre_etiqueta, e.id_linha_producao, e.pecas, e.amostra, "
                       "e.data_coleta_amostra, e.id_tabela_pcp, p.codigo_produto, p.utiliza_pre_pesagem"),
        QStringLiteral("  from norix_pcp.pre_etiqueta e"),
        QStringLiteral("  join norix_ven.produto p on p.sequencial_produto = e.sequencial_produto"),
        QStringLiteral(" where e.id_pre_etiqueta = :id_pre_etiqueta"),
        QStringLiteral("   and p.codigo_produto = :codigo_produto")});
    Q_PreEtiquetaUtilizada = new db::Query(db::kDataBase, dono);
    Q_PreEtiquetaUtilizada->setObjectName(QStringLiteral("Q_PreEtiquetaUtilizada"));
    Q_PreEtiquetaUtilizada->setSql(
        QStringList{QStringLiteral(" select ID_LOTE_ENTRADA from norix_pcp.producao_automatica  "),
                    QStringLiteral("  where id_pre_etiqueta = :id_pre_etiqueta "),
                    QStringLiteral("    and ID_LOTE_ENTRADA is not null ")});
    Q_OrdemPreEtiqueta = new db::Query(db::kDataBase, dono);
    Q_OrdemPreEtiqueta->setObjectName(QStringLiteral("Q_OrdemPreEtiqueta"));
    Q_OrdemPreEtiqueta->setSql(
        QStringList{QStringLiteral("SELECT ID_TABELA_PCP FROM NORIX_PCP.PRE_ETIQUETA "),
                    QStringLiteral(" WHERE ID_PRE_ETIQUETA = :id_pre_etiqueta")});
}

void LeituraPreEtiqueta::Limpa() {
    FProduto.clear();
    FNumeroCaixa.clear();
    FQtdePecas.clear();
    vID_PreEtiqueta = 0;
    linha.reset();
}

bool LeituraPreEtiqueta::quantidadeHabilitada() const {
    return contexto_.linhaInt(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")) != 0;
}
bool LeituraPreEtiqueta::leQuantidadeEmEtiqueta() const {
    return contexto_.linhaInt(QStringLiteral("UTILIZA_PRE_ETQ_QUANTIDADE")) == 1;
}
bool LeituraPreEtiqueta::releituraAutomatica() const {
    return contexto_.linhaInt(QStringLiteral("PRE_ETIQUETA_SAIDA_PRODUCAO")) == 1;
}
bool LeituraPreEtiqueta::fixaOrdem() const {
    return contexto_.linhaInt(QStringLiteral("PRE_ETIQUETA_ID_TABELA_PCP")) == 1;
}

std::optional<QString> LeituraPreEtiqueta::LeEtiqueta(const QString& texto) {
    if (texto.isEmpty())
        return std::nullopt;
    const CodigoPreEtiqueta codigo = DecodificaPreEtiqueta(texto);
    FProduto = codigo.produto;
    FNumeroCaixa = codigo.numeroCaixa;
    FQtdePecas = codigo.qtdePecas;
    // The previous reading's row and id go before any lookup, so a reading that fails leaves
    // `ConfereEtiqueta` answering `kNaoGerada`.
    linha.reset();
    vID_PreEtiqueta = 0;

    // When the key finds no row, the fields cut from the barcode stay as they were.
    if (contexto_.linhaInt(QStringLiteral("PRE_ETIQUETA_IDALFANUMERICO")) == 1) {
        db::Query& alfa = *Q_PreEtiquetaAlfa;
        alfa.close();
        alfa.setParam(QStringLiteral("id_alfa"), codigo.chaveAlfa);
        alfa.open();
        if (!alfa.isEmpty()) {
            FProduto = alfa.asString(QStringLiteral("CODIGO_PRODUTO"));
            FNumeroCaixa = alfa.asString(QStringLiteral("ID_PRE_ETIQUETA"));
        }
    }
    if (FProduto.isEmpty() || FNumeroCaixa.isEmpty())
        return std::nullopt;

    db::Query& q = *Q_PreEtiqueta;
    q.close();
    // Both fields are sent as numbers; one that is no whole number goes as 0.
    q.setParam(QStringLiteral("id_pre_etiqueta"), NumeroPreEtiqueta(FNumeroCaixa));
    q.setParam(QStringLiteral("codigo_produto"), NumeroPreEtiqueta(FProduto));
    q.open();
    if (q.isEmpty())
        return kNaoGerada;
    // The sample refusal comes before `linha` is filled, so a refused pre-label leaves no row to
    // confirm. It needs parameters given, the flag at 1, sample 'S' and no collection date.
    if (parametros_ && parametros_->inteiro(QStringLiteral("UTILIZA_COLETA_AMOSTRA_LOTE")) == 1 &&
        q.asString(QStringLiteral("AMOSTRA")) == u"S" &&
        q.fieldByName(QStringLiteral("DATA_COLETA_AMOSTRA")).isNull())
        return kAmostra;

    LinhaPreEtiqueta l;
    l.id_pre_etiqueta = q.asInteger(QStringLiteral("ID_PRE_ETIQUETA"));
    l.codigo_produto = q.asString(QStringLiteral("CODIGO_PRODUTO"));
    l.pecas = int(q.asInteger(QStringLiteral("PECAS")));
    l.id_tabela_pcp = q.asInteger(QStringLiteral("ID_TABELA_PCP"));
    l.utiliza_pre_pesagem = q.asInteger(QStringLiteral("UTILIZA_PRE_PESAGEM")) == 1;
    linha = l;
    // The pre-weighing flag reaches the station before `ConfereEtiqueta` has run.
    estado_.vUtilizaPrePesagem = l.utiliza_pre_pesagem;
    return QString();
}

QString LeituraPreEtiqueta::ConfereEtiqueta() {
    if (!linha)
        return kNaoGerada;
    // An order of 0 or below counts as none. A row fixed to order 57 is refused while the order in
    // force is 0; a row with 0 passes any order.
    const qint64 ordemAtual = estado_.vIdTabelaPcP() > 0 ? qint64(estado_.vIdTabelaPcP()) : 0;
    if (linha->id_tabela_pcp != 0 && linha->id_tabela_pcp != ordemAtual)
        return mensagemOutraOrdem(linha->id_tabela_pcp);
    // The id is taken before the usage check, so it stays set even when the pre-label is refused
    // as used.
    vID_PreEtiqueta = linha->id_pre_etiqueta;
    db::Query& q = *Q_PreEtiquetaUtilizada;
    q.close();
    q.setParam(QStringLiteral("id_pre_etiqueta"), vID_PreEtiqueta);
    q.open();
    // Any automatic-production row that has an entry lot and points to this pre-label counts as a
    // use.
    if (!q.isEmpty())
        return kUtilizada;
    return QString();
}

bool LeituraPreEtiqueta::PodeConfirmar() const {
    // Stricter than `RecusaConfirmar`, which only tests for empty text: a quantity of "00" passes
    // that check but not this one.
    return !FNumeroCaixa.isEmpty() && NumeroPreEtiqueta(FProduto) > 0 && NumeroPreEtiqueta(FQtdePecas) > 0;
}

QString LeituraPreEtiqueta::RecusaConfirmar() const {
    if (FNumeroCaixa.isEmpty())
        return kSemLeitura;
    if (FQtdePecas.isEmpty())
        return kSemQuantidade;
    return QString();
}

QString LeituraPreEtiqueta::SaiQuantidade(const QString& texto) {
    const QString t = texto.trimmed();
    // The text is compared, not its value: only an empty field or exactly "0" is refused.
    if (t.isEmpty() || t == u"0")
        return kQuantidadeZero;
    FQtdePecas = t;
    return QString();
}

std::optional<qint64> LeituraPreEtiqueta::OrdemDaPreEtiqueta(qint64 idPreEtiqueta) {
    db::Query& q = *Q_OrdemPreEtiqueta;
    q.close();
    q.setParam(QStringLiteral("id_pre_etiqueta"), idPreEtiqueta);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.asInteger(QStringLiteral("ID_TABELA_PCP"));
}

}  // namespace norix::station
