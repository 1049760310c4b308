// Registration of a label inside the label's transaction: the production row and what hangs from
// it, the slaughter-lot links and the shelf position. Links another station may take at the same
// time (internal labels, pre-labels, shelf positions) are written only while still free, and a
// lost race fails the label with its reason.
#include "PalletsItem.h"
#include "U_GeraEtiquetaProducao.h"
#include "routines/LabelRoutines.h"

namespace norix::labels {

namespace {

// A zero becomes SQL NULL; for example, an idProcesso of 0 stores NULL rather than 0.
QVariant nuloSeZero(double valor) {
    return valor == 0 ? QVariant() : QVariant(valor);
}

// Null, invalid or numerically zero values become NULL; any other value is stored as a double. A
// text that does not read as a number converts to 0 and so also stores NULL.
QVariant idOuNulo(const QVariant& valor) {
    return valor.isNull() || !valor.isValid() || valor.toDouble() == 0 ? QVariant()
                                                                       : QVariant(valor.toDouble());
}

// Keeps only the calendar day, at midnight; an invalid date stores NULL.
QVariant dia(const QDateTime& data) {
    return data.isValid() ? QVariant(QDateTime(data.date(), QTime(0, 0))) : QVariant();
}

QVariant diaVariant(const QVariant& data) {
    return data.isNull() || !data.isValid() ? QVariant() : dia(data.toDateTime());
}

}  // namespace

// Inserts the box's LOTE_ENTRADA row and, in the same transaction, cancels a reprocessed box,
// links read internal labels and the pre-label. Every UserError and DatabaseError leaves as a
// FalhaRegistro coded "05-" with the flag set to true.
void TGeraEtiquetaTesteira::GravaLoteEntrada() {
    db::Database& db = *database_;
    const TEtiqueta& e = etiqueta;
    try {
        // Must run before the insert: ColocaNoPallet sets etiqueta.idPallet, which the insert
        // reads through `e`.
        if (e.montaPallet)
            ColocaNoPallet();
        // The key comes from the sequence before the insert, so the same id serves as the row's
        // key and as the target of every link written below.
        const qint64 id = db.nextSequenceValue(QStringLiteral("norix_pcp.sq_lote_entrada"));
        db.execute(
            QStringLiteral(
                "INSERT INTO NORIX_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_PRODUCAO, "
                "SEQUENCIAL_PRODUTO, PESO, TIPO_MOVIMENTO, ESPECIE_MOVIMENTO, ID_PARAMETRO_LOTE, "
                "DATA_VALIDADE, "
                "QUANTIDADE, TIPO_EMBALAGEM, TARA_TOTAL, REIMPRESSAO, PRODUCAO, REPROCESSAMENTO, "
                "TARA_EMBALAGEM, "
                "TARA_CAIXA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_IDIOMA, DATA_IMPRESSA, DATA_ABATE, "
                "DATA_CONGELAMENTO, ID_LOTE_ANTERIOR, SEXO, CODIGO_SIF, ID_LOCAL_PRODUCAO, "
                "ID_LINHA_PRODUCAO, "
                "ID_ORDEM_VENDA, SEQUENCIAL_PEDIDO, ID_PALLET, NOME_TERMINAL, PESO_PADRAO_REAL, ID_PROCESSO, "
                "AGRUPARPROCESSO, UTILIZA_PROCESSO_PRODUCAO, QTDE_VARA, TARA_TOTAL_VARA, PESO_RECIPIENTE, "
                "ID_RECIPIENTE_INDUSTRIAL, ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM, DATA_ETIQUETA, "
                "ORIGEM_PESO) VALUES "
                "(:id, "
                ":numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento, "
                ":especie_movimento, "
                ":id_parametro_lote, :data_validade, :quantidade, :tipo_embalagem, :tara_total, "
                ":reimpressao, "
                ":producao, :reprocessamento, :tara_embalagem, :tara_caixa, :id_tabela_pcp, "
                ":id_item_tabela_pcp, "
                ":id_idioma, :data_impressa, :data_abate, :data_congelamento, :id_lote_anterior, :sexo, "
                ":codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda, :sequencial_pedido, "
                ":id_pallet, :nome_terminal, :peso_padrao_real, :id_processo, :agruparprocesso, "
                ":utiliza_processo_producao, :qtde_vara, :tara_total_vara, :peso_recipiente, "
                ":id_recipiente_industrial, :id_recepcao_origem, :id_rastreio_origem, :agora, :origem_peso)"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("numero_caixa"), e.numeroCaixa},
             {QStringLiteral("data_producao"), dia(e.dataProducao)},
             {QStringLiteral("sequencial_produto"), e.sequencialProduto},
             {QStringLiteral("peso"), e.pesoLiquido},
             {QStringLiteral("tipo_movimento"), e.tipoMovimento},
             {QStringLiteral("especie_movimento"), e.especieMovimento},
             {QStringLiteral("id_parametro_lote"), e.idParametroLote},
             {QStringLiteral("data_validade"), dia(e.dataValidade)},
             {QStringLiteral("quantidade"), e.qtdPC},
             {QStringLiteral("tipo_embalagem"), e.tipoEmbalagem},
             {QStringLiteral("tara_total"), e.tara},
             {QStringLiteral("reimpressao"), e.reimpressao},
             {QStringLiteral("producao"), e.producao},
             {QStringLiteral("reprocessamento"), e.reprocessamento},
             {QStringLiteral("tara_embalagem"), e.taraEmbalagem},
             {QStringLiteral("tara_caixa"), e.taraCaixa},
             {QStringLiteral("id_tabela_pcp"), e.idTabelaPcp},
             {QStringLiteral("id_item_tabela_pcp"), e.idItemTabelaPcp},
             {QStringLiteral("id_idioma"), e.idIdioma},
             {QStringLiteral("data_impressa"), dia(e.dataImpressa)},
             {QStringLiteral("data_abate"), diaVariant(e.dataAbate)},
             {QStringLiteral("data_congelamento"), diaVariant(e.dataCongelamento)},
             {QStringLiteral("id_lote_anterior"), e.idLoteAnteriorRep},
             {QStringLiteral("sexo"), e.sexo.isNull() ? QVariant() : QVariant(e.sexo.toString())},
             {QStringLiteral("codigo_sif"), e.codigoSif},
             {QStringLiteral("id_local_producao"), e.idLocalProducao},
             {QStringLiteral("id_linha_producao"), e.idLinhaProducao},
             {QStringLiteral("id_ordem_venda"), e.idOrdemVenda},
             {QStringLiteral("sequencial_pedido"), e.sequencialPedido},
             {QStringLiteral("id_pallet"), e.idPallet},
             {QStringLiteral("nome_terminal"), e.nomeTerminal},
             {QStringLiteral("peso_padrao_real"), nuloSeZero(e.pesoPadraoReal)},
             {QStringLiteral("id_processo"), nuloSeZero(e.idProcesso)},
             {QStringLiteral("agruparprocesso"), e.agruparProcesso},
             {QStringLiteral("utiliza_processo_producao"), e.utilizaProcessoProducao ? 1 : 0},
             {QStringLiteral("qtde_vara"), e.qtdeVara},
             {QStringLiteral("tara_total_vara"), e.taraTotalVara},
             {QStringLiteral("peso_recipiente"), e.pesoRecipiente},
             {QStringLiteral("id_recipiente_industrial"), nuloSeZero(e.idRecipienteIndustrial)},
             {QStringLiteral("id_recepcao_origem"), idOuNulo(e.idRecepcaoOrigem)},
             {QStringLiteral("id_rastreio_origem"), idOuNulo(e.idRastreioOrigem)},
             {QStringLiteral("agora"), agora()},
             {QStringLiteral("origem_peso"), e.origemPeso}});
        // Kept for GravaLoteAbate and EnderecaPrateleira, which link their rows to this id.
        etiqueta.idLoteEntradaGerado = id;

        // For a reprocessed box, the earlier box named by idLoteAnteriorRep is marked as
        // reprocessed and cancelled, and an "S" movement is written from its own data. When no
        // such box exists, nothing is done.
        if (e.reprocessamento == 1) {
            // The binder ignores the parameter name and returns the same id, since the query has
            // only :id.
            QSqlQuery anterior = db.run(
                QStringLiteral("SELECT l.ID_LOTE_ENTRADA, l.SEQUENCIAL_PRODUTO, "
                               "COALESCE(l.CODIGO_ALMOXARIFADO, m.CODIGO_ALMOXARIFADO), l.NUMERO_CAIXA, "
                               "l.DATA_PRODUCAO, l.PESO, l.TIPO_MOVIMENTO, l.ESPECIE_MOVIMENTO "
                               "FROM NORIX_PCP.LOTE_ENTRADA l "
                               "JOIN NORIX_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = l.SEQUENCIAL_PRODUTO "
                               "LEFT JOIN NORIX_MAT.MATERIAL m ON m.CODIGO_MATERIAL = p.CODIGO_MATERIAL "
                               "WHERE l.ID_LOTE_ENTRADA = :id"),
                [&e](const QString&) { return e.idLoteAnteriorRep; });
            if (anterior.next()) {
                db.execute(
                    QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 1, CANCELADO = 1 "
                                   "WHERE ID_LOTE_ENTRADA = :id"),
                    {{QStringLiteral("id"), anterior.value(0)}});
                suite::MovimentoContaCorrente m;
                m.idLoteEntrada = anterior.value(0);
                m.sequencialProduto = anterior.value(1);
                // The box's own store code is used, or the product material's when the box has
                // none.
                m.codigoAlmoxarifado = anterior.value(2);
                m.numeroCaixa = anterior.value(3).toString();
                m.dataProducao = anterior.value(4);
                m.peso = anterior.value(5);
                m.idLoteOrigem = anterior.value(0);
                m.tipoMovimento = anterior.value(6);
                m.especieMovimento = anterior.value(7).toString();
                m.entradaSaida = QStringLiteral("S");
                contaCorrente_ = suite::incluirContaCorrenteLote(db, m);
            }
        }

