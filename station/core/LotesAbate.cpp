#include "LotesAbate.h"

#include "database/Database.h"

namespace norix::station {

namespace {

db::Query* consulta(QObject* dono, const char* nome, const QStringList& sql) {
    auto* q = new db::Query(db::kDataBase, dono);
    q->setObjectName(QLatin1String(nome));
    q->setSql(sql);
    return q;
}

QVariant lote(const QString& sql, const QString& parametro = {}, const QVariant& valor = {}) {
    db::Query q(db::kDataBase);
    q.setSql(sql);
    if (!parametro.isEmpty())
        q.setParam(parametro, valor);
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("lote_abate_testeira"));
}

bool vazio(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

}  // namespace

LotesAbate::LotesAbate(QObject* dono) {
    // Every lot of the order, whatever its sequence.
    Q_LoteAbateOrdemProducao = consulta(
        dono, "Q_LoteAbateOrdemProducao",
        {QStringLiteral("select distinct l.numero_lote, l.id_lote_abate"),
         QStringLiteral("  from norix_pcp.ordem_producao o"),
         QStringLiteral(
             "  join norix_pcp.ordem_producao_lote ol on ol.id_ordem_producao = o.id_ordem_producao"),
         QStringLiteral("  join norix_pec.lote_abate l on l.id_lote_abate = ol.id_lote_abate"),
         QStringLiteral(" where o.id_tabela_pcp = :id_tabela_pcp"),
         QStringLiteral(" order by l.numero_lote desc")});
    Q_UltimoLoteInformado = consulta(
        dono, "Q_UltimoLoteInformado",
        {QStringLiteral("select l.numero_lote, l.id_lote_abate, l.sequencia, ll.quantidade_peca"),
         QStringLiteral("  from norix_pcp.lote_entrada_lote_abate ll"),
         QStringLiteral("  join norix_pec.lote_abate l on l.id_lote_abate = ll.id_lote_abate"),
         QStringLiteral(" where ll.id_lote_entrada = (select max(e.id_lote_entrada)"),
         QStringLiteral("                               from norix_pcp.lote_entrada e"),
         QStringLiteral("                               join norix_ven.produto p"),
         QStringLiteral("                                 on p.sequencial_produto = e.sequencial_produto"),
         QStringLiteral("                              where p.codigo_produto = :codigo_produto"),
         QStringLiteral("                                and e.id_tabela_pcp = :id_tabela_pcp)"),
         QStringLiteral(" order by ll.id_lote_entrada_lote_abate")});
}

bool LotesAbate::ProdutoExigeLoteAbate(const std::optional<ProdutoLoteAbate>& produto, bool porDestino) {
    if (!produto || produto->LOTE_ABATE_ETIQUETA != 1)
        return false;
    return !porDestino || DestinoUsaLoteAbateTesteira(produto->id_ordem_venda);
}

bool LotesAbate::DestinoUsaLoteAbateTesteira(const QVariant& idOrdemVenda) {
    QVariant usa = lote(QStringLiteral(" select d.lote_abate_testeira "
                                       "   from norix_ven.ordem_venda o  "
                                       "       join norix_pec.destino_abate d  "
                                       "         on o.id_destino_abate = d.id_destino_abate  "
                                       "    where o.id_ordem_venda = :id_ordem_venda  "),
                        QStringLiteral("id_ordem_venda"), idOrdemVenda);
    if (usa.isNull())
        usa =
            lote(QStringLiteral(" select d.lote_abate_testeira "
                                "   from norix_pec.destino_abate d  "
                                "  where d.mercado_interno = 1  "
                                "    and d.tipo_destino = 'D' "));
    return usa.toInt() == 1;
}

void LotesAbate::CarregaLotesAbateOrdem(double idOrdem) {
    if (idOrdem != 0) {
        Q_LoteAbateOrdemProducao->close();
        Q_LoteAbateOrdemProducao->setParam(QStringLiteral("id_tabela_pcp"), qint64(idOrdem));
        Q_LoteAbateOrdemProducao->open();
        Q_LoteAbateOrdemProducao->first();
    }
    linhas_.clear();
    atual_ = -1;
    emEdicao_ = false;
}

void LotesAbate::CarregaUltimoLoteInformado(const QString& codigoProduto, double idOrdem) {
    if (LinhaLoteAbate* linha = atual(); linha && vazio(linha->sequencia)) {
        linhas_.removeAt(atual_);
        atual_ = std::min(atual_, int(linhas_.size()) - 1);
        emEdicao_ = false;
    }
    if (!linhas_.isEmpty())
        return;
    try {
        Q_UltimoLoteInformado->close();
        Q_UltimoLoteInformado->setParam(QStringLiteral("codigo_produto"), codigoProduto.toLongLong());
        Q_UltimoLoteInformado->setParam(QStringLiteral("id_tabela_pcp"), qint64(idOrdem));
        Q_UltimoLoteInformado->open();
    } catch (const db::DatabaseError&) {
        return;  // the grid keeps what it had
    }
    for (Q_UltimoLoteInformado->first(); !Q_UltimoLoteInformado->eof(); Q_UltimoLoteInformado->next()) {
        const db::Query& q = *Q_UltimoLoteInformado;
        linhas_.append(LinhaLoteAbate{
            q.fieldByName(QStringLiteral("numero_lote")), q.fieldByName(QStringLiteral("id_lote_abate")),
            q.fieldByName(QStringLiteral("QUANTIDADE_PECA")), q.fieldByName(QStringLiteral("sequencia"))});
    }
    atual_ = linhas_.isEmpty() ? -1 : int(linhas_.size()) - 1;
}

void LotesAbate::insere() {
    confirmaOuCancela();
    linhas_.append(LinhaLoteAbate{});
    atual_ = int(linhas_.size()) - 1;
    emEdicao_ = true;
}

void LotesAbate::confirmaOuCancela() {
    if (!emEdicao_)
        return;
    emEdicao_ = false;
    if (LinhaLoteAbate* linha = atual(); linha && vazio(linha->quantidade_peca)) {
        linhas_.removeAt(atual_);
        atual_ = std::min(atual_, int(linhas_.size()) - 1);
    }
}

void LotesAbate::acima() {
    confirmaOuCancela();
    if (atual_ > 0)
        --atual_;
}

bool LotesAbate::abaixo() {
    confirmaOuCancela();
    if (atual_ + 1 < linhas_.size()) {
        ++atual_;
        return false;
    }
    insere();
    return true;
}

void LotesAbate::primeira() {
    confirmaOuCancela();
    atual_ = linhas_.isEmpty() ? -1 : 0;
}

void LotesAbate::removeSemPecas() {
    confirmaOuCancela();
    linhas_.removeIf([](const LinhaLoteAbate& linha) { return linha.quantidade_peca.toInt() == 0; });
    atual_ = linhas_.isEmpty() ? -1 : 0;
}

int LotesAbate::somaPecas() const {
    int soma = 0;
    for (const LinhaLoteAbate& linha : linhas_)
        soma += linha.quantidade_peca.toInt();
    return soma;
}

}  // namespace norix::station
