// The checks a label passes before it is registered. The first failing check makes the label
// invalid; its message is shown once the label's transaction has ended, so no operator wait ever
// holds the database.
#include "U_GeraEtiquetaProducao.h"
#include "routines/LabelRoutines.h"

namespace norix::labels {

namespace {

QString dataCurta(const QDateTime& data) {
    return data.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString quilos(double valor) {
    return QString::number(valor, 'f', 3).replace(u'.', u',') + QStringLiteral(" Kg");
}

QString numero(double valor) {
    return QString::number(valor, 'g', 15);
}

}  // namespace

bool TGeraEtiquetaTesteira::invalida(const QString& texto, int fonte) {
    validouEtq = false;
    mensagemValidacao_ = {texto, fonte};
    return false;
}

void TGeraEtiquetaTesteira::ValidaEtiqueta() {
    const TEtiqueta& e = etiqueta;
    const QString operacao = e.operacaoProcessoTela;
    if (e.origemProcessoLinha == QStringLiteral("T")) {
        if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
            invalida(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de "
                                    "Produção! Linha código => ") +
                         numero(e.idLinhaProducao),
                     20);
    } else if (operacao != QStringLiteral("RE") && operacao != QStringLiteral("RP")) {
        std::optional<ItemOrdem> item;
        if (verificaOrdem() && verificaItem(item) && e.OrdemProducaoGenerica && item)
            verificaQuantidadeOrdem(*item);
        if (validouEtq && e.validaPesoMinimoMaximo &&
            (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            invalida(QStringLiteral("Peso inválido!\rDeve estar entre ") + quilos(e.pesoMinimo) +
                         QStringLiteral(" e ") + quilos(e.pesoMaximo),
                     23);
    }
    // Expiry: a product that expires today can still be labelled today.
    if (validouEtq && e.dataValidade.isValid() && e.dataValidade.date() < agora().date())
        invalida(
            QStringLiteral("Data de Validade(") + dataCurta(e.dataValidade) + QStringLiteral(") inválida!!"),
            20);
    if (validouEtq && e.utilizaRendimento && e.origemProcessoLinha == QStringLiteral("D") &&
        operacao != QStringLiteral("RE"))
        verificaRendimento();
    if (validouEtq && e.etiquetaRetornoMateriaPrima)
        verificaRendimento();
}

// Checks 3 to 9: order, lot, product, pieces, tare, weight.
bool TGeraEtiquetaTesteira::verificaOrdem() {
    const TEtiqueta& e = etiqueta;
    int ordem = 0;
    int lote = 0;
    try {
        QSqlQuery q = database_->run(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM NORIX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :op), "
                "(SELECT COUNT(*) FROM NORIX_PCP.PARAMETRO_LOTE WHERE NUMERO_LOTE = :lote) FROM DUAL"),
            [&e](const QString& nome) {
                return nome == u"OP"
                           ? (e.idTabelaPcp.isNull() ? QVariant() : QVariant(e.idTabelaPcp.toDouble()))
                           : QVariant(e.numeroLote);
            });
        if (q.next()) {
            ordem = q.value(0).toInt();
            lote = q.value(1).toInt();
        }
    } catch (const db::DatabaseError&) {
    }
    if (ordem == 0)
        return invalida(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
    if (lote == 0)
        return invalida(QStringLiteral("Informe o Lote!"), 35);
    if (e.codigoProduto.trimmed().isEmpty())
        return invalida(QStringLiteral("Informe o Produto!"), 35);
    if (e.qtdPC == 0)
        return invalida(QStringLiteral("Informe a Quantidade de Peças!"), 35);
    if (e.validaTara && e.tara < 0)
        return invalida(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    if (e.validaPeso && e.pesoLiquido == 0)
        return invalida(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
    if (e.validaQtdMinima && e.qtdPC < e.qtdPcMinima)
        return invalida(
            QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: ") +
                QString::number(e.qtdPcMinima) + QStringLiteral(" )"),
            20);
    if (e.validaQtdMaxima && e.qtdPC > e.qtdPcMaxima)
        return invalida(
            QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ") +
                QString::number(e.qtdPcMaxima) + QStringLiteral(" )"),
            20);
    return true;
}

// Check 10: the order item is neither paused nor concluded, and has no manual production. The
// same statement reads what check 11 needs.
bool TGeraEtiquetaTesteira::verificaItem(std::optional<ItemOrdem>& item) {
    const TEtiqueta& e = etiqueta;
    try {
        QSqlQuery q = database_->run(
            QStringLiteral(
                "SELECT i.SITUACAO, i.QUANTIDADE_PRODUZIDA, "
                "i.QUANTIDADE_PRODUZIR + i.QUANTIDADE_PRODUZIR * COALESCE(i.TOLERANCIA, 0) / 100, "
                "COUNT(l.ID_LOTE_ENTRADA), COALESCE(SUM(l.PESO), 0) FROM NORIX_PCP.ITEM_TABELA_PCP i "
                "JOIN NORIX_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
                "LEFT JOIN NORIX_PCP.LOTE_ENTRADA l ON l.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP "
                "AND l.ID_TABELA_PCP = i.ID_TABELA_PCP AND l.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
                "WHERE i.ID_ITEM_TABELA_PCP = :item AND p.CODIGO_PRODUTO = :codigo "
                "GROUP BY i.SITUACAO, i.QUANTIDADE_PRODUZIDA, i.QUANTIDADE_PRODUZIR, i.TOLERANCIA"),
            [&e](const QString& nome) {
                return nome == u"ITEM" ? QVariant(e.idItemTabelaPcp.toDouble())
                                       : QVariant(e.codigoProduto.trimmed().toLongLong());
            });
        if (!q.next())
            return true;
        item = ItemOrdem{q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(),
                         q.value(3).toDouble(), q.value(4).toDouble()};
    } catch (const db::DatabaseError& erro) {
        return invalida(erro.driverText(), 12);
    }
    if (item->situacao == QStringLiteral("P"))
        return invalida(QStringLiteral("Item em Pausa!"), 35);
    if (item->situacao == QStringLiteral("C"))
        return invalida(QStringLiteral("Item já concluído!"), 35);
    if (item->produzida > 0)
        return invalida(
            QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este "
                           "produto ") +
                e.codigoProduto + QStringLiteral(" e OP ") + e.idTabelaPcp.toString() + QStringLiteral(" !"),
            18);
    return true;
}

// Check 11: the label that reaches the order item's quantity completes the item (in the label's
// transaction: a label cancelled later makes it active again).
void TGeraEtiquetaTesteira::verificaQuantidadeOrdem(const ItemOrdem& item) {
    const TEtiqueta& e = etiqueta;
    if (item.situacao != QStringLiteral("A"))
        return;
    const bool retorno = e.etiquetaRetornoMateriaPrima;
    const double projetado = e.unidadeMedidaProduto != QStringLiteral("U")
                                 ? item.peso + (retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido)
                                 : item.etiquetas + (retorno ? e.qtdEtiquetas : 1);
    if (item.produzir >= projetado)
        return;
    try {
        const QSqlQuery conclui = database_->run(
            QStringLiteral(
                " update /*PRG #8214*/ norix_pcp.item_tabela_pcp     set situacao = 'C'   where "
                "id_item_tabela_pcp = :id_item_tabela_pcp     and sequencial_produto = :sequencial_produto "
                "    and situacao = 'A'"),
            [&e](const QString& nome) {
                return nome == u"ID_ITEM_TABELA_PCP" ? QVariant(e.idItemTabelaPcp.toDouble())
                                                     : QVariant(e.sequencialProduto);
            });
        if (conclui.numRowsAffected() > 0)
            itemConcluido_ = e.idItemTabelaPcp.toDouble();
    } catch (const db::DatabaseError&) {
        return;
    }
    if (retorno)
        invalida(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
}

// Checks 16 and 19: the order was started by production control.
bool TGeraEtiquetaTesteira::verificaRendimento() {
    try {
        if (suite::situacaoTabelaPcp(*database_, etiqueta.idTabelaPcp).left(30) != QStringLiteral("Iniciada"))
            return invalida(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    } catch (const db::DatabaseError&) {
    }
    return true;
}

}  // namespace norix::labels