        // Each internal label read is claimed only while no box holds it. Zero affected rows means
        // another box, possibly on another station, got it first, and the label fails with that
        // reason.
        for (const qint64 interna : e.etiquetasInternasLidas) {
            const QSqlQuery q = db.run(
                QStringLiteral("UPDATE NORIX_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = :novo "
                               "WHERE ID_ETIQUETA_INTERNA = :id AND ID_LOTE_ENTRADA IS NULL"),
                [&](const QString& nome) { return nome == u"NOVO" ? QVariant(id) : QVariant(interna); });
            if (q.numRowsAffected() != 1)
                throw db::UserError(
                    QStringLiteral("Etiqueta interna %1 já está em outra caixa!").arg(interna));
        }

        if (e.geraProducaoAutomatica) {
            const qint64 chave = db.nextSequenceValue(QStringLiteral("norix_pcp.sq_producao_automatica"));
            // The PLC text joins reading, zero-padded piece count and weight in grams. A reading
            // "ABC" with 3 pieces and 12.5 kg gives "ABC%03%12500g".
            const QString plc =
                e.PreEtiquetasLeitura + u'%' +
                QStringLiteral("%1").arg(qint64(e.PreEtiquetaQtdePecas), 2, 10, QLatin1Char('0')) + u'%' +
                QString::number(e.pesoLiquido * 1000, 'g', 15) + u'g';
            const QVariantMap valores{{QStringLiteral("chave"), chave},
                                      {QStringLiteral("linha"), e.idLinhaProducao},
                                      {QStringLiteral("pre"), e.PreEtiquetaID},
                                      {QStringLiteral("lote"), id},
                                      {QStringLiteral("data_producao"), dia(e.dataProducao)},
                                      {QStringLiteral("agora"), agora()},
                                      {QStringLiteral("usuario"), db.currentUser()},
                                      {QStringLiteral("plc"), plc},
                                      {QStringLiteral("op"), e.idTabelaPcp}};
            // The binder is given upper-case parameter names, as the other binders in this file
            // expect, so the keys are upper-cased to match.
            QVariantMap upper;
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                upper.insert(it.key().toUpper(), it.value());
            // A pre-label is on one box at a time: a box of another terminal that linked it after
            // this one read it (not yet committed when the insert looked) meets the unique index of
            // the linked rows, and this box is refused as if the insert had found it.
            const QString jaUtilizada =
                QStringLiteral("Pré-etiqueta %1 já está em outra caixa!").arg(qint64(e.PreEtiquetaID));
            QSqlQuery q;
            // The NOT EXISTS guard only sees committed links; the unique index catches a
            // concurrent one, which is turned into the same refusal below.
            try {
                q = db.run(
                    QStringLiteral(
                        "INSERT INTO norix_pcp.producao_automatica (ID_PRODUCAO_AUTOMATICA, "
                        "ID_LINHA_PRODUCAO, "
                        "ID_PRE_ETIQUETA, ID_LOTE_ENTRADA, DATA_PRODUCAO, DATA_CRIACAO, USUARIO_CRIACAO, "
                        "STRING_PLC, "
                        "MENSAGEM_ERRO, ID_TABELA_PCP, ORIGEM_AUTOMATICA) "
                        "SELECT :chave, :linha, :pre, :lote, :data_producao, :agora, :usuario, :plc, "
                        "'Gerado Lote Entrada (Saída de Produção)', :op, 0 FROM DUAL "
                        "WHERE NOT EXISTS (SELECT 1 FROM norix_pcp.producao_automatica x "
                        "WHERE x.ID_PRE_ETIQUETA = :pre AND x.ID_LOTE_ENTRADA IS NOT NULL)"),
                    [&upper](const QString& nome) { return upper.value(nome); });
            } catch (const db::DatabaseError& erro) {
                // "23505" is PostgreSQL's unique-violation SQLSTATE and "2067" SQLite's extended
                // unique-constraint code. Any other database error is rethrown to the outer
                // handler.
                if (erro.code() == u"23505" || erro.code() == u"2067")  // unique violation
                    throw db::UserError(jaUtilizada);
                throw;
            }
            // The guard found the pre-label already linked to a box, so no row was inserted.
            if (q.numRowsAffected() != 1)
                throw db::UserError(jaUtilizada);
        }
    } catch (const db::UserError& erro) {
        // Both error kinds end in the same message prefix; a user error brings its own text and a
        // database error the driver's text.
        throw FalhaRegistro{QStringLiteral("05-"),
                            QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + erro.text(), true};
    } catch (const db::DatabaseError& erro) {
        throw FalhaRegistro{QStringLiteral("05-"),
                            QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + erro.driverText(),
                            true};
    }
}

