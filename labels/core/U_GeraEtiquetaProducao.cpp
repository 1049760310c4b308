#include "U_GeraEtiquetaProducao.h"

#include "NumeroCaixa.h"
#include "PalletsItem.h"
#include "PendenciasEtiquetas.h"
#include "U_EtiquetaZPL.h"
#include "errors/UnexpectedErrors.h"
#include "printing/PrinterChannel.h"
#include "seam/Seam.h"

#include <QMutexLocker>
#include <QUuid>

namespace norix::labels {

void TelaEtiquetas::MostraMensagem(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    (void)tamanhoFonte;
    seam::message(QString(), texto.trimmed(), disparaSomErro ? seam::Icon::Error : seam::Icon::Information);
}

QMutex& TravaImpressao() {
    static QMutex trava;
    return trava;
}

std::unique_ptr<TGeraEtiquetaTesteira> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta& etq,
                                                                       bool etqInterna) {
    std::unique_ptr<TGeraEtiquetaTesteira> job(new TGeraEtiquetaTesteira);
    job->etiqueta = etq;
    if (etqInterna) {
        job->etiqueta.etiquetaInterna = true;
        job->quantidadeEtiquetasInternas = etq.qtdEtiquetas;
        job->etiqueta.qtdEtiquetas = 1;
    } else {
        job->etiqueta.parametrosAdicionais.clear();
        job->etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        job->etiqueta.etiquetaInterna = false;
    }
    return job;
}

std::unique_ptr<TGeraEtiquetaTesteira> TGeraEtiquetaTesteira::CriarReimpressao(const EntradaDiario& entrada) {
    std::unique_ptr<TGeraEtiquetaTesteira> job(new TGeraEtiquetaTesteira);
    job->etiqueta = entrada.etiqueta;
    job->quantidadeEtiquetasInternas = entrada.quantidadeEtiquetasInternas;
    job->etiqueta.etiquetaInterna = entrada.etiquetaInterna;
    job->etiqueta.qtdEtiquetas = 1;  // the box of the entry; the rest of its job is weighed again
    job->etiqueta.numeroCaixa = entrada.numeroCaixa;
    job->entrada_ = entrada;
    job->entrada_->etiquetasConcluidas = 0;
    job->entrada_->etiqueta.qtdEtiquetas = 1;
    job->reimpressao_ = true;
    return job;
}

bool TGeraEtiquetaTesteira::Enfileira(const AmbienteTrabalho& ambiente, const QString& banco, QString* erro) {
    if (entrada_) {
        diarioEtiquetas_.emplace(ambiente.pastaDiario);
        return true;
    }
    DiarioEtiquetas diario(ambiente.pastaDiario);
    if (!diario.Prepara(erro))
        return false;
    EntradaDiario e;
    e.chave = DiarioEtiquetas::NovaChave();
    e.banco = banco;
    e.criada = QDateTime::currentDateTime();
    e.etiqueta = etiqueta;
    e.etiquetaInterna = etiqueta.etiquetaInterna;
    e.quantidadeEtiquetasInternas = quantidadeEtiquetasInternas;
    // Written now, synced by the job's next write of the entry, before the box is registered or
    // a byte printed: the confirmation does not wait for the disk.
    if (!diario.Inicia(e, erro))
        return false;
    entrada_ = e;
    diarioEtiquetas_.emplace(std::move(diario));
    return true;
}

