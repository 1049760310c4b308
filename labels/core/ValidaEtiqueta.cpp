// The checks a label passes before it is registered. The first failing check makes the label
// invalid; its message is shown once the label's transaction has ended, so no operator wait ever
// holds the database.
#include "SaldosRastreio.h"
#include "U_GeraEtiquetaProducao.h"
#include "routines/LabelRoutines.h"

#include <QLocale>

namespace norix::labels {

namespace {

QString dataCurta(const QDateTime& data) {
    return data.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Weights are written with "." between the units and the decimals and "," between thousands,
// the station's number convention.
QString quilos(double valor) {
    // QString::number ignores the system locale, so 1234.5 becomes "1234.500 Kg": always three
    // decimals, a "." and no thousands separator.
    return QString::number(valor, 'f', 3) + QStringLiteral(" Kg");
}

// Prints up to 15 significant digits with no fixed decimals, so an id of 1234 prints "1234" and
// 2.50 prints "2.5".
QString numero(double valor) {
    return QString::number(valor, 'g', 15);
}

// "#####0.00"
QString duasCasas(double valor) {
    // Rounds to two decimals with a ".", so 3.456 prints "3.46".
    return QString::number(valor, 'f', 2);
}

// "#,##0.000"
QString milharTresCasas(double valor) {
    // A fixed English/US locale gives "," for thousands and "." for decimals whatever the
    // station's locale: 1234.5 becomes "1,234.500".
    static const QLocale separadores(QLocale::English, QLocale::UnitedStates);
    return separadores.toString(valor, 'f', 3);
}

}  // namespace

// Marks the label invalid and queues the message with its font size for display after the
// transaction; it returns false so a check can end with `return invalida(...)`. Each call appends
// a message, so more than one can be queued.
bool TGeraEtiquetaTesteira::invalida(const QString& texto, int fonte) {
    validouEtq = false;
    mensagensValidacao_.append({texto, fonte});
    return false;
}

// The traceability check runs first. The line's origin then picks the branch: "T" lines check only
// the factory code, RE and RP operations skip the order checks, and every other operation runs the
// order, item, quantity, language and weight checks. The shared checks follow, each gated on
// validouEtq, so the first refusal stops the chain.
void TGeraEtiquetaTesteira::ValidaEtiqueta() {
    const TEtiqueta& e = etiqueta;
    const QString operacao = e.operacaoProcessoTela;
    if (e.validaPcPrdRastreabilidade)
        verificaRastreabilidade();
    // The empty branch skips all origin-specific checks once traceability has refused the label.
    if (!validouEtq) {
    } else if (e.origemProcessoLinha == QStringLiteral("T")) {
        if (e.imprimeCodigoFabricaCodBar && e.codigoFabricaCodBar.isEmpty())
            invalida(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de "
                                    "Produção! Linha código => ") +
                         numero(e.idLinhaProducao),
                     20);
    } else if (operacao != QStringLiteral("RE") && operacao != QStringLiteral("RP")) {
        std::optional<ItemOrdem> item;
        // Short-circuit order matters: the item is checked only when the order checks pass, and
        // the quantity check runs only for generic orders and only when the item row exists.
        if (verificaOrdem(item) && verificaItem(item) && e.OrdemProducaoGenerica && item)
            verificaQuantidadeOrdem(*item);
        if (validouEtq && e.validaIdiomaProduto && !temIdioma())
            invalida(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
        // Both bounds are inclusive: with a minimum of 10 and a maximum of 20, a net weight of 20
        // passes and 20.001 is refused.
        if (validouEtq && e.validaPesoMinimoMaximo &&
            (e.pesoLiquido > e.pesoMaximo || e.pesoLiquido < e.pesoMinimo))
            invalida(QStringLiteral("Peso inválido!\rDeve estar entre ") + quilos(e.pesoMinimo) +
                         QStringLiteral(" e ") + quilos(e.pesoMaximo),
                     23);
    }
    if (validouEtq && e.validarDataValidade)
        verificaDataProducao();
    // Expiry: a product that expires today can still be labelled today.
    if (validouEtq && e.dataValidade.isValid() && e.dataValidade.date() < agora().date())
        invalida(
            QStringLiteral("Data de Validade(") + dataCurta(e.dataValidade) + QStringLiteral(") inválida!!"),
            20);
    // Origin "D" means boning, and the yield checks below apply only to it.
    const bool desossa = e.origemProcessoLinha == QStringLiteral("D");
    if (validouEtq && e.utilizaRendimento && desossa && operacao != QStringLiteral("RE"))
        verificaRendimento();
    // The yield parameter is checked only when producao is 1, whatever the operation is.
    if (validouEtq && e.utilizaRendimento && desossa && e.producao == 1)
        verificaParametroRendimento();
    // A null, invalid or zero origin trace id skips the reception balance check.
    if (validouEtq && !e.idRastreioOrigem.isNull() && e.idRastreioOrigem.isValid() &&
        e.idRastreioOrigem.toDouble() != 0)
        verificaSaldoRecepcao();
    // A raw-material return runs the order-started check again, even when the boning branch above
    // already ran it.
    if (validouEtq && e.etiquetaRetornoMateriaPrima)
        verificaRendimento();
    if (e.etiquetaRetornoMateriaPrima)
        verificaSaldoRetorno();  // also when already invalid: its message is the one shown
    // An item completed for this label stays active when a later check refused the label.
    if (!validouEtq && !itemConcluido_.isNull() && !e.etiquetaRetornoMateriaPrima)
        reabreItemConcluido();
}

// Checks 3 to 9: order, lot, product, pieces, tare, weight. The same statement reads the order
// item as checks 10 and 11 need it (`item` stays empty when there is no such item).
bool TGeraEtiquetaTesteira::verificaOrdem(std::optional<ItemOrdem>& item) {
    const TEtiqueta& e = etiqueta;
    // Both counts stay 0 when the query fails, so a database error is reported as an order that
    // was not informed.
    int ordem = 0;
    int lote = 0;
    try {
        // Selecting from DUAL with LEFT JOINs always yields one row. The order and lot counts come
        // back even when the item id or the product code matches no item, and then the item
        // columns are null. Column 5 adds the tolerance percentage: 100 to produce with a
        // tolerance of 5 gives 105. Column 8 is the server's clock as text, or NULL on SQLite.
        QSqlQuery q = database_->run(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM NORIX_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :op), "
                "(SELECT COUNT(*) FROM NORIX_PCP.PARAMETRO_LOTE WHERE NUMERO_LOTE = :lote), "
                "i.ID_ITEM_TABELA_PCP, i.SITUACAO, i.QUANTIDADE_PRODUZIDA, "
                "i.QUANTIDADE_PRODUZIR + i.QUANTIDADE_PRODUZIR * COALESCE(i.TOLERANCIA, 0) / 100, "
                "COUNT(l.ID_LOTE_ENTRADA), COALESCE(SUM(l.PESO), 0), %1 FROM DUAL "
                "LEFT JOIN (NORIX_PCP.ITEM_TABELA_PCP i "
                "JOIN NORIX_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
                "AND p.CODIGO_PRODUTO = :codigo) ON i.ID_ITEM_TABELA_PCP = :item "
                "LEFT JOIN NORIX_PCP.LOTE_ENTRADA l ON l.ID_ITEM_TABELA_PCP = i.ID_ITEM_TABELA_PCP "
                "AND l.ID_TABELA_PCP = i.ID_TABELA_PCP AND l.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
                "GROUP BY i.ID_ITEM_TABELA_PCP, i.SITUACAO, i.QUANTIDADE_PRODUZIDA, i.QUANTIDADE_PRODUZIR, "
                "i.TOLERANCIA")
                .arg(database_->isSqlite() ? QStringLiteral("NULL")
                                           : QStringLiteral("CAST(LOCALTIMESTAMP(0) AS VARCHAR(19))")),
            [&e](const QString& nome) {
                // Bind names arrive upper-cased. A null order id binds as NULL, and any other name
                // falls through to the product code, trimmed and read as an integer: " 0123 "
                // binds 123.
                if (nome == u"OP")
                    return e.idTabelaPcp.isNull() ? QVariant() : QVariant(e.idTabelaPcp.toDouble());
                if (nome == u"LOTE")
                    return QVariant(e.numeroLote);
                if (nome == u"ITEM")
                    return QVariant(e.idItemTabelaPcp.toDouble());
                return QVariant(e.codigoProduto.trimmed().toLongLong());
            });
        if (q.next()) {
            ordem = q.value(0).toInt();
            lote = q.value(1).toInt();
            // A null item id means no item matched the id and product code together, so `item`
            // stays empty.
            if (!q.value(2).isNull())
                item = ItemOrdem{q.value(3).toString(), q.value(4).toDouble(), q.value(5).toDouble(),
                                 q.value(6).toDouble(), q.value(7).toDouble()};
            // PostgreSQL's clock comes with the order (the label's one reading of it).
            if (!agora_.isValid() && !q.value(8).isNull())
                agora_ = QDateTime::fromString(q.value(8).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        // Releases the result set before any later statement runs on the same connection.
        q.finish();
    } catch (const db::DatabaseError&) {
    }
    // The checks below run in a fixed order and each returns at the first failure, so only one of
    // their messages is queued.
    if (ordem == 0)
        return invalida(QStringLiteral("Ordem de Produção não informada!\rÉ necessário Informar!"), 24);
    if (lote == 0)
        return invalida(QStringLiteral("Informe o Lote!"), 35);
    if (e.codigoProduto.trimmed().isEmpty())
        return invalida(QStringLiteral("Informe o Produto!"), 35);
    if (e.qtdPC == 0)
        return invalida(QStringLiteral("Informe a Quantidade de Peças!"), 35);
    // A negative tare is refused only when validaTara is set; a zero tare always passes.
    if (e.validaTara && e.tara < 0)
        return invalida(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
    if (e.validaPeso && e.pesoLiquido == 0)
        return invalida(QStringLiteral("Peso inválido!\rPeso 0(zerado)!"), 30);
    // The bounds are inclusive: with a minimum of 5, a label with 5 pieces passes.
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

// Check 10: the order item is neither paused nor concluded, and has no manual production.
bool TGeraEtiquetaTesteira::verificaItem(const std::optional<ItemOrdem>& item) {
    const TEtiqueta& e = etiqueta;
    // Without an item row there is nothing to check, and the label passes.
    if (!item)
        return true;
    if (item->situacao == QStringLiteral("P"))
        return invalida(QStringLiteral("Item em Pausa!"), 35);
    if (item->situacao == QStringLiteral("C"))
        return invalida(QStringLiteral("Item já concluído!"), 35);
    // Any manual production already posted on the item refuses the label, whatever its quantity.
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
    // Only an active item ("A") can be completed; paused or concluded ones were already refused in
    // verificaItem.
    if (item.situacao != QStringLiteral("A"))
        return;
    const bool retorno = e.etiquetaRetornoMateriaPrima;
    // Units ("U") count labels: 9 labels already printed plus this one gives 10. Other units add
    // weight: 480 kg plus a net weight of 25 kg gives 505. A return label adds its own label count
    // or return weight instead.
    const double projetado = e.unidadeMedidaProduto != QStringLiteral("U")
                                 ? item.peso + (retorno ? e.pesoRetornoMateriaPrima : e.pesoLiquido)
                                 : item.etiquetas + (retorno ? e.qtdEtiquetas : 1);
    // Reaching the quantity exactly keeps the item open: with 505 to produce and 505 projected,
    // nothing is completed. With 500 to produce and 505 projected, the item is completed.
    if (item.produzir >= projetado)
        return;
    try {
        // The `situacao = 'A'` guard means an item that another label has already completed
        // changes no row. itemConcluido_ then stays unset, so this label never reopens an item it
        // did not close.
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
        // On a database error the item is left as it was and the label is not refused.
        return;
    }
    // A return label that overshoots the item is refused after the item is completed.
    // ValidaEtiqueta does not reopen items for return labels, so the completion stays.
    if (retorno)
        invalida(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
}

// Checks 16 and 19: the order was started by production control.
bool TGeraEtiquetaTesteira::verificaRendimento() {
    try {
        // Only the first 30 characters of the order's status are compared with "Iniciada". A
        // database error lets the label pass.
        if (suite::situacaoTabelaPcp(*database_, etiqueta.idTabelaPcp).left(30) != QStringLiteral("Iniciada"))
            return invalida(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    } catch (const db::DatabaseError&) {
    }
    return true;
}

// Check 1: the pieces of this label fit in what the raw material that entered the order can
// still give. A query error refuses the label without a message.
void TGeraEtiquetaTesteira::verificaRastreabilidade() {
    const TEtiqueta& e = etiqueta;
    std::optional<double> restante;
    try {
        restante = QuantidadePcRestante(*database_, e.idItemTabelaPcp, e.codigoProduto, e.idOrdemVenda);
    } catch (const db::DatabaseError&) {
        validouEtq = false;
        return;
    }
    // With no remaining quantity, the order has no traceability limit and any quantity passes.
    if (!restante)
        return;
    // Equality passes: with 40 pieces left, 40 is accepted and 45 is refused with both numbers in
    // the message.
    const auto compara = [&](double quantidade) {
        if (*restante >= quantidade)
            return true;
        return invalida(
            QStringLiteral("Rastreabilidade Ativada para esta OP!\r\rQuantidade de Peças informada (") +
                numero(quantidade) + QStringLiteral(") ultrapassou a quantidade restante possível(") +
                numero(*restante) + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!"),
            18);
    };
    // A return label is first checked with its label count; its pieces are checked only when that
    // passes.
    if (e.etiquetaRetornoMateriaPrima && !compara(e.qtdEtiquetas))
        return;
    compara(e.qtdPC);
}

// Check 12: errors count as not found.
bool TGeraEtiquetaTesteira::temIdioma() {
    try {
        // A missing language and a database error both count as not found, so either one refuses
        // the label.
        return PossuiIdioma(*database_, etiqueta.sequencialProduto, etiqueta.idIdioma);
    } catch (const db::DatabaseError&) {
        return false;
    }
}

// Check 14: the production date lies no further ahead than the materials parameters allow.
void TGeraEtiquetaTesteira::verificaDataProducao() {
    const TEtiqueta& e = etiqueta;
    int dias = 0;
    try {
        // When the parameter cannot be read, the production date is not checked.
        dias = DiasFuturosEstoque(*database_, e.sequencialProduto);
    } catch (const db::DatabaseError&) {
        return;
    }
    // The limit is today plus the parameter's days: with 2 days, a production date 3 days ahead is
    // refused. A production date that is not valid always passes.
    const QDate limite = agora().date().addDays(dias);
    if (!e.dataProducao.isValid() || limite >= e.dataProducao.date())
        return;
    invalida(
        QStringLiteral("Data de Produção(") + dataCurta(e.dataProducao) + QStringLiteral(") inválida!!") +
            QStringLiteral("\rA maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias "
                           "Futuro Estoque\") é ") +
            limite.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(".") +
            QStringLiteral("\rAltere o parâmetro ou modifique a data de produção na Ordem de Produção."),
        20);
}

// Check 17: yield control needs the product to reach a raw material through its family.
void TGeraEtiquetaTesteira::verificaParametroRendimento() {
    try {
        // A database error lets the label pass, as if the parameter existed.
        if (PossuiParametroRendimento(*database_, etiqueta.sequencialProduto))
            return;
    } catch (const db::DatabaseError&) {
        return;
    }
    invalida(QStringLiteral("Rendimento ativado!!!\rProduto ") + etiqueta.codigoProduto.trimmed() +
                 QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") +
                 QStringLiteral("\rProcesso abortado!"),
             25);
}

// Check 18: a traced label takes no more than its reception has left.
void TGeraEtiquetaTesteira::verificaSaldoRecepcao() {
    const TEtiqueta& e = etiqueta;
    TRastreioOrigem saldo;
    try {
        saldo = BuscaSaldoRecepcao(*database_, e.idRastreioOrigem.toDouble());
    } catch (const db::DatabaseError&) {
        return;
    }
    // A return label is measured by its return weight, and any other label by its net weight.
    const double peso = e.etiquetaRetornoMateriaPrima ? e.pesoRetornoMateriaPrima : e.pesoLiquido;
    // Only receptions measured in KG (in any letter case) are limited. A remaining balance equal
    // to the weight passes: 100 left passes a 100 kg label.
    if (saldo.unidadeMedida.toUpper() != QStringLiteral("KG") || saldo.saldoProduzir >= peso)
        return;
    invalida(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ") +
                 duasCasas(saldo.pesoRecepcionado) + QStringLiteral(" Kg, Quantidade Produzida ") +
                 duasCasas(saldo.pesoProduzido) + QStringLiteral(" Kg. Ordem de Recebimento ") +
                 numero(saldo.idOrdemRecebimento) + QStringLiteral(" de ") +
                 dataCurta(saldo.dataRecebimento) + QStringLiteral(" ID. Rastreio: ") +
                 numero(saldo.idRastreioOrigem),
             18);
}

// Check 20: a raw-material return needs boning input not yet returned.
void TGeraEtiquetaTesteira::verificaSaldoRetorno() {
    const TEtiqueta& e = etiqueta;
    double saldo = 0;
    try {
        saldo = SaldoRetorno(*database_, e.idTabelaPcp, e.sequencialProduto, e.idLinhaProducao);
    } catch (const db::DatabaseError&) {
        return;
    }
    // A balance of 30 against a return of 35 is refused, and the message shows the missing
    // "5.000Kg".
    if (saldo - e.pesoRetornoMateriaPrima >= 0)
        return;
    invalida(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
                            "necessário que exista ao menos ") +
                 milharTresCasas(e.pesoRetornoMateriaPrima - saldo) +
                 QStringLiteral("Kg lançados na Entrada da Produção !"),
             25);
}

// Reverts the completion only while the item is still concluded ("C").
void TGeraEtiquetaTesteira::reabreItemConcluido() {
    try {
        database_->execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A' "
                                          "WHERE ID_ITEM_TABELA_PCP = :id AND SITUACAO = 'C'"),
                           {{QStringLiteral("id"), itemConcluido_}});
        // The id is cleared only after the update succeeds; a database error leaves it set.
        itemConcluido_ = QVariant();
    } catch (const db::DatabaseError&) {
    }
}

}  // namespace norix::labels