// The item's pallets stay locked until the box's transaction ends, so the box goes onto the pallet
// that is open when it is registered, whatever the boxes queued before it or the other terminals
// sharing the pallet did meanwhile. A pallet found full is closed first (its label is printed
// after the commit), none open gets a new one, and the pallet the box fills is closed with it.
void TGeraEtiquetaTesteira::ColocaNoPallet() {
    TEtiqueta& e = etiqueta;
    // Builds the item's pallet access for this terminal.
    PalletsItem pallets(*database_, e.idItemTabelaPcp, e.nomeTerminal);
    // trava() failing is reported as the production order item not being found.
    if (!pallets.trava())
        throw db::UserError(
            QStringLiteral("Item da Ordem de Produção %1 não encontrado!").arg(e.idItemTabelaPcp.toString()));
    std::optional<PalletAberto> aberto = pallets.aberto();
    // A pallet already full is closed before the box is placed, and it is listed as concluded only
    // when fecha reports that it closed.
    if (aberto && pallets.cheio(aberto->produzida)) {
        if (pallets.fecha(aberto->id))
            palletsConcluidos_.append(aberto->id);
        aberto.reset();
    }
    // The new pallet starts with a produced quantity of 0.
    if (!aberto)
        aberto = PalletAberto{
            pallets.abre({e.sequencialProduto, e.codigoAlmoxarifadoPallet, e.desmontarPallet}, agora()), 0};
    e.idPallet = aberto->id;
    // Counts this box's weight as pallet quantity. If that makes the pallet full, it is closed in
    // this same transaction.
    if (pallets.cheio(aberto->produzida + pallets.quantidade(e.pesoLiquido)) && pallets.fecha(aberto->id))
        palletsConcluidos_.append(aberto->id);
}