void TGeraEtiquetaTesteira::Execute(db::Database& database, TelaEtiquetas& tela,
                                    const AmbienteTrabalho& ambiente) {
    database_ = &database;
    tela_ = &tela;
    ambiente_ = &ambiente;
    estado_->setProcessoTerminado(false);
    // No journal, no label: a box the process might not finish must be found again.
    if (!diarioEtiquetas_) {
        QString erro;
        if (!Enfileira(ambiente, IdentidadeBanco(database.settings()), &erro)) {
            MostraMensagem(MensagemSemDiario(erro), 12, true);
            estado_->setProcessoTerminado(true);
            return;
        }
    }
    {
        std::optional<QMutexLocker<QMutex>> trava;
        if (!etiqueta.usaSpoolImpressora)
            trava.emplace(&TravaImpressao());
        etiqueta.iteracaoEtiquetas = 0;
        tela.IniciaBarraStatus(QStringLiteral("Etiquetas : 1 de ") + QString::number(etiqueta.qtdEtiquetas));
        if (etiqueta.qtdEtiquetas <= 0)
            etiqueta.qtdEtiquetas = 1;
        tela.IniciaBarraProgresso(etiqueta.qtdEtiquetas);
        try {
            for (int i = 0; i < etiqueta.qtdEtiquetas; ++i) {
                if (estado_->terminoSolicitado())
                    break;
                ++etiqueta.iteracaoEtiquetas;
                if (!produzEtiqueta())
                    break;
            }
        } catch (const TrabalhoAbortado&) {
        } catch (const std::exception& erro) {
            errors::report(errors::messageOf(erro));  // shown by the error dialog, on the screen thread
        }
        // Labels the job did not make were never registered: nothing is left to decide, unless
        // the station closed before their turn (they stay for the next start).
        if (entrada_ && entrada_->fase == FaseEtiqueta::Enfileirada && !estado_->pressaSolicitada())
            diarioEtiquetas_->Remove(entrada_->chave);
    }
    estado_->setProcessoTerminado(true);
}

bool TGeraEtiquetaTesteira::produzEtiqueta() {
    etiqueta.idLoteEntradaGerado = QVariant();
    agora_ = QDateTime();
    cancelada_ = false;
    falhaSecundariaRegistrada_ = false;
    itemConcluido_ = QVariant();
    contaCorrente_ = QVariant();
    mensagensValidacao_.clear();
    etiquetaImpressa = false;
    validouEtq = true;
    etiqueta.retornoValidacaoTesteira = true;
    cancelamentoGuardado_ = false;
    naoConfirmada_ = false;
    registroIncerto_ = false;

    if (reimpressao_) {
        // Registered by the job the process did not finish: its row and number are kept.
        etiqueta.idLoteEntradaGerado = entrada_->idLoteEntrada;
        etiqueta.numeroCaixa = entrada_->numeroCaixa;
        itemConcluido_ = entrada_->idItemConcluido;
        contaCorrente_ = entrada_->idContaCorrente;
    } else {
        if (!registra()) {
            conclui();
            return false;
        }
        if (!validouEtq || !etiqueta.imprimeTesteira) {
            const bool continua = conclui();
            etiqueta.retornoValidacaoTesteira = validouEtq;
            confirma();
            return continua;
        }
    }
    try {
        imprime();
    } catch (const TrabalhoAbortado&) {
        conclui();
        mostraMensagensAdiadas();
        throw;
    }
    const bool continua = conclui();
    mostraMensagensAdiadas();
    etiqueta.retornoValidacaoTesteira = validouEtq;
    confirma();
    return continua && !naoConfirmada_;
}

void TGeraEtiquetaTesteira::gravaDiario(FaseEtiqueta fase) {
    entrada_->fase = fase;
    entrada_->numeroCaixa = etiqueta.numeroCaixa;
    entrada_->idLoteEntrada = etiqueta.idLoteEntradaGerado;
    entrada_->idItemConcluido = itemConcluido_;
    entrada_->idContaCorrente = contaCorrente_;
    QString erro;
    if (!diarioEtiquetas_->Grava(*entrada_, &erro))
        throw FalhaDiario{erro};
}

bool TGeraEtiquetaTesteira::conclui() {
    const bool registrada = etiqueta.idLoteEntradaGerado.isValid() && !etiqueta.idLoteEntradaGerado.isNull();
    if (naoConfirmada_ || registroIncerto_)
        return false;  // the entry stays: the operator decides at the next start
    if (registrada && etiquetaImpressa) {
        try {
            GravaConfirmacaoImpressao(
                *database_, etiqueta.idLoteEntradaGerado, etiqueta.numeroCaixa, etiqueta.nomeTerminal,
                reimpressao_ ? OrigemConfirmacao::Reimpressao : OrigemConfirmacao::Impressora);
        } catch (const db::DatabaseError& e) {
            // The label is out: its confirmation is written from the journal at the next start.
            qWarning("label %s: its print confirmation waits in the journal: %s",
                     qPrintable(etiqueta.numeroCaixa), qPrintable(e.driverText()));
            try {
                gravaDiario(FaseEtiqueta::Impressa);
            } catch (const FalhaDiario&) {
            }
            return false;
        }
    } else if (registrada && !etiquetaImpressa && etiqueta.imprimeTesteira && !cancelamentoGuardado_) {
        return false;  // neither printed nor its cancellation kept: the entry keeps the box
    }
    ++entrada_->etiquetasConcluidas;
    QString erro;
    const bool ultima = entrada_->etiquetasConcluidas >= etiqueta.qtdEtiquetas || reimpressao_;
    bool gravou = false;
    if (ultima) {
        gravou = diarioEtiquetas_->Remove(entrada_->chave, &erro);
    } else {
        entrada_->fase = FaseEtiqueta::Enfileirada;
        entrada_->numeroCaixa.clear();
        entrada_->idLoteEntrada = QVariant();
        entrada_->idTransacao = QVariant();
        gravou = diarioEtiquetas_->Grava(*entrada_, &erro);
    }
    if (!gravou) {
        MostraMensagem(MensagemSemDiario(erro), 12, true);
        return false;
    }
    return true;
}

