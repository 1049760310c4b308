/*
 * Works on the pallets of one order item for one terminal inside the caller's write transaction.
 * trava locks the item row and loads its pallet settings into item_, which every later call reads,
 * so it must run first. aberto, abre, fecha and reabre then read or change NORIX_PCP.PALLET rows
 * keyed by the item and by the owner that dono derives from those settings. Each state change is a
 * conditional UPDATE whose affected-row count tells whether the pallet was still in the expected
 * state.
 */
#include "PalletsItem.h"

#include "routines/PalletRoutines.h"

#include <cmath>

namespace norix::labels {

namespace {

// Produced quantities are kept to 3 decimals (kilograms).
double milesimos(double valor) {
    // Rounds to thousandths: 12.34567 becomes 12.346.
    return std::round(valor * 1000.0) / 1000.0;
}

}  // namespace

QString MensagemEtiquetaPalletNaoImpressa(qint64 idPallet) {
    return QStringLiteral(
               "A etiqueta do Pallet %1 não foi impressa! O pallet continua encerrado: imprima a etiqueta "
               "novamente em \"Etq. Pallet\".")
        .arg(idPallet);
}

PalletsItem::PalletsItem(db::Database& database, QVariant idItemTabelaPcp, QString nomeTerminal)
    : database_(database), idItem_(std::move(idItemTabelaPcp)), terminal_(std::move(nomeTerminal)) {}

bool PalletsItem::trava() {
    // SQLite: the write transaction (BEGIN IMMEDIATE) already keeps every other writer out.
    static const QString sql = QStringLiteral(
        "SELECT QUANTIDADE_PRODUZIDA_PALLET, UNIDADE_PRODUZIDA_PALLET, PALLET_DISTINTO, "
        "ENDERECAR_AUTOMATICAMENTE, ID_ENDERECO_ALMOXARIFADO FROM NORIX_PCP.ITEM_TABELA_PCP "
        "WHERE ID_ITEM_TABELA_PCP = :item");
    // Other databases take a row lock with FOR UPDATE, held until the transaction ends.
    static const QString sqlTrava = sql + QStringLiteral(" FOR UPDATE");
    QSqlQuery q =
        database_.run(database_.isSqlite() ? sql : sqlTrava, [this](const QString&) { return idItem_; });
    // No row means no such item, and item_ keeps its previous values.
    if (!q.next())
        return false;
    item_.programada = q.value(0).toDouble();
    item_.porCaixa = q.value(1).toString() == u"C";
    item_.distinto = q.value(2).toInt() == 1;
    item_.endereca = q.value(3).toInt() == 1;
    item_.idEndereco = q.value(4);
    q.finish();
    return true;
}

QString PalletsItem::dono() const {
    // When the item's pallets are shared the owner is "*", so every terminal of the item finds the
    // same open pallet.
    return item_.distinto ? terminal_ : QStringLiteral("*");
}

std::optional<PalletAberto> PalletsItem::aberto() {
    QSqlQuery q = database_.run(
        QStringLiteral("SELECT P.ID_PALLET, "
                       "(SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET "
                       "AND L.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP), "
                       "(SELECT COALESCE(SUM(L.PESO), 0) FROM NORIX_PCP.LOTE_ENTRADA L "
                       "WHERE L.ID_PALLET = P.ID_PALLET AND L.ID_ITEM_TABELA_PCP = P.ID_ITEM_TABELA_PCP) "
                       "FROM NORIX_PCP.PALLET P WHERE P.ID_ITEM_TABELA_PCP = :item AND P.SITUACAO = 'I' "
                       "AND P.ORIGEM = 'P' AND P.DONO_ABERTO = :dono ORDER BY P.ID_PALLET DESC LIMIT 1"),
        [this](const QString& nome) { return nome == u"ITEM" ? idItem_ : QVariant(dono()); });
    // Only the newest open ('I') production ('P') pallet of this owner counts; its quantity is the
    // box count when counted in boxes, else the weight sum kept to three decimals.
    if (!q.next())
        return std::nullopt;
    PalletAberto aberto{q.value(0).toLongLong(),
                        item_.porCaixa ? q.value(1).toDouble() : milesimos(q.value(2).toDouble())};
    q.finish();
    return aberto;
}

qint64 PalletsItem::abre(const AberturaPallet& abertura, const QDateTime& agora) {
    // The id is taken from the sequence before the insert so it can be returned.
    const qint64 id = database_.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_PALLET"));
    database_.execute(
        QStringLiteral(
            "INSERT INTO NORIX_PCP.PALLET (ID_PALLET, SEQUENCIAL_PRODUTO, DATA_ABERTURA, USUARIO_ABERTURA, "
            "SITUACAO, CODIGO_ALMOXARIFADO, CODIGO_CLIENTE, ID_CAMARA, ID_ORDEM_VENDA, ID_DESTINO_ABATE, "
            "DESMONTAR_AUTOMATICO, TIPO, TARA_PALLET, TARA_RACK, TARA_STRECH, TARA_CANTONEIRA, "
            "ID_ITEM_TABELA_PCP, ORIGEM, NOME_TERMINAL, DONO_ABERTO) VALUES (:id, :produto, :agora, "
            ":usuario, 'I', :almoxarifado, NULL, NULL, NULL, NULL, :desmontar, 'N', 0, 0, 0, 0, :item, "
            "'P', :terminal, :dono)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("produto"), abertura.sequencialProduto},
         {QStringLiteral("agora"), agora},
         {QStringLiteral("usuario"), database_.currentUser().trimmed()},
         {QStringLiteral("almoxarifado"), abertura.codigoAlmoxarifado},
         {QStringLiteral("desmontar"), abertura.desmontarAutomatico},
         {QStringLiteral("item"), idItem_},
         {QStringLiteral("terminal"), terminal_},
         {QStringLiteral("dono"), dono()}});
    return id;
}

// The SITUACAO = 'I' condition makes a second close of the same pallet affect no row, so only one
// caller closes it and only that caller stores it at the address.
bool PalletsItem::fecha(qint64 idPallet) {
    const QSqlQuery q = database_.run(
        QStringLiteral("UPDATE NORIX_PCP.PALLET SET SITUACAO = 'C' WHERE ID_PALLET = :id AND SITUACAO = 'I'"),
        [idPallet](const QString&) { return QVariant(idPallet); });
    if (q.numRowsAffected() != 1)
        return false;
    if (item_.endereca) {
        // The address's chamber is read here and passed with the address to the allocation.
        const QVariant camara =
            database_.scalar(QStringLiteral("SELECT ID_CAMARA FROM NORIX_MAT.ENDERECO_ALMOXARIFADO "
                                            "WHERE ID_ENDERECO_ALMOXARIFADO = :id"),
                             {{QStringLiteral("id"), item_.idEndereco}});
        suite::alocarPallet(database_, idPallet, item_.idEndereco, camara);
    }
    return true;
}

bool PalletsItem::reabre(qint64 atual, qint64 anterior) {
    const QSqlQuery descarta = database_.run(
        QStringLiteral("UPDATE NORIX_PCP.PALLET SET SITUACAO = 'E' WHERE ID_PALLET = :atual "
                       "AND SITUACAO = 'I' AND NOT EXISTS (SELECT 1 FROM NORIX_PCP.LOTE_ENTRADA L "
                       "WHERE L.ID_PALLET = :atual)"),
        [atual](const QString&) { return QVariant(atual); });
    // A pallet that already has boxes, or is no longer open, is kept and nothing changes.
    if (descarta.numRowsAffected() != 1)
        return false;
    const QSqlQuery reabre = database_.run(
        QStringLiteral("UPDATE NORIX_PCP.PALLET SET SITUACAO = 'I', DONO_ABERTO = :dono "
                       "WHERE ID_PALLET = :anterior AND SITUACAO = 'C' AND ID_ITEM_TABELA_PCP = :item"),
        [&](const QString& nome) {
            // DONO gets the owner, ITEM the item, and every other name the earlier pallet.
            return nome == u"DONO" ? QVariant(dono()) : nome == u"ITEM" ? idItem_ : QVariant(anterior);
        });
    // The current pallet has already been discarded at this point, so this failure is thrown
    // instead of returned as false.
    if (reabre.numRowsAffected() != 1)
        throw db::UserError(QStringLiteral("O Pallet %1 não pode mais ser reaberto!").arg(anterior));
    return true;
}

}  // namespace norix::labels