// Writes one link per slaughter lot of the box. A lot already linked to this box has its piece
// count increased instead, so repeated lots in listaLoteAbate add up. A sequence value is consumed
// even when the update path is taken. Database errors become FalhaRegistro "06-".
void TGeraEtiquetaTesteira::GravaLoteAbate() {
    db::Database& db = *database_;
    try {
        for (const TLoteAbate& lote : etiqueta.listaLoteAbate) {
            const qint64 id = db.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"));
            const QVariantMap valores{{QStringLiteral("QUANTIDADE_PECA"), lote.quantidadePeca},
                                      {QStringLiteral("ID_LOTE_ENTRADA_LOTE_ABATE"), id},
                                      {QStringLiteral("ID_LOTE_ENTRADA"), etiqueta.idLoteEntradaGerado},
                                      {QStringLiteral("ID_LOTE_ABATE"), lote.idLoteAbate}};
            const auto valor = [&valores](const QString& nome) { return valores.value(nome); };
            const QSqlQuery soma = db.run(
                QStringLiteral("UPDATE norix_pcp.lote_entrada_lote_abate "
                               "SET quantidade_peca = quantidade_peca + :quantidade_peca "
                               "WHERE id_lote_entrada = :id_lote_entrada AND id_lote_abate = :id_lote_abate"),
                valor);
            // No existing link row for this box and lot, so one is inserted with the same bound
            // values.
            if (soma.numRowsAffected() == 0)
                db.run(QStringLiteral("INSERT INTO norix_pcp.lote_entrada_lote_abate (quantidade_peca, "
                                      "id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate) VALUES "
                                      "(:quantidade_peca, :id_lote_entrada_lote_abate, :id_lote_entrada, "
                                      ":id_lote_abate)"),
                       valor);
        }
    } catch (const db::DatabaseError& erro) {
        throw FalhaRegistro{QStringLiteral("06-"),
                            QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + erro.driverText(),
                            true};
    }
}