void TGeraEtiquetaTesteira::mostraMensagensAdiadas() {
    imprimindo_ = false;
    const auto mensagens = std::exchange(mensagensAdiadas_, {});
    for (const auto& [texto, fonte, som] : mensagens)
        MostraMensagem(texto, fonte, som);
}

bool TGeraEtiquetaTesteira::registra() {
    db::Database& db = *database_;
    const bool isento = etiqueta.numeroCaixa.toUpper() == QStringLiteral("ISENTO");
    std::optional<FalhaRegistro> falha;
    bool terminaRetorno = false;
    bool gravouLotesAbate = false;
    // A later label of the job never carries the previous label's number, also when its
    // transaction cannot even begin.
    if (!isento && etiqueta.iteracaoEtiquetas > 1)
        etiqueta.numeroCaixa.clear();
    // Drawn before the transaction, as a sequence: a label that rolls back never gives its
    // number to the next one (on SQLite the counter is a row the rollback would take back).
    if (!isento && etiqueta.numeroCaixa.isEmpty())
        etiqueta.numeroCaixa = GeraNumeroCaixa();
    QString transacaoId;  // PostgreSQL: to learn the outcome of a COMMIT that got no answer
    palletsConcluidos_.clear();
    try {
        db::WriteTransaction transacao(db);
        if (!isento && etiqueta.numeroCaixa.isEmpty()) {
            validouEtq = false;
            mensagensValidacao_.append({QStringLiteral("Não foi possível gerar o número da etiqueta!"), 20});
        } else {
            if (etiqueta.validaTesteira) {
                ValidaEtiqueta();
                if (etiqueta.etiquetaRetornoMateriaPrima) {
                    etiqueta.pesoRetornoMateriaPrima -= etiqueta.pesoLiquido;
                    etiqueta.qtdeEtiquetaRetorno -= 1;
                    terminaRetorno = !validouEtq;
                }
            }
            if (!terminaRetorno) {
                if (validouEtq && etiqueta.geraLoteEntrada) {
                    etiqueta.producao = 1;
                    GravaLoteEntrada();
                }
                if (etiqueta.atualizaLoteAbate == 1 && validouEtq && !etiqueta.listaLoteAbate.isEmpty()) {
                    GravaLoteAbate();
                    gravouLotesAbate = true;
                }
                if (validouEtq && etiqueta.atualizaPrateleira)
                    EnderecaPrateleira();
            }
        }
        if (etiqueta.idLoteEntradaGerado.isValid()) {
            // The journal knows the box, and on PostgreSQL its transaction, before the database
            // does.
            transacaoId = db.currentTransactionId();
            if (entrada_ && !transacaoId.isEmpty())
                entrada_->idTransacao = transacaoId;
            gravaDiario(FaseEtiqueta::Registrada);
        }
        confirmaTransacao(transacao, transacaoId);
        if (etiqueta.idLoteEntradaGerado.isValid())
            estado_->marcaRegistro(seam::monotonicMilliseconds());
        for (const qint64 pallet : std::exchange(palletsConcluidos_, {}))
            tela_->PalletConcluido(pallet);
    } catch (const FalhaRegistro& f) {
        falha = f;
        // A COMMIT whose reply was lost and whose outcome the server could not tell: the journal
        // keeps the box until the database answers whether it was kept (see PendenciasEtiquetas).
        registroIncerto_ = f.resultadoIncerto;
    } catch (const FalhaDiario& e) {
        falha = FalhaRegistro{QStringLiteral("05-"), MensagemSemDiario(e.text), true};
    } catch (const db::DatabaseError& e) {
        falha =
            FalhaRegistro{QStringLiteral("05-"),
                          QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + e.driverText(), true};
    }

    if (gravouLotesAbate && !falha)
        etiqueta.listaLoteAbate.clear();  // later labels of the job write no links
    if (falha && registroIncerto_) {
        // Kept or not, only the database can tell: the journal holds the box (number, row id,
        // transaction id) for the next start, and nothing is cancelled on a guess.
        validouEtq = false;
        etiqueta.listaLoteAbate.clear();
        MostraMensagem(falha->mensagem, 12, true);
        return false;
    }
    if (falha) {
        // Nothing of this label was kept: the cancellation records its number and reason.
        etiqueta.idLoteEntradaGerado = QVariant();
        if (entrada_)
            entrada_->idTransacao = QVariant();
        itemConcluido_ = QVariant();
        contaCorrente_ = QVariant();
        validouEtq = false;
        CancelaEtiqueta(falha->codigo + falha->mensagem);
        if (falha->encerraTrabalho) {
            etiqueta.listaLoteAbate.clear();
            MostraMensagem(falha->mensagem, 12, true);
            return false;
        }
        return true;
    }
    for (const auto& [texto, fonte] : mensagensValidacao_)
        MostraMensagem(texto, fonte, true);
    return !terminaRetorno;
}

