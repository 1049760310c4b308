/*
 * Keeps a journal of label cancellations as one compact JSON object per line, and applies each
 * cancellation to the database. Anota appends a line and syncs it to disk; Pendentes reads the
 * lines back; Reaplica replays them in file order through GravaCancelamento and rewrites the
 * journal with whatever did not go through. GravaCancelamento records a key in
 * CANCELAMENTO_ETIQUETA together with the cancellation, so an entry replayed after it was already
 * applied changes nothing.
 */
#include "DiarioCancelamentos.h"

#include "routines/LabelRoutines.h"

#include <unistd.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace norix::labels {

namespace {

QJsonObject paraJson(const Cancelamento& c) {
    // A null id variant becomes JSON null, and the time keeps its milliseconds so it reads back
    // the same.
    return QJsonObject{{QStringLiteral("idLoteEntrada"), QJsonValue::fromVariant(c.idLoteEntrada)},
                       {QStringLiteral("numeroCaixa"), c.numeroCaixa},
                       {QStringLiteral("nomeTerminal"), c.nomeTerminal},
                       {QStringLiteral("motivo"), c.motivo},
                       {QStringLiteral("quando"), c.quando.toString(Qt::ISODateWithMs)},
                       {QStringLiteral("idItemConcluido"), QJsonValue::fromVariant(c.idItemConcluido)},
                       {QStringLiteral("idLoteAnteriorRep"), QJsonValue::fromVariant(c.idLoteAnteriorRep)},
                       {QStringLiteral("idContaCorrente"), QJsonValue::fromVariant(c.idContaCorrente)},
                       {QStringLiteral("chave"), c.chave}};
}

QVariant id(const QJsonValue& v) {
    return v.isNull() || v.isUndefined() ? QVariant() : QVariant(qint64(v.toDouble()));
}

Cancelamento deJson(const QJsonObject& o) {
    Cancelamento c;
    c.idLoteEntrada = id(o.value(QStringLiteral("idLoteEntrada")));
    c.numeroCaixa = o.value(QStringLiteral("numeroCaixa")).toString();
    c.nomeTerminal = o.value(QStringLiteral("nomeTerminal")).toString();
    c.motivo = o.value(QStringLiteral("motivo")).toString();
    // A missing or unreadable time gives an invalid QDateTime rather than an error.
    c.quando = QDateTime::fromString(o.value(QStringLiteral("quando")).toString(), Qt::ISODateWithMs);
    c.idItemConcluido = id(o.value(QStringLiteral("idItemConcluido")));
    c.idLoteAnteriorRep = id(o.value(QStringLiteral("idLoteAnteriorRep")));
    c.idContaCorrente = id(o.value(QStringLiteral("idContaCorrente")));
    c.chave = o.value(QStringLiteral("chave")).toString();
    return c;
}

QByteArray linha(const Cancelamento& c) {
    // Compact output holds no newlines, so the added '\n' makes each cancellation exactly one
    // line.
    return QJsonDocument(paraJson(c)).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

QString ChaveCancelamento(const Cancelamento& c) {
    // The lot id wins: idLoteEntrada 42 gives "L42"; without it, chave "x" gives "Cx"; with
    // neither the key is empty and no repeat check is made.
    if (!c.idLoteEntrada.isNull() && c.idLoteEntrada.isValid())
        return QStringLiteral("L") + QString::number(c.idLoteEntrada.toLongLong());
    return c.chave.isEmpty() ? QString() : QStringLiteral("C") + c.chave;
}

bool GravaCancelamento(db::Database& database, const Cancelamento& c) {
    const QString chave = ChaveCancelamento(c);
    // Every write below commits together at the end; a DatabaseError thrown midway leaves before
    // commit.
    db::WriteTransaction transacao(database);
    if (!chave.isEmpty() &&
        database.scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM NORIX_PCP.CANCELAMENTO_ETIQUETA WHERE CHAVE = :chave"),
                        {{QStringLiteral("chave"), chave}})
                .toInt() > 0)
        return false;  // recorded before: nothing to do again
    // The id returned for the cancelled lot is what the key row points to.
    const qint64 registro = suite::cancelaLoteEntrada(database, c.idLoteEntrada, c.numeroCaixa,
                                                      c.nomeTerminal, c.motivo, c.quando);
    if (!chave.isEmpty())
        database.execute(
            QStringLiteral("INSERT INTO NORIX_PCP.CANCELAMENTO_ETIQUETA (CHAVE, "
                           "ID_LOTE_ENTRADA_CANCELADO, DATA_HORA) VALUES (:chave, :registro, :agora)"),
            {{QStringLiteral("chave"), chave},
             {QStringLiteral("registro"), registro},
             {QStringLiteral("agora"), database.serverTime()}});
    // When an earlier reprocessed lot is given, it is made active again and the account entry in
    // idContaCorrente is deleted.
    if (!c.idLoteAnteriorRep.isNull()) {
        database.execute(
            QStringLiteral("UPDATE NORIX_PCP.LOTE_ENTRADA SET REPROCESSAMENTO = 0, CANCELADO = 0 "
                           "WHERE ID_LOTE_ENTRADA = :id"),
            {{QStringLiteral("id"), c.idLoteAnteriorRep}});
        database.execute(
            QStringLiteral("DELETE FROM NORIX_PCP.CONTA_CORRENTE_LOTE WHERE ID_CONTA_CORRENTE_LOTE = :id"),
            {{QStringLiteral("id"), c.idContaCorrente}});
    }
    // The item is reopened only if it is still concluded ('C'), so an item in any other state is
    // left alone.
    if (!c.idItemConcluido.isNull())
        database.execute(QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET SITUACAO = 'A' "
                                        "WHERE ID_ITEM_TABELA_PCP = :id AND SITUACAO = 'C'"),
                         {{QStringLiteral("id"), c.idItemConcluido}});
    transacao.commit();
    // True means applied now; false means it was recorded before.
    return true;
}