// Only type "P" (shelves of the box's product) and type "A" (shelves with no product) get a
// position; any other type leaves the box without one.
void TGeraEtiquetaTesteira::EnderecaPrateleira() {
    const QString tipo = etiqueta.tipoPrateleira;
    if (tipo != QStringLiteral("P") && tipo != QStringLiteral("A"))
        return;
    db::Database& db = *database_;
    const QString dasPrateleiras = tipo == QStringLiteral("P")
                                       ? QStringLiteral("p.SEQUENCIAL_PRODUTO = :produto")
                                       : QStringLiteral("p.SEQUENCIAL_PRODUTO IS NULL");
    const QVariantMap produto{{QStringLiteral("produto"), etiqueta.sequencialProduto}};
    const QString itens = QStringLiteral(
                              "FROM NORIX_PCP.ITEM_PRATELEIRA ip "
                              "JOIN NORIX_PCP.PRATELEIRA p ON p.ID_PRATELEIRA = ip.ID_PRATELEIRA WHERE ") +
                          dasPrateleiras;
    try {
        // Filled once: some shelf's last position holds a box.
        const bool preenchidas =
            db.scalar(QStringLiteral("SELECT COUNT(*) ") + itens +
                          QStringLiteral(" AND ip.ID_LOTE_ENTRADA IS NOT NULL AND ip.ID_ITEM_PRATELEIRA = "
                                         "(SELECT MAX(x.ID_ITEM_PRATELEIRA) FROM NORIX_PCP.ITEM_PRATELEIRA x "
                                         "WHERE x.ID_PRATELEIRA = ip.ID_PRATELEIRA)"),
                      produto)
                .toInt() > 0;
        const QString ordem = tipo == QStringLiteral("P")
                                  ? QStringLiteral(" ORDER BY p.CORREDOR, p.NUMERO_PRATELEIRA")
                                  : QStringLiteral(" ORDER BY ip.ID_ITEM_PRATELEIRA");
        // After a first fill, each shelf's lowest free ORDEM is a candidate. Before that, the next
        // ORDEM after the highest occupied one across all shelves of the kind is used: with orders
        // up to 4 taken, only ORDEM 5 is eligible. The "p." to "q." rewrite points the product
        // filter at the subquery's alias.
        const QString livre =
            preenchidas
                ? QStringLiteral(
                      " AND ip.ORDEM = (SELECT MIN(x.ORDEM) FROM NORIX_PCP.ITEM_PRATELEIRA x "
                      "WHERE x.ID_PRATELEIRA = ip.ID_PRATELEIRA AND x.ID_LOTE_ENTRADA IS NULL)")
                : QStringLiteral(
                      " AND ip.ORDEM = (SELECT COALESCE(MAX(y.ORDEM), 0) + 1 "
                      "FROM NORIX_PCP.ITEM_PRATELEIRA y JOIN NORIX_PCP.PRATELEIRA q "
                      "ON q.ID_PRATELEIRA = y.ID_PRATELEIRA WHERE y.ID_LOTE_ENTRADA IS NOT NULL "
                      "AND ") +
                      QString(dasPrateleiras).replace(QStringLiteral("p."), QStringLiteral("q.")) + u')';
        // Picks one free candidate: for "P" by aisle then shelf number, for "A" by position id.
        const QVariant posicao = db.scalar(QStringLiteral("SELECT ip.ID_ITEM_PRATELEIRA ") + itens +
                                               QStringLiteral(" AND ip.ID_LOTE_ENTRADA IS NULL") + livre +
                                               ordem + QStringLiteral(" LIMIT 1"),
                                           produto);
        if (posicao.isNull())
            return;  // no free position: the box goes without one
        // The position is claimed only if it is still empty, since another station may have taken
        // it since the select.
        const QSqlQuery q = db.run(
            QStringLiteral("UPDATE NORIX_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = :lote "
                           "WHERE ID_ITEM_PRATELEIRA = :posicao AND ID_LOTE_ENTRADA IS NULL"),
            [&](const QString& nome) { return nome == u"POSICAO" ? posicao : etiqueta.idLoteEntradaGerado; });
        // A position taken meanwhile fails the label with code "01-" and the flag false.
        if (q.numRowsAffected() != 1)
            throw FalhaRegistro{
                QStringLiteral("01-"),
                QStringLiteral("Posição de prateleira %1 ocupada por outra caixa!").arg(posicao.toLongLong()),
                false};
    } catch (const db::DatabaseError& erro) {
        // Database errors while placing the box also fail with "01-" and the flag false, carrying
        // the driver's text.
        throw FalhaRegistro{QStringLiteral("01-"), erro.driverText(), false};
    }
}

}  // namespace norix::labels