// A COMMIT whose answer the lost connection took: the server is asked, once connected again,
// what became of the transaction instead of guessing. Committed: the box is registered and
// goes on to its label. Aborted: nothing was kept and the label is cancelled as any failed
// registration. Unknown (no server): nothing is cancelled on a guess; the journal keeps the box
// (number, row id, transaction id) until the database can answer, at the next start.
void TGeraEtiquetaTesteira::confirmaTransacao(db::WriteTransaction& transacao, const QString& transacaoId) {
    try {
        transacao.commit();
    } catch (const db::DatabaseError& erro) {
        if (!erro.connectionLost() || transacaoId.isEmpty())
            throw;
        switch (database_->transactionOutcome(transacaoId)) {
            case db::TransactionOutcome::Committed:
                return;
            case db::TransactionOutcome::Aborted:
                throw;
            case db::TransactionOutcome::Unknown:
                throw FalhaRegistro{
                    QStringLiteral("05-"),
                    QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + erro.driverText(), true,
                    true};
        }
    }
}

QDateTime TGeraEtiquetaTesteira::agora() {
    if (!agora_.isValid())
        agora_ = database_->serverTime();
    return agora_;
}

QString TGeraEtiquetaTesteira::GeraNumeroCaixa() {
    db::Database& db = *database_;
    try {
        if (!parametrosNumero_) {
            // The terminal's printer resolution comes with them (read once per job as well).
            QSqlQuery q = db.run(
                QStringLiteral(
                    "SELECT lp.CODIGO_FABRICA, p.FORMATO_NUMERO_CAIXA, p.IMPRIME_EMPRESA, "
                    "(SELECT COUNT(*) FROM NORIX_PCP.PARAMETRO_BALANCA b "
                    "WHERE b.CODIGO_EMPRESA = NORIX.PKG_NORIX_GET_EMPRESA() AND b.ESTACAO = :estacao), "
                    "(SELECT MIN(b.RESOLUCAO_IMPRESSORA_ZEBRA) FROM NORIX_PCP.PARAMETRO_BALANCA b "
                    "WHERE b.CODIGO_EMPRESA = NORIX.PKG_NORIX_GET_EMPRESA() AND b.ESTACAO = :estacao) "
                    "FROM NORIX_PCP.LINHA_PRODUCAO lp "
                    "LEFT JOIN NORIX_PCP.PARAMETRO_NUMERO_ETIQUETA p ON p.CODIGO_EMPRESA = lp.CODIGO_EMPRESA "
                    "WHERE lp.ID_LINHA_PRODUCAO = :id_linha_producao"),
                [this](const QString& nome) {
                    return nome == u"ESTACAO" ? QVariant(etiqueta.nomeTerminal)
                                              : QVariant(etiqueta.idLinhaProducao);
                });
            ParametrosNumero p;
            if (q.next()) {
                etiqueta.codigoFabricaCodBar = q.value(0).toString();
                p.formato = q.value(1).toString();
                p.imprimeEmpresa = q.value(2).toInt() == 1;
                resolucao_ = q.value(3).toInt() == 0 ? QStringLiteral("1") : q.value(4).toString();
            }
            q.finish();
            parametrosNumero_ = p;
        }
        const qint64 s = db.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA"));
        return FormataNumeroCaixa(s, parametrosNumero_->formato, parametrosNumero_->imprimeEmpresa,
                                  etiqueta.codigoFabricaCodBar);
    } catch (const db::DatabaseError&) {
        return QString();
    }
}

