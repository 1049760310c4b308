/*
 * Reconciles the label journal with the database after a terminal restarts. Levanta replays the
 * cancellation journal, then runs resolve on each pending entry, dropping entries the database
 * shows as settled and returning the rest with a product description. resolve picks the case from
 * the entry's step, whether its box row exists and whether a print confirmation exists, waiting
 * briefly for a PostgreSQL transaction still in progress. For each returned item Opcoes gives the
 * allowed decisions, and Aplica logs the chosen one, acts on it and removes the entry, except for
 * Imprimir.
 */
#include "PendenciasEtiquetas.h"

#include "DiarioCancelamentos.h"
#include "seam/Seam.h"

namespace norix::labels {

// The journal error follows a carriage return, the line separator these messages use.
QString MensagemSemDiario(const QString& erro) {
    return QStringLiteral("Diário de etiquetas indisponível: nenhuma etiqueta será impressa!\r") + erro;
}

QString MensagemCaixaNaoConfirmada(const QString& numeroCaixa, const QString& detalhe) {
    return QStringLiteral(
               "A etiqueta %1 foi enviada, mas a impressora não confirmou a impressão!\r"
               "Confira se a etiqueta saiu. A caixa fica pendente até a sua decisão ao abrir a estação.\r%2")
        .arg(numeroCaixa, detalhe);
}

namespace {

// The ORIGEM text stored with a confirmation; an unlisted value gives an empty string.
QString nomeOrigem(OrigemConfirmacao origem) {
    switch (origem) {
        case OrigemConfirmacao::Impressora:
            return QStringLiteral("IMPRESSORA");
        case OrigemConfirmacao::Reimpressao:
            return QStringLiteral("REIMPRESSAO");
        case OrigemConfirmacao::Operador:
            return QStringLiteral("OPERADOR");
    }
    return QString();
}

// An id counts only when it is set and not SQL NULL.
bool valido(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

}  // namespace

void GravaConfirmacaoImpressao(db::Database& database, const QVariant& idLoteEntrada,
                               const QString& numeroCaixa, const QString& nomeTerminal,
                               OrigemConfirmacao origem) {
    // The NOT EXISTS guard keeps at most one confirmation per box: a later call for the same
    // ID_LOTE_ENTRADA, from any origin, inserts nothing.
    database.execute(
        QStringLiteral("INSERT INTO NORIX_PCP.CONFIRMACAO_IMPRESSAO (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                       "NOME_TERMINAL, DATA_HORA, ORIGEM, USUARIO) "
                       "SELECT :id, :numero, :terminal, :agora, :origem, :usuario FROM DUAL "
                       "WHERE NOT EXISTS (SELECT 1 FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO c "
                       "WHERE c.ID_LOTE_ENTRADA = :id)"),
        {{QStringLiteral("id"), idLoteEntrada.toLongLong()},
         {QStringLiteral("numero"), numeroCaixa},
         {QStringLiteral("terminal"), nomeTerminal},
         {QStringLiteral("agora"), QDateTime::currentDateTime()},
         {QStringLiteral("origem"), nomeOrigem(origem)},
         {QStringLiteral("usuario"), database.currentUser()}});
}

QString SituacaoTransacao(db::Database& database, const QVariant& idTransacao) {
    // Empty on SQLite, for a missing transaction id, or when the query fails; otherwise the
    // pg_xact_status text, such as "committed", "aborted" or "in progress".
    if (database.isSqlite() || !valido(idTransacao))
        return QString();
    try {
        return database
            .scalar(QStringLiteral("SELECT pg_xact_status(CAST(:id AS xid8))"),
                    {{QStringLiteral("id"), idTransacao.toString()}})
            .toString();
    } catch (const db::DatabaseError&) {
        return QString();
    }
}

PendenciasEtiquetas::PendenciasEtiquetas(db::Database& database, QString pastaDiario,
                                         QString diarioCancelamentos)
    : database_(database),
      diario_(std::move(pastaDiario)),
      diarioCancelamentos_(std::move(diarioCancelamentos)) {}

SituacaoPendencia PendenciasEtiquetas::resolve(EntradaDiario& e) {
    // A copy of a label already on its box (second copy, reprint, pallet label) registers
    // nothing, so no box waits for it: the operator who saw no copy come out asks for it again.
    // A second copy's record stays when the copy was being sent (it may be out).
    if (!e.etiqueta.geraLoteEntrada) {
        qWarning("label %s: a copy cut short at step %d is left as it is", qPrintable(e.numeroCaixa),
                 int(e.fase));
        // The entry is settled without touching the database.
        return SituacaoPendencia::Resolvida;
    }
    // Still queued, or no box id yet: the box was never registered.
    if (e.fase == FaseEtiqueta::Enfileirada || !valido(e.idLoteEntrada))
        return SituacaoPendencia::NaoRegistrada;
    const QVariantMap chave{{QStringLiteral("id"), e.idLoteEntrada.toLongLong()},
                            {QStringLiteral("numero"), e.numeroCaixa}};
    // A box counts only when both its id and its number match, so an id held by another number is
    // not taken as this box.
    const auto registrada = [&] {
        return database_
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA "
                                          "WHERE ID_LOTE_ENTRADA = :id AND NUMERO_CAIXA = :numero"),
                           chave)
                   .toInt() > 0;
    };
    bool existe = registrada();
    // A transaction the server still finishes (its COMMIT reply was lost) is waited for.
    for (int i = 0; !existe && i < 50 && SituacaoTransacao(database_, e.idTransacao) == u"in progress"; ++i) {
        seam::sleep(100);
        existe = registrada();
    }
    if (!existe)
        return SituacaoPendencia::NaoRegistrada;
    const bool confirmada =
        database_
            .scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO WHERE ID_LOTE_ENTRADA = :id"),
                    {{QStringLiteral("id"), e.idLoteEntrada.toLongLong()}})
            .toInt() > 0;
    // A confirmation from any origin settles the box.
    if (confirmada)
        return SituacaoPendencia::Resolvida;
    if (e.fase == FaseEtiqueta::Impressa) {
        // The printer confirmed it before the process ended: only its row was missing.
        GravaConfirmacaoImpressao(database_, e.idLoteEntrada, e.numeroCaixa, e.etiqueta.nomeTerminal,
                                  OrigemConfirmacao::Impressora);
        return SituacaoPendencia::Resolvida;
    }
    // A label cut short while being sent may have printed, so it gets the NaoConfirmada options;
    // any other step short of printing is NaoEnviada.
    return e.fase == FaseEtiqueta::Enviando ? SituacaoPendencia::NaoConfirmada
                                            : SituacaoPendencia::NaoEnviada;
}