bool DiarioCancelamentos::Anota(const Cancelamento& cancelamento) {
    QFile arquivo(arquivo_);
    // Append mode creates the file when it is missing and never overwrites earlier lines.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Only the owner may read or write the journal.
    arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray texto = linha(cancelamento);
    // Success needs the whole line written, flushed to the system and synced to disk, so an entry
    // reported as written survives a crash.
    const bool gravou =
        arquivo.write(texto) == texto.size() && arquivo.flush() && ::fsync(arquivo.handle()) == 0;
    arquivo.close();
    return gravou;
}

QList<Cancelamento> DiarioCancelamentos::Pendentes() const {
    QList<Cancelamento> lista;
    QFile arquivo(arquivo_);
    // A missing or unreadable journal means no pending cancellations.
    if (!arquivo.open(QIODevice::ReadOnly))
        return lista;
    while (!arquivo.atEnd()) {
        const QJsonDocument doc = QJsonDocument::fromJson(arquivo.readLine());
        if (doc.isObject())  // a line cut short by a crash is not a cancellation
            lista.append(deJson(doc.object()));
    }
    return lista;
}

int DiarioCancelamentos::Reaplica(db::Database& database) {
    const QList<Cancelamento> pendentes = Pendentes();
    if (pendentes.isEmpty())
        return 0;
    QList<Cancelamento> restantes;
    for (const Cancelamento& c : pendentes) {
        // Entries after the first failure are not tried, so cancellations are always applied in
        // the order they were written.
        if (!restantes.isEmpty()) {
            restantes.append(c);  // in order: once one fails, the rest waits too
            continue;
        }
        try {
            // A false result (already recorded) counts as done, so that entry leaves the journal.
            GravaCancelamento(database, c);
        } catch (const db::DatabaseError&) {
            restantes.append(c);
        }
    }
    regrava(restantes);
    return int(pendentes.size() - restantes.size());
}

bool DiarioCancelamentos::regrava(const QList<Cancelamento>& restantes) {
    // With nothing left the file is removed; a file that is already absent also counts as success.
    if (restantes.isEmpty())
        return QFile::remove(arquivo_) || !QFile::exists(arquivo_);
    // QSaveFile writes to a temporary file and replaces the journal only on commit, so a crash
    // mid-write leaves the old journal whole.
    QSaveFile arquivo(arquivo_);
    if (!arquivo.open(QIODevice::WriteOnly))
        return false;
    for (const Cancelamento& c : restantes)
        arquivo.write(linha(c));
    return arquivo.commit();
}

}  // namespace norix::labels