void TGeraEtiquetaTesteira::CancelaEtiqueta(const QString& Motivo) {
    if (secundariaPendente_) {
        registraFalhaSecundaria(Motivo);
        return;
    }
    cancelada_ = true;
    if (!etiqueta.geraLoteEntrada && !reimpressao_) {
        cancelamentoGuardado_ = true;
        return;  // nothing of this label was registered (a second copy, a reprint)
    }
    Cancelamento c;
    c.chave = entrada_ ? entrada_->chave + u'-' + QString::number(etiqueta.iteracaoEtiquetas)
                       : QUuid::createUuid().toString(QUuid::WithoutBraces);
    c.idLoteEntrada = etiqueta.idLoteEntradaGerado;
    c.numeroCaixa = etiqueta.numeroCaixa;
    c.nomeTerminal = etiqueta.nomeTerminal;
    c.motivo = Motivo;
    c.idItemConcluido = itemConcluido_;
    if (!contaCorrente_.isNull()) {
        c.idLoteAnteriorRep = etiqueta.idLoteAnteriorRep;
        c.idContaCorrente = contaCorrente_;
    }
    try {
        GravaCancelamento(*database_, c);
        cancelamentoGuardado_ = true;
    } catch (const db::DatabaseError&) {
        c.quando = QDateTime::currentDateTime();
        if (ambiente_->diario.isEmpty() || !DiarioCancelamentos(ambiente_->diario).Anota(c))
            qWarning("label %s: its cancellation could not be kept", qPrintable(c.numeroCaixa));
        else
            cancelamentoGuardado_ = true;
    }
}