QList<Pendencia> PendenciasEtiquetas::Levanta() {
    // Runs only when a cancellation journal path was given, and before any entry is resolved.
    if (!diarioCancelamentos_.isEmpty())
        DiarioCancelamentos(diarioCancelamentos_).Reaplica(database_);
    QList<Pendencia> lista;
    // Pendentes is given the identity built from the database settings.
    for (EntradaDiario& e : diario_.Pendentes(IdentidadeBanco(database_.settings()))) {
        Pendencia p;
        p.situacao = resolve(e);
        if (p.situacao == SituacaoPendencia::Resolvida) {
            // Settled entries leave the journal and are not listed.
            diario_.Remove(e.chave);
            continue;
        }
        const QVariant descricao = database_.scalar(
            QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :produto"),
            {{QStringLiteral("produto"), qint64(e.etiqueta.sequencialProduto)}});
        // The code alone when the product has no description, else code and description: code
        // "A10" with description "Box" gives "A10 - Box".
        p.produto = e.etiqueta.codigoProduto.trimmed();
        if (!descricao.toString().trimmed().isEmpty())
            p.produto += QStringLiteral(" - ") + descricao.toString().trimmed();
        // The entry is moved only after its fields were read above.
        p.entrada = std::move(e);
        lista.append(p);
    }
    return lista;
}

QList<DecisaoPendencia> PendenciasEtiquetas::Opcoes(const Pendencia& p) {
    // A box never registered can only be acknowledged; an unsent one can be printed or cancelled;
    // an unconfirmed one can also be marked as already labelled; a settled one has no options.
    switch (p.situacao) {
        case SituacaoPendencia::NaoRegistrada:
            return {DecisaoPendencia::Ciente};
        case SituacaoPendencia::NaoEnviada:
            return {DecisaoPendencia::Imprimir, DecisaoPendencia::Cancelar};
        case SituacaoPendencia::NaoConfirmada:
            return {DecisaoPendencia::Imprimir, DecisaoPendencia::Cancelar, DecisaoPendencia::JaEtiquetada};
        case SituacaoPendencia::Resolvida:
            break;
    }
    return {};
}

