/*
 * Decides whether a scanned label may be reversed, then reverses it. Confere loads the newest
 * LOTE_ENTRADA row for the box number into Q_Produto and returns the first refusal it finds,
 * together with the form its message takes. PalletFechado and DescricaoMotivo gather what the
 * confirmation needs. Estorna judges the label again inside a write transaction, detaches it from
 * shelves, manufacturing processes, a pre-label when asked, and internal labels, then reverses the
 * entry through suite::estornaLoteEntrada and commits only after every step.
 */
#include "EstornoEtiqueta.h"

#include "routines/ReversalRoutines.h"

namespace norix::station {

namespace {

db::Database& banco() {
    return db::aliases::get(db::kDataBase);
}

RecusaEstorno recusa(RecusaEstorno::Forma forma, const QString& texto) {
    return RecusaEstorno{forma, texto};
}

}  // namespace

QString EstornoEtiqueta::mensagemInexistente(const QString& numero) {
    return QStringLiteral("Número de Etiqueta inexistente! [") + numero + QStringLiteral("]");
}

QString EstornoEtiqueta::mensagemLayoutInativo(const QVariant& idLayout, const QString& numero) {
    return QStringLiteral("Layout (") + idLayout.toString() +
           QStringLiteral(
               ") encontra-se Inativo! Alterar o layout do Produto Origem para prosseguir com a cópia! [") +
           numero + QStringLiteral("]");
}

QString EstornoEtiqueta::mensagemJaEstornada(const QString& numero) {
    return QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já passou pelo Estorno!");
}

QString EstornoEtiqueta::mensagemExpedida(const QString& numero) {
    return QStringLiteral("A Etiqueta ") + numero + QStringLiteral(" já foi Expedida!");
}

QString EstornoEtiqueta::mensagemPallet(qint64 idPallet) {
    return QStringLiteral("Atenção! Essa etiqueta pertence ao Pallet ") + QString::number(idPallet) +
           QStringLiteral(
               " já finalizado, caso confirme a operação uma nova Etiqueta de Pallet será impressa!");
}

QString EstornoEtiqueta::mensagemPreEtiqueta(const QString& motivo) {
    return QStringLiteral("REGISTRO ESTORNADO - < ") + motivo + QStringLiteral(" > ");
}

// Maps the five area origins to the sentence ending that names where the label must be reversed.
// Any other origin, empty included, gives an empty string, which Confere reads as no area.
QString EstornoEtiqueta::terminacaoOrigem(const QString& origem) {
    static const struct {
        const char* origem;
        const char* terminacao;
    } kAreas[] = {
        {"M", " deverá ser estornada pelo Miúdos!"},    {"P", " deverá ser estornada pela Desossa!"},
        {"E", " deverá ser estornada pelo Embutidos!"}, {"I", " deverá ser estornada pelo Industrializados!"},
        {"T", " deverá ser estornada pelo Tendal!"},
    };
    for (const auto& area : kAreas)
        if (origem == QLatin1String(area.origem))
            return QString::fromUtf8(area.terminacao);
    return {};
}

EstornoEtiqueta::EstornoEtiqueta(StationContext& contexto, StationState& estado, OrdensProducao& ordens,
                                 QObject* dono)
    : contexto_(contexto), estado_(estado), ordens_(ordens) {
    // Every label row with the box number, newest first, so Confere reads the latest entry. ATIVO
    // is the layout's flag; POSSUI_PRE_ETIQUETA is 1 only when an automatic-production row points
    // at the entry.
    Q_Produto = new db::Query(db::kDataBase, dono);
    Q_Produto->setObjectName(QStringLiteral("Q_Produto"));
    Q_Produto->setSql(QStringList{
        QStringLiteral(
            "SELECT /*PRG# 4902*/ L.ID_LOTE_ENTRADA, L.ID_LOTE_ANTERIOR, L.ID_TABELA_PCP, "
            "L.ID_ITEM_TABELA_PCP, L.ID_ITEM_PEDIDO_LOTE, L.ID_PALLET, L.SEGUNDA_VIA, L.ESTORNO, "
            "L.REPROCESSAMENTO, COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, "
            "I.ID_LAYOUT_EXP_SECUNDARIO, COALESCE(L.ID_IDIOMA, I.ID_IDIOMA) ID_IDIOMA, "
            "COALESCE(T.ORIGEM, PL.ORIGEM) ORIGEM, P.CODIGO_PRODUTO, P.QTD_MINIMA_PECAS QTDE_MIN_PECAS, "
            "P.QTD_MAXIMA_PECAS QTDE_MAX_PECAS, L.EXPEDIDO, LY.ATIVO, "
            "CASE WHEN EXISTS (SELECT 1 FROM NORIX_PCP.PRODUCAO_AUTOMATICA PA "
            "WHERE PA.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA) THEN 1 END POSSUI_PRE_ETIQUETA, "
            "P.UTILIZA_PRE_PESAGEM"),
        QStringLiteral("  FROM NORIX_PCP.LOTE_ENTRADA L"),
        QStringLiteral("  JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = L.ID_ITEM_TABELA_PCP"),
        QStringLiteral("  LEFT JOIN NORIX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP"),
        QStringLiteral(
            "  LEFT JOIN NORIX_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE"),
        QStringLiteral("  LEFT JOIN NORIX_VEN.LAYOUT_EXP LY ON LY.ID_LAYOUT_EXP = COALESCE(I.ID_LAYOUT_EXP, "
                       "M.ID_LAYOUT_EXP)"),
        QStringLiteral(" WHERE L.NUMERO_CAIXA = :numero_caixa"),
        QStringLiteral(" ORDER BY L.ID_LOTE_ENTRADA DESC"),
    });
}

QString EstornoEtiqueta::formaLeitura() const {
    const db::Query& direitos = contexto_.Q_DireitosUsuarioEstorno;
    // Empty when the user's reversal rights are not open or have no row.
    if (!direitos.active() || direitos.isEmpty())
        return {};
    return direitos.asString(QStringLiteral("FORMA_LEITURA")).trimmed();
}

// Checks run in a fixed order and the first failure is returned; nullopt means the label may be
// reversed.
std::optional<RecusaEstorno> EstornoEtiqueta::Confere(const QString& numero, bool ultima) {
    using F = RecusaEstorno::Forma;
    db::Query& q = *Q_Produto;
    q.close();
    q.setParam(QStringLiteral("numero_caixa"), numero);
    q.open();
    // The ultima form uses a fixed message instead of one naming the number.
    if (q.isEmpty())
        return recusa(F::EstacaoVermelha, ultima ? kInexistenteUltima : mensagemInexistente(numero));
    // Reversing the last label refuses one with a pre-label. The normal form instead refuses an
    // inactive layout and, along the way, records whether the product pre-weighs.
    if (ultima) {
        if (q.asInteger(QStringLiteral("POSSUI_PRE_ETIQUETA")) == 1)
            return recusa(F::Padrao, kPreEtiqueta);
    } else {
        if (q.asInteger(QStringLiteral("ATIVO")) == 0)
            return recusa(F::Aviso,
                          mensagemLayoutInativo(q.fieldByName(QStringLiteral("ID_LAYOUT_EXP")), numero));
        estado_.vUtilizaPrePesagem = q.asInteger(QStringLiteral("UTILIZA_PRE_PESAGEM")) == 1;
    }
    const QString origem = q.asString(QStringLiteral("ORIGEM"));
    // A label from another area is named only when both its origin and the station's are among the
    // five areas; a 'T' label at a 'P' station gets the Tendal ending. Otherwise the refusal is
    // silent.
    if (origem != estado_.Origem) {
        // Told only between the five areas; a label of no area is refused without a word.
        const QString terminacao = terminacaoOrigem(origem);
        if (terminacao.isEmpty() || terminacaoOrigem(estado_.Origem).isEmpty())
            return recusa(F::Silenciosa, {});
        return recusa(F::Estacao, QStringLiteral("A Etiqueta ") + numero + terminacao);
    }
    // Already reversed is checked before shipped, so a label that is both gets the reversal
    // message.
    if (q.asInteger(QStringLiteral("ESTORNO")) != 0)
        return recusa(F::EstacaoVermelha, mensagemJaEstornada(numero));
    if (q.asInteger(QStringLiteral("EXPEDIDO")) != 0)
        return recusa(F::EstacaoVermelha, mensagemExpedida(numero));
    return std::nullopt;
}

std::optional<qint64> EstornoEtiqueta::PalletFechado(const QVariant& idLoteEntrada) {
    const db::Query& item = *ordens_.Q_OrdemProducao;
    // Only an order item that prints pallet labels asks about pallets; without one there is no
    // warning.
    if (!item.active() || item.isEmpty() || item.asInteger(QStringLiteral("IMPRIME_ETIQUETA_PALLET")) != 1)
        return std::nullopt;
    // The callback answers every parameter name with idLoteEntrada, which binds the single
    // :id_lote_entrada.
    QSqlQuery q = banco().run(
        QStringLiteral("select /*PRG# 4902*/ p.situacao , p.id_pallet, "
                       "(select count(*) from norix_pcp.lote_entrada c where c.id_pallet = p.id_pallet) qtde "
                       "from norix_pcp.pallet p join norix_pcp.lote_entrada l on l.id_pallet = p.id_pallet "
                       "where l.id_lote_entrada = :id_lote_entrada"),
        [&](const QString&) { return idLoteEntrada; });
    if (!q.next())
        return std::nullopt;
    const QString situacao = q.value(0).toString();
    const qint64 pallet = q.value(1).toLongLong();
    const int qtde = q.value(2).toInt();
    q.finish();
    // No warning for a pallet in situation 'I', or when the label is its pallet's only one. A
    // pallet of 3 labels in another situation returns its id.
    if (situacao == u"I" || qtde <= 1)
        return std::nullopt;
    return pallet;
}

QString EstornoEtiqueta::DescricaoMotivo(const QVariant& idMotivo) {
    // A Null reason skips the query and gives an empty description.
    if (idMotivo.isNull())
        return {};
    return banco()
        .scalar(QStringLiteral("SELECT DESCRICAO FROM NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO "
                               "WHERE ID_MOTIVO_ESTORNO = :id"),
                {{QStringLiteral("id"), idMotivo}})
        .toString();
}

ResultadoEstorno EstornoEtiqueta::Estorna(const PedidoEstorno& pedido) {
    // Runs on the database under db::kDataBase; the other overload takes the database explicitly.
    return Estorna(banco(), pedido);
}

ResultadoEstorno EstornoEtiqueta::Estorna(db::Database& banco, const PedidoEstorno& pedido) {
    ResultadoEstorno r;
    const QVariant id = pedido.idLoteEntrada;
    // Both refusals below return before anything is written, and commit is called only after every
    // write.
    db::WriteTransaction transacao(banco);
    // The label judged again under its lock (SQLite: the write transaction keeps every other writer
    // out): a terminal that reversed or shipped it meanwhile wins, and nothing is written here.
    static const QString sql = QStringLiteral(
        "SELECT /*PRG# 4902*/ COALESCE(ESTORNO, 0), COALESCE(EXPEDIDO, 0) FROM NORIX_PCP.LOTE_ENTRADA "
        "WHERE ID_LOTE_ENTRADA = :id_lote_entrada");
    static const QString sqlTrava = sql + QStringLiteral(" FOR UPDATE");
    // SQLite gets the statement without FOR UPDATE and relies on the write transaction for
    // exclusion.
    QSqlQuery trava = banco.run(banco.isSqlite() ? sql : sqlTrava, [&](const QString&) { return id; });
    const bool existe = trava.next();
    const bool estornada = existe && trava.value(0).toInt() != 0;
    const bool expedida = existe && trava.value(1).toInt() != 0;
    trava.finish();
    // A label deleted since Confere is refused as nonexistent.
    if (!existe) {
        r.recusa = recusa(RecusaEstorno::Forma::EstacaoVermelha, mensagemInexistente(pedido.numero));
        return r;
    }
    if (estornada || expedida) {
        r.recusa = recusa(RecusaEstorno::Forma::EstacaoVermelha,
                          estornada ? mensagemJaEstornada(pedido.numero) : mensagemExpedida(pedido.numero));
        return r;
    }

    const QVariantMap porId{{QStringLiteral("id_lote_entrada"), id}};
    // The links go before the entry itself is reversed: shelf slots, manufacturing processes, the
    // pre-label when requested, then internal labels.
    banco.execute(QStringLiteral("update /*PRG# 4902*/ norix_pcp.item_prateleira set id_lote_entrada = null "
                                 "where id_lote_entrada = :id_lote_entrada"),
                  porId);
    suite::apagarProcessosFabricacao(banco, id);
    if (pedido.desvinculaPreEtiqueta) {
        // The freed pre-label keeps the reversal reason's description in its error message through
        // mensagemPreEtiqueta.
        const QString descricao =
            banco
                .scalar(QStringLiteral("SELECT DESCRICAO FROM NORIX_PCP.MOTIVO_ESTORNO_PRODUCAO "
                                       "WHERE ID_MOTIVO_ESTORNO = :id"),
                        {{QStringLiteral("id"), pedido.idMotivoEstorno}})
                .toString();
        banco.execute(QStringLiteral("update norix_pcp.producao_automatica set id_lote_entrada = null, "
                                     "mensagem_erro = :mensagem where id_lote_entrada = :id_lote_entrada"),
                      {{QStringLiteral("mensagem"), mensagemPreEtiqueta(descricao)},
                       {QStringLiteral("id_lote_entrada"), id}});
    }
    banco.execute(QStringLiteral("UPDATE NORIX_PCP.ETIQUETA_INTERNA SET ID_LOTE_ENTRADA = NULL "
                                 "WHERE ID_LOTE_ENTRADA = :id_lote_entrada"),
                  porId);
    // The approval result of the reversal goes back to the caller.
    r.aprovacao = suite::estornaLoteEntrada(banco, id, pedido.idMotivoEstorno);
    transacao.commit();
    // Set only after commit, so a step that throws leaves estornada false.
    r.estornada = true;
    return r;
}

}  // namespace norix::station