// The printed box keeps its row; the secondary layout's failure is recorded once.
void TGeraEtiquetaTesteira::registraFalhaSecundaria(const QString& motivo) {
    if (falhaSecundariaRegistrada_)
        return;
    falhaSecundariaRegistrada_ = true;
    try {
        database_->execute(
            QStringLiteral(
                "INSERT INTO NORIX_PCP.LOTE_ENTRADA_FALHA_IMPRESSAO (ID_LOTE_ENTRADA_FALHA_IMPRESSAO, "
                "ID_LOTE_ENTRADA, NUMERO_CAIXA, NOME_TERMINAL, ID_LAYOUT_EXP, DATA_HORA, MOTIVO) "
                "VALUES (:id, :lote, :numero, :terminal, :layout, :agora, :motivo)"),
            {{QStringLiteral("id"),
              database_->nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_LOTE_ENTRADA_FALHA_IMPRESSAO"))},
             {QStringLiteral("lote"),
              etiqueta.idLoteEntradaGerado.isNull() ? etiqueta.idLoteEntrada : etiqueta.idLoteEntradaGerado},
             {QStringLiteral("numero"), etiqueta.numeroCaixa},
             {QStringLiteral("terminal"), etiqueta.nomeTerminal},
             {QStringLiteral("layout"), etiqueta.idLayoutImpressaoSecundaria},
             {QStringLiteral("agora"), agora()},
             {QStringLiteral("motivo"), motivo}});
    } catch (const db::DatabaseError& e) {
        qWarning("label %s: its secondary label's failure could not be recorded: %s",
                 qPrintable(etiqueta.numeroCaixa), qPrintable(e.driverText()));
    }
}

void TGeraEtiquetaTesteira::MostraMensagem(const QString& texto, int tamanhoFonte, bool somErro) {
    mensagemSincronizada = texto;
    tamanhoFonteMsg = tamanhoFonte;
    disparaSomErro = somErro;
    // While the label is being printed, a failure is recorded (cancelled) before the operator
    // hears of it.
    if (imprimindo_) {
        mensagensAdiadas_.append({texto, tamanhoFonte, somErro});
        return;
    }
    tela_->MostraMensagem(texto, tamanhoFonte, somErro);
}

void TGeraEtiquetaTesteira::imprime() {
    TImpressaoLayout impressao(*database_, etiqueta, *this, ambiente_->pastaTemporaria,
                               quantidadeEtiquetasInternas);
    if (resolucao_.isEmpty()) {
        try {
            resolucao_ = ResolucaoImpressora(*database_, etiqueta);  // once per job
        } catch (const db::DatabaseError&) {
        }
    }
    impressao.resolucao = resolucao_;
    impressao.layoutsLidos = &layouts_;  // once per job
    MarcaUltimoByteEnviado(0);
    try {
        gravaDiario(FaseEtiqueta::Enviando);
    } catch (const FalhaDiario& e) {
        // Not one byte without the journal knowing: the box is cancelled, not printed.
        etiquetaImpressa = false;
        CancelaEtiqueta(QStringLiteral("04-") + MensagemSemDiario(e.text));
        MostraMensagem(MensagemSemDiario(e.text), 12, true);
        return;
    }
    // A second copy is marked and recorded before it prints: the layout reads the mark.
    if (etiqueta.seta2ViaImpressa && !marcaSegundaVia()) {
        etiquetaImpressa = false;
        CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
        return;
    }
    imprimindo_ = true;
    bool impressa = false;
    // Once the primary label is out, the box exists: a failing secondary layout is recorded, not
    // cancelled (see CancelaEtiqueta).
    secundariaPendente_ = false;
    try {
        impressa = impressao.ImprimeLayout(false);
        // Sent but unconfirmed (the layout told the operator): the box is never cancelled for it.
        naoConfirmada_ = !impressa && impressao.envio == Envio::NaoConfirmado;
        if (impressa) {
            marcaUltimoByte();
            secundariaPendente_ = true;
            if (!impressao.ImprimeLayout(true) && !cancelada_)
                CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
            marcaUltimoByte();  // the secondary's, when it went out
        }
    } catch (const TrabalhoAbortado&) {
        // The layout does not exist: the label is cancelled (or its secondary failure recorded)
        // and the job ends.
        if (!cancelada_)
            CancelaEtiqueta(QStringLiteral("03-") + mensagemSincronizada);
        etiquetaImpressa = secundariaPendente_;
        secundariaPendente_ = false;
        if (!etiquetaImpressa)
            desfazSegundaVia();
        throw;
    } catch (const db::DatabaseError& e) {
        MostraMensagem(e.driverText(), 20, true);
        if (!cancelada_)
            CancelaEtiqueta(QStringLiteral("03-") + e.driverText());
    } catch (const printing::PrinterError& e) {
        // Bytes went out and the printer never confirmed the label: it may be on the box or
        // still come out, so the box is never cancelled for it.
        if (!e.bytesSent()) {
            MostraMensagem(e.detail(), 20, true);  // nothing went out: cancelled below
        } else if (secundariaPendente_) {
            registraFalhaSecundaria(QStringLiteral("04-") + e.detail());
        } else {
            naoConfirmada_ = true;
            mensagensAdiadas_.append(
                {MensagemCaixaNaoConfirmada(etiqueta.numeroCaixa, e.detail()), 12, true});
        }
    }
    impressa = impressa || secundariaPendente_;
    secundariaPendente_ = false;
    etiquetaImpressa = impressa;
    // A pallet label that did not go out: the pallet stays closed, the operator prints it again.
    if (!impressa && !naoConfirmada_ && etiqueta.ImprimePallet && !etiqueta.idPallet.isNull())
        MostraMensagem(MensagemEtiquetaPalletNaoImpressa(etiqueta.idPallet.toLongLong()), 20, true);
    if (!impressa && !cancelada_ && !naoConfirmada_)
        CancelaEtiqueta(QStringLiteral("04-Falha na impressão"));
    // A copy that never reached the printer leaves no trace; one sent but unconfirmed may be out.
    if (!impressa && !naoConfirmada_)
        desfazSegundaVia();
}

void TGeraEtiquetaTesteira::marcaUltimoByte() {
    if (const qint64 quando = UltimoByteEnviado())
        estado_->marcaUltimoByte(quando);
}

// The label's mark and the copy's record, in one transaction, before the copy prints; the
// mark's previous value is kept to be put back when nothing was printed.
bool TGeraEtiquetaTesteira::marcaSegundaVia() {
    db::Database& db = *database_;
    segundaVia_.reset();
    try {
        MarcaSegundaVia marca;
        db::WriteTransaction transacao(db);
        marca.anterior =
            db.scalar(QStringLiteral("SELECT SEGUNDA_VIA FROM NORIX_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = "
                                     ":numero_caixa ORDER BY ID_LOTE_ENTRADA DESC LIMIT 1"),
                      {{QStringLiteral("numero_caixa"), etiqueta.numeroCaixa}});
        db.execute(
            QStringLiteral(" update /*PRG #8214*/ norix_pcp.lote_entrada     set segunda_via = 1   where "
                           "numero_caixa = :numero_caixa "),
            {{QStringLiteral("numero_caixa"), etiqueta.numeroCaixa}});
        marca.id = db.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_SEGUNDA_VIA"));
        db.execute(
            QStringLiteral(
                " INSERT INTO NORIX_PCP.SEGUNDA_VIA (     ID_LOTE_ENTRADA,     "
                "ID_MOTIVO_SEGUNDA_VIA,     ESTACAO, ID_SEGUNDA_VIA)  VALUES (     :ID_LOTE_ENTRADA,      "
                ":ID_MOTIVO_SEGUNDA_VIA,     :ESTACAO, :ID_SEGUNDA_VIA )"),
            {{QStringLiteral("ID_LOTE_ENTRADA"),
              etiqueta.idLoteEntrada.isNull() ? QVariant() : QVariant(etiqueta.idLoteEntrada.toDouble())},
             {QStringLiteral("ID_MOTIVO_SEGUNDA_VIA"),
              etiqueta.idMotivoSegundaVia.isNull() ? QVariant()
                                                   : QVariant(etiqueta.idMotivoSegundaVia.toDouble())},
             {QStringLiteral("ESTACAO"), etiqueta.nomeTerminal},
             {QStringLiteral("ID_SEGUNDA_VIA"), marca.id}});
        transacao.commit();
        segundaVia_ = marca;
        return true;
    } catch (const db::DatabaseError& e) {
        MostraMensagem(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + e.driverText(), 12, true);
        return false;
    }
}

// A copy that was not printed: its record goes and the label's mark is what it was, together.
void TGeraEtiquetaTesteira::desfazSegundaVia() {
    if (!segundaVia_)
        return;
    const MarcaSegundaVia marca = *std::exchange(segundaVia_, std::nullopt);
    db::Database& db = *database_;
    try {
        db::WriteTransaction transacao(db);
        db.execute(QStringLiteral("DELETE FROM NORIX_PCP.SEGUNDA_VIA WHERE ID_SEGUNDA_VIA = :id"),
                   {{QStringLiteral("id"), marca.id}});
        db.execute(
            QStringLiteral(" update /*PRG #8214*/ norix_pcp.lote_entrada     set segunda_via = :anterior   "
                           "where numero_caixa = :numero_caixa "),
            {{QStringLiteral("anterior"), marca.anterior.isNull() ? QVariant(0) : marca.anterior},
             {QStringLiteral("numero_caixa"), etiqueta.numeroCaixa}});
        transacao.commit();
    } catch (const db::DatabaseError& e) {
        qWarning("label %s: its unprinted second copy could not be taken back: %s",
                 qPrintable(etiqueta.numeroCaixa), qPrintable(e.driverText()));
    }
}

void TGeraEtiquetaTesteira::confirma() {
    tela_->AvancaBarraProgresso();
    tela_->AtualizaStatusImpressas(QStringLiteral("Etiquetas Impressas: %1 de %2")
                                       .arg(etiqueta.iteracaoEtiquetas)
                                       .arg(etiqueta.qtdEtiquetas));
    tela_->AtualizaConsultas();
    if (!validouEtq) {
        etiqueta.retornoValidacaoTesteira = etiquetaImpressa;
        return;
    }
    if (!etiquetaImpressa && etiqueta.imprimeTesteira) {
        etiqueta.retornoValidacaoTesteira = false;
        return;
    }
    tela_->MostraConfirmaPesagem();
    if (!estado_->pressaSolicitada())
        seam::sleep(ambiente_->esperaConfirmacao);
    tela_->EscondeConfirmaPesagem();
}

}  // namespace norix::labels