QString PendenciasEtiquetas::NomeDecisao(DecisaoPendencia d) {
    switch (d) {
        case DecisaoPendencia::Imprimir:
            return QStringLiteral("Imprimir");
        case DecisaoPendencia::Cancelar:
            return QStringLiteral("Cancelar");
        case DecisaoPendencia::JaEtiquetada:
            return QStringLiteral("Já etiquetada");
        case DecisaoPendencia::Ciente:
            // Ciente is shown to the operator as "Pesar novamente".
            return QStringLiteral("Pesar novamente");
    }
    return QString();
}

void PendenciasEtiquetas::registraDecisao(const Pendencia& p, DecisaoPendencia d) {
    // Both arrays are indexed by the enums' integer values, so their order must match the
    // enumerators' order.
    static const char* situacoes[] = {"NAO_REGISTRADA", "NAO_ENVIADA", "NAO_CONFIRMADA", "RESOLVIDA"};
    static const char* decisoes[] = {"IMPRIMIR", "CANCELAR", "JA_ETIQUETADA", "CIENTE"};
    // The box id is written as NULL when the entry has none.
    database_.execute(
        QStringLiteral("INSERT INTO NORIX_PCP.DECISAO_PENDENCIA_ETIQUETA (ID_DECISAO_PENDENCIA_ETIQUETA, "
                       "ID_LOTE_ENTRADA, NUMERO_CAIXA, NOME_TERMINAL, SITUACAO, DECISAO, USUARIO, DATA_HORA) "
                       "VALUES (:id, :lote, :numero, :terminal, :situacao, :decisao, :usuario, :agora)"),
        {{QStringLiteral("id"),
          database_.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_DECISAO_PENDENCIA_ETIQUETA"))},
         {QStringLiteral("lote"),
          valido(p.entrada.idLoteEntrada) ? QVariant(p.entrada.idLoteEntrada.toLongLong()) : QVariant()},
         {QStringLiteral("numero"), p.entrada.numeroCaixa},
         {QStringLiteral("terminal"), p.entrada.etiqueta.nomeTerminal},
         {QStringLiteral("situacao"), QString::fromLatin1(situacoes[int(p.situacao)])},
         {QStringLiteral("decisao"), QString::fromLatin1(decisoes[int(d)])},
         {QStringLiteral("usuario"), database_.currentUser()},
         {QStringLiteral("agora"), QDateTime::currentDateTime()}});
}

void PendenciasEtiquetas::Aplica(const Pendencia& p, DecisaoPendencia d) {
    const EntradaDiario& e = p.entrada;
    // The decision is logged before it is acted on; if logging throws, nothing else happens and
    // the entry stays.
    registraDecisao(p, d);
    switch (d) {
        case DecisaoPendencia::Imprimir:
            return;  // the label job clears the entry
        case DecisaoPendencia::Cancelar: {
            Cancelamento c;
            c.idLoteEntrada = e.idLoteEntrada.toLongLong();
            c.numeroCaixa = e.numeroCaixa;
            c.nomeTerminal = e.etiqueta.nomeTerminal;
            c.motivo = QString::fromUtf8(kMotivoCancelamento);
            c.idItemConcluido = e.idItemConcluido;
            // The account fields are filled only when the entry has an account id.
            if (valido(e.idContaCorrente)) {
                c.idLoteAnteriorRep = e.etiqueta.idLoteAnteriorRep;
                c.idContaCorrente = e.idContaCorrente;
            }
            GravaCancelamento(database_, c);
            break;
        }
        case DecisaoPendencia::JaEtiquetada:
            // Records the box as labelled by the operator; nothing is inserted if a confirmation
            // already exists.
            GravaConfirmacaoImpressao(database_, e.idLoteEntrada, e.numeroCaixa, e.etiqueta.nomeTerminal,
                                      OrigemConfirmacao::Operador);
            break;
        case DecisaoPendencia::Ciente:
            break;
    }
    // Every decision except Imprimir removes the journal entry here.
    diario_.Remove(e.chave);
}

}  // namespace norix::labels
