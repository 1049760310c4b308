/*
 * Holds the slaughter lots a box is made from. Three queries created in the constructor read the
 * order's lots, the product's last box in the order and a registered box's lots. An in-memory grid
 * of LinhaLoteAbate rows, with a current index and a browse/edit/insert state, takes what the
 * operator types. Every move off a row (posta, assenta, acima, abaixo, vaiPara) first settles the
 * row being edited through ValidaLoteOP. ValidaLoteOP checks the row against
 * Q_LoteAbateOrdemProducao for the order last given to CarregaLotesAbateOrdem or
 * CarregaUltimoLoteInformado, so one of those must run before rows are validated.
 */
#include "LotesAbate.h"

#include "database/Database.h"

namespace norix::station {

namespace {

// Each statement is fixed here, once; callers only close the query, bind parameters and open it
// again.
db::Query* consulta(QObject* dono, const char* nome, const QStringList& sql) {
    auto* q = new db::Query(db::kDataBase, dono);
    q->setObjectName(QLatin1String(nome));
    q->setSql(sql);
    return q;
}

// Runs a one-off lookup and returns the lote_abate_testeira column of its first row, or an invalid
// QVariant when no row comes back; with no parameter name nothing is bound.
QVariant lote(const QString& sql, const QString& parametro = {}, const QVariant& valor = {}) {
    db::Query q(db::kDataBase);
    q.setSql(sql);
    if (!parametro.isEmpty())
        q.setParam(parametro, valor);
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName(QStringLiteral("lote_abate_testeira"));
}

// A cell counts as empty when it is null or holds only spaces: " " and QVariant() are both empty,
// "0" is not.
bool vazio(const QVariant& v) {
    return v.isNull() || v.toString().trimmed().isEmpty();
}

}  // namespace

LotesAbate::LotesAbate(QObject* dono) {
    // The lots of the order, of one sequence or (`todas` = 1) whatever their sequence.
    Q_LoteAbateOrdemProducao = consulta(
        dono, "Q_LoteAbateOrdemProducao",
        {QStringLiteral("select distinct l.numero_lote, l.id_lote_abate"),
         QStringLiteral("  from norix_pcp.ordem_producao o"),
         QStringLiteral(
             "  join norix_pcp.ordem_producao_lote ol on ol.id_ordem_producao = o.id_ordem_producao"),
         QStringLiteral("  join norix_pec.lote_abate l on l.id_lote_abate = ol.id_lote_abate"),
         QStringLiteral(" where o.id_tabela_pcp = :id_tabela_pcp"),
         QStringLiteral("   and (:todas = 1 or l.sequencia = :sequencia)"),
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
    Q_ResumoLote =
        consulta(dono, "Q_ResumoLote",
                 {QStringLiteral("select l.numero_lote, ll.quantidade_peca"),
                  QStringLiteral("  from norix_pcp.lote_entrada_lote_abate ll"),
                  QStringLiteral("  join norix_pec.lote_abate l on l.id_lote_abate = ll.id_lote_abate"),
                  QStringLiteral(" where ll.id_lote_entrada = :id_lote_entrada"),
                  QStringLiteral(" order by ll.id_lote_entrada_lote_abate desc")});
}

void LotesAbate::ResumoLote(const QVariant& idLoteEntrada) {
    Q_ResumoLote->close();
    // The id is bound as an integer, so a value that does not convert binds 0.
    Q_ResumoLote->setParam(QStringLiteral("id_lote_entrada"), idLoteEntrada.toLongLong());
    Q_ResumoLote->open();
}

// Example: a product with LOTE_ABATE_ETIQUETA = 1 and porDestino false requires lots without a
// database call; with porDestino true the answer is whatever the sales order's destination says.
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
    // A null here covers both an order without a destination row and a destination whose column is
    // null; either way the domestic destination of type 'D' decides.
    if (usa.isNull())
        usa =
            lote(QStringLiteral(" select d.lote_abate_testeira "
                                "   from norix_pec.destino_abate d  "
                                "  where d.mercado_interno = 1  "
                                "    and d.tipo_destino = 'D' "));
    // A null or non-numeric value reads as 0, so only an explicit 1 turns the check on.
    return usa.toInt() == 1;
}

void LotesAbate::CarregaLotesAbateOrdem(double idOrdem) {
    // Stored even when it is 0, because ValidaLoteOP filters by this order later.
    idOrdem_ = idOrdem;
    // With order 0 the query is not reopened and keeps whatever it last held; the grid is cleared
    // in both cases.
    if (idOrdem != 0) {
        Q_LoteAbateOrdemProducao->close();
        Q_LoteAbateOrdemProducao->setParam(QStringLiteral("id_tabela_pcp"), qint64(idOrdem));
        Q_LoteAbateOrdemProducao->setParam(QStringLiteral("todas"), 1);
        Q_LoteAbateOrdemProducao->setParam(QStringLiteral("sequencia"), 0);
        Q_LoteAbateOrdemProducao->open();
        Q_LoteAbateOrdemProducao->first();
    }
    linhas_.clear();
    atual_ = -1;
    estado_ = Estado::Navegacao;
}

void LotesAbate::CarregaUltimoLoteInformado(const QString& codigoProduto, double idOrdem) {
    idOrdem_ = idOrdem;
    // Only the current row is checked: a row being inserted is given up, while a posted row
    // without a sequence is removed.
    if (const LinhaLoteAbate* linha = atual(); linha && vazio(linha->sequencia)) {
        if (estado_ == Estado::Insercao)
            cancela();
        else
            removeAtual();
    }
    // A grid that still has rows keeps them; the last box's lots only fill an empty grid.
    if (!linhas_.isEmpty())
        return;
    try {
        Q_UltimoLoteInformado->close();
        Q_UltimoLoteInformado->setParam(QStringLiteral("codigo_produto"), codigoProduto.toLongLong());
        Q_UltimoLoteInformado->setParam(QStringLiteral("id_tabela_pcp"), qint64(idOrdem));
        Q_UltimoLoteInformado->open();
        QList<LinhaLoteAbate> ultimos;
        for (Q_UltimoLoteInformado->first(); !Q_UltimoLoteInformado->eof(); Q_UltimoLoteInformado->next()) {
            const db::Query& q = *Q_UltimoLoteInformado;
            ultimos.append(LinhaLoteAbate{q.fieldByName(QStringLiteral("numero_lote")),
                                          q.fieldByName(QStringLiteral("id_lote_abate")),
                                          q.fieldByName(QStringLiteral("QUANTIDADE_PECA")),
                                          q.fieldByName(QStringLiteral("sequencia"))});
        }
        // Each row goes through the same insert-and-post path as typed rows, so ValidaLoteOP
        // replaces its lot id and number with those of the order's lot; a refused row is
        // cancelled, which removes it because it is being inserted.
        for (const LinhaLoteAbate& linha : ultimos) {
            insere();
            *linhaAtual_() = linha;
            if (posta())
                cancela();  // no longer a lot of the order: not offered
        }
    } catch (const db::DatabaseError&) {
        if (emEdicao())
            cancela();  // the grid keeps what it had
    }
}

void LotesAbate::edita() {
    if (estado_ != Estado::Navegacao)
        return;
    // On an empty grid, or with no current row, typing starts a new inserted row instead of
    // editing, so the setters below always have a row to write.
    if (!linhaAtual_()) {
        linhas_.append(LinhaLoteAbate{});
        atual_ = int(linhas_.size()) - 1;
        estado_ = Estado::Insercao;
        return;
    }
    // The copy lets cancela restore the row.
    original_ = *linhaAtual_();
    estado_ = Estado::Edicao;
}

void LotesAbate::defineSequencia(const QVariant& sequencia) {
    // When the grid is already editing or inserting, edita does nothing and the value goes into
    // that current row.
    edita();
    linhaAtual_()->sequencia = sequencia;
}

void LotesAbate::definePecas(const QVariant& pecas) {
    edita();
    linhaAtual_()->quantidade_peca = pecas;
}

std::optional<RecusaLoteAbate> LotesAbate::insere() {
    // A refused post returns the refusal and adds no row, leaving the refused row current and
    // still in edit.
    if (emEdicao())
        if (auto recusa = posta())
            return recusa;
    linhas_.append(LinhaLoteAbate{});
    atual_ = int(linhas_.size()) - 1;
    estado_ = Estado::Insercao;
    return std::nullopt;
}

// Outcomes: a refusal keeps the row in edit; a row with neither sequence nor pieces is cancelled;
// otherwise the grid goes back to browsing with the row kept.
std::optional<RecusaLoteAbate> LotesAbate::posta() {
    LinhaLoteAbate* linha = linhaAtual_();
    if (!emEdicao() || !linha)
        return std::nullopt;
    // A row is a slaughter lot of the order with its pieces, or it is not posted: neither a row
    // without pieces nor pieces without their lot reach the box.
    if (!vazio(linha->sequencia) || !vazio(linha->quantidade_peca))
        if (auto recusa = ValidaLoteOP(*linha))
            return recusa;
    if (vazio(linha->sequencia) && vazio(linha->quantidade_peca)) {
        cancela();  // nothing typed: nothing to post
        return std::nullopt;
    }
    estado_ = Estado::Navegacao;
    return std::nullopt;
}

void LotesAbate::cancela() {
    // An inserted row is removed; an edited row gets the copy taken in edita.
    if (estado_ == Estado::Insercao)
        removeAtual();
    else if (estado_ == Estado::Edicao && linhaAtual_())
        *linhaAtual_() = original_;
    estado_ = Estado::Navegacao;
}

void LotesAbate::removeAtual() {
    if (!linhaAtual_())
        return;
    linhas_.removeAt(atual_);
    // Removing the last row moves the current index up one; emptying the grid leaves -1, the value
    // atual() reads as no row.
    atual_ = std::min(atual_, int(linhas_.size()) - 1);
    estado_ = Estado::Navegacao;
}

void LotesAbate::exclui() {
    if (estado_ == Estado::Insercao) {
        cancela();
        return;
    }
    // An edited row is removed without restoring it first, since it goes away anyway.
    estado_ = Estado::Navegacao;
    removeAtual();
}

std::optional<RecusaLoteAbate> LotesAbate::assenta() {
    const LinhaLoteAbate* linha = atual();
    if (!emEdicao() || !linha)
        return std::nullopt;
    // Missing pieces give up the edit even when a sequence was typed, so moving off such a row
    // never refuses it.
    if (vazio(linha->quantidade_peca)) {
        cancela();
        return std::nullopt;
    }
    return posta();
}

std::optional<RecusaLoteAbate> LotesAbate::acima() {
    if (auto recusa = assenta())
        return recusa;
    if (atual_ > 0)
        --atual_;
    return std::nullopt;
}

LotesAbate::Abaixo LotesAbate::abaixo() {
    if (auto recusa = assenta())
        return {recusa, false};
    // When assenta cancelled an inserted last row, atual_ already points at the new last row, so
    // this is the path that appends a fresh row.
    if (atual_ + 1 < linhas_.size()) {
        ++atual_;
        return {};
    }
    // assenta has already taken the grid out of edit or returned its refusal above, so this insere
    // posts nothing and always appends.
    insere();
    return {std::nullopt, true};
}

std::optional<RecusaLoteAbate> LotesAbate::vaiPara(int linha) {
    // Picking the current row neither settles nor moves it.
    if (linha == atual_)
        return std::nullopt;
    if (auto recusa = assenta())
        return recusa;
    // An index out of range is ignored after the row has been settled.
    if (linha >= 0 && linha < linhas_.size())
        atual_ = linha;
    return std::nullopt;
}

void LotesAbate::primeira() {
    if (emEdicao())
        cancela();
    atual_ = linhas_.isEmpty() ? -1 : 0;
}

void LotesAbate::removeSemPecas() {
    if (emEdicao())
        cancela();
    // toInt() reads null, text and 0 alike as 0, so every such row goes; the first remaining row
    // becomes current.
    linhas_.removeIf([](const LinhaLoteAbate& linha) { return linha.quantidade_peca.toInt() <= 0; });
    atual_ = linhas_.isEmpty() ? -1 : 0;
}

// Cells that do not convert add 0, so the sum only counts numeric pieces.
int LotesAbate::somaPecas() const {
    int soma = 0;
    for (const LinhaLoteAbate& linha : linhas_)
        soma += linha.quantidade_peca.toInt();
    return soma;
}

std::optional<RecusaLoteAbate> LotesAbate::ValidaLoteOP(LinhaLoteAbate& linha) {
    const QString pecas = linha.quantidade_peca.toString().trimmed();
    // The lot check runs only when pieces are typed and are not "0"; without them the row fails on
    // the pieces below instead.
    if (!pecas.isEmpty() && pecas != u"0") {
        // Only the typed sequence: a row without one names no lot.
        const QString sequencia = linha.sequencia.toString().trimmed();
        bool numero = false;
        const qint64 valor = sequencia.toLongLong(&numero);
        db::Query& q = *Q_LoteAbateOrdemProducao;
        q.close();
        q.setParam(QStringLiteral("id_tabela_pcp"), qint64(idOrdem_));
        q.setParam(QStringLiteral("todas"), 0);
        // A sequence that is not a number binds -1 and is refused by the test below even if that
        // returns rows; e.g. "abc" gives "Lote de Abate abc não informado na Matéria-Prima da
        // OP!".
        q.setParam(QStringLiteral("sequencia"), numero ? valor : qint64(-1));
        q.open();
        if (q.isEmpty() || !numero)
            return RecusaLoteAbate{QStringLiteral("Lote de Abate ") + sequencia +
                                       QStringLiteral(" não informado na Matéria-Prima da OP!"),
                                   RecusaLoteAbate::Campo::NumeroLote};
    }
    // Example: pieces "0" skip the lot check and are refused here; "-2" passes the lot check when
    // the sequence is valid and is refused here.
    if (pecas.isEmpty() || pecas.toDouble() <= 0)
        return RecusaLoteAbate{QStringLiteral("É necessário Informar a Quantidade de Peças!"),
                               RecusaLoteAbate::Campo::Pecas};
    // The row takes the lot of the query's current row after open, the first lot of that sequence
    // in the order, newest number first.
    linha.id_lote_abate = Q_LoteAbateOrdemProducao->fieldByName(QStringLiteral("id_lote_abate"));
    linha.numero_lote = Q_LoteAbateOrdemProducao->fieldByName(QStringLiteral("numero_lote"));
    return std::nullopt;
}

}  // namespace norix::station
