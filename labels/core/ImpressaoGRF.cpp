/*
 * Sends stored GRF files to a printer port and logs each send in the database. The chosen port is
 * kept in a one-line file ("[PORTA] name"), written by GravaPortaGRF and read by LePortaGRF.
 * ImpressaoGRF works through five queries: AbrePacotes lists the packages and marks those linked
 * to the layouts listed in CLAUSULA_IN under key 99. The marking methods change the SELECIONADO
 * column, and PreparaArquivos writes the marked package ids under key 1 and reopens the file list.
 * EnviaArquivos then sends each marked file and inserts a log row for it, so PreparaArquivos must
 * run before it; Sair clears key 99.
 */
#include "ImpressaoGRF.h"

#include "Rotinas.h"
#include "U_RotinasBanco.h"
#include "database/Database.h"
#include "database/DatabaseError.h"
#include "printing/PrinterChannel.h"
#include "seam/Seam.h"
#include "settings/TerminalRights.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace norix::labels {

namespace {

const QString kCaption = QStringLiteral("Saída da Produção");
const QString kPortaNaoSelecionada = QStringLiteral("A porta de impressão não foi selecionada!");
const QString kSelecionado = QStringLiteral("SELECIONADO");
const QString kStatus = QStringLiteral("STATUS");
// Keys of NORIX.CLAUSULA_IN: 1 holds the chosen package ids that Q_GrfItem's subquery reads, and
// 99 matches the "CHAVE = 99" filter of Q_Layout and Q_ExpGRF.
constexpr int kChavePacotes = 1;
constexpr int kChaveLayouts = 99;
// The file holds one short line; anything longer is no port file of ours.
constexpr qint64 kTamanhoMaximoArquivoPorta = 4096;

// Rules passed to marcaTodos, each mapping a row's current SELECIONADO value to the new one.
// invertido turns 0 into 1 and any other value into 0.
int marcado(int) {
    return 1;
}
int desmarcado(int) {
    return 0;
}
int invertido(int atual) {
    return atual == 0 ? 1 : 0;
}

bool portaGenerica(const QString& porta) {
    return porta.compare(QStringLiteral("GENERIC"), Qt::CaseInsensitive) == 0;
}

// A database error gives its own message; any other exception gives what().
QString erroDe(const std::exception& e) {
    if (const auto* banco = dynamic_cast<const db::DatabaseError*>(&e))
        return banco->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

// GENERIC is offered here but is refused by EnviaArquivos, which reports it as an invalid port.
QStringList PortasGRFOferecidas() {
    return {QStringLiteral("PRN"),  QStringLiteral("TSPRN"), QStringLiteral("GENERIC"),
            QStringLiteral("LPT1"), QStringLiteral("LPT2"),  QStringLiteral("LPT3"),
            QStringLiteral("LPT4"), QStringLiteral("COM1"),  QStringLiteral("COM2"),
            QStringLiteral("COM3"), QStringLiteral("COM4")};
}

QString ArquivoPortaGRF() {
    const QString pasta = PastaTemporaria();
    // Empty when there is no temporary folder, and LePortaGRF and GravaPortaGRF then fail.
    return pasta.isEmpty() ? QString() : pasta + kArquivoPortaGRF;
}

std::optional<QString> LePortaGRF(const QString& arquivo) {
    if (arquivo.isEmpty())
        return std::nullopt;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kTamanhoMaximoArquivoPorta)
        return std::nullopt;
    const QString linha =
        QString::fromUtf8(f.readLine(kTamanhoMaximoArquivoPorta)).remove(u'\n').remove(u'\r');
    // mid(7) skips "[PORTA]": "[PORTA] LPT1\r\n" loses its line end, becomes " LPT1" and is
    // trimmed to "LPT1". A line of 7 characters or fewer gives an empty port and nullopt.
    const QString porta = linha.mid(7).trimmed();
    if (porta.isEmpty())
        return std::nullopt;
    return porta;
}

std::optional<QString> RecusaPortaGRF(const QString& porta) {
    const QString nome = porta.trimmed();
    // No refusal for an empty name, for GENERIC, or for a port that resolvePort maps to a channel.
    // Any other name gets the rights-refused text.
    if (nome.isEmpty() || portaGenerica(nome) || printing::resolvePort(nome))
        return std::nullopt;
    return settings::rightRefusedText(QStringLiteral("imprimir na porta \"%1\"").arg(nome));
}

bool GravaPortaGRF(const QString& porta, const QString& arquivo) {
    if (arquivo.isEmpty())
        return false;
    // QSaveFile replaces the file only on commit, so a failed write leaves the previous port file
    // as it was. No line end is written, and LePortaGRF reads the line either way.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray linha = (QStringLiteral("[PORTA] ") + porta).toUtf8();
    return f.write(linha) == linha.size() && f.commit();
}

ImpressaoGRF::ImpressaoGRF(QObject* dono)
    : Q_Grf(new db::Query(db::kDataBase, dono)),
      Q_Layout(new db::Query(db::kDataBase, dono)),
      Q_ExpGRF(new db::Query(db::kDataBase, dono)),
      Q_GrfItem(new db::Query(db::kDataBase, dono)),
      Q_ArqGRF(new db::Query(db::kDataBase, dono)) {
    // SELECIONADO starts at 0 for every package; AbrePacotes then marks those linked to the listed
    // layouts.
    Q_Grf->setSql(QStringList{QStringLiteral("SELECT 0 SELECIONADO,"), QStringLiteral("       P.*"),
                              QStringLiteral("FROM NORIX_PCP.PACOTE_GRF P"),
                              QStringLiteral("ORDER BY P.ID_PACOTE_GRF")});
    Q_Layout->setSql(QStringList{
        QStringLiteral("SELECT L.ID_LAYOUT_EXP, L.DESCRICAO"),
        QStringLiteral("  FROM NORIX_VEN.LAYOUT_EXP L"),
        QStringLiteral(
            " WHERE L.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 99)"),
        QStringLiteral(" ORDER BY L.ID_LAYOUT_EXP")});
    Q_ExpGRF->setSql(QStringList{
        QStringLiteral("SELECT G.ID_PACOTE_GRF"), QStringLiteral("  FROM NORIX_VEN.LAYOUT_EXP_GRF G"),
        QStringLiteral(
            " WHERE G.ID_LAYOUT_EXP IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 99)"),
        QStringLiteral(" ORDER BY G.ID_PACOTE_GRF")});
    // Every file starts selected (1) with an empty STATUS. EnviaArquivos clears the mark of each
    // file sent and fills in STATUS.
    Q_GrfItem->setSql(QStringList{
        QStringLiteral("SELECT 1 SELECIONADO, G.ID_ARQUIVOS_GRF, G.NOME_ARQUIVO, '' STATUS"),
        QStringLiteral("      ,P.DESCRICAO DESCRICAO_PACOTE"),
        QStringLiteral("  FROM NORIX_PCP.ARQUIVOS_GRF G"),
        QStringLiteral("  JOIN NORIX_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF"),
        QStringLiteral(
            " WHERE G.ID_PACOTE_GRF IN (SELECT C.NUMERO FROM NORIX.CLAUSULA_IN C WHERE C.CHAVE = 1)"),
        QStringLiteral(" ORDER BY G.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF")});
    Q_ArqGRF->setSql(QStringList{QStringLiteral("SELECT ARQUIVO"),
                                 QStringLiteral("FROM NORIX_PCP.ARQUIVOS_GRF "),
                                 QStringLiteral("WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF")});
}

bool ImpressaoGRF::AbrePacotes() {
    Q_Grf->close();
    Q_Grf->open();
    Q_Layout->close();
    Q_Layout->open();
    Q_ExpGRF->close();
    Q_ExpGRF->open();
    // Each linked package id is looked up in Q_Grf and marked. An id that Q_Grf does not hold is
    // skipped.
    for (Q_ExpGRF->first(); !Q_ExpGRF->eof(); Q_ExpGRF->next())
        if (Q_Grf->locate(QStringLiteral("ID_PACOTE_GRF"),
                          Q_ExpGRF->fieldByName(QStringLiteral("ID_PACOTE_GRF"))))
            Q_Grf->setFieldValue(kSelecionado, 1);
    Q_ExpGRF->close();
    Q_Grf->first();
    // Leaves the cursor on the first package and returns false when there are none.
    return !Q_Grf->isEmpty();
}

void ImpressaoGRF::marcaTodos(int (*novo)(int atual)) {
    // Remembers the current row so that the cursor returns to it after every row has been
    // rewritten.
    const int atual = Q_Grf->recNo();
    for (Q_Grf->first(); !Q_Grf->eof(); Q_Grf->next())
        Q_Grf->setFieldValue(kSelecionado, novo(Q_Grf->fieldByName(kSelecionado).toInt()));
    if (!Q_Grf->isEmpty())
        Q_Grf->moveTo(atual);
}

void ImpressaoGRF::SelecionarTodos() {
    marcaTodos(marcado);
}

void ImpressaoGRF::DesmarcarTodos() {
    marcaTodos(desmarcado);
}

void ImpressaoGRF::InverterSelecao() {
    marcaTodos(invertido);
}

std::optional<QString> ImpressaoGRF::PreparaArquivos(const QString& arquivoPorta) {
    // Key 1 is cleared first so that the file list reflects only this call's marks. The clear also
    // happens when no port is set.
    module::LimpaClausulaIn(kChavePacotes);
    const std::optional<QString> porta = LePortaGRF(arquivoPorta);
    if (!porta) {
        seam::message(kCaption, kPortaNaoSelecionada, seam::Icon::Error);
        return std::nullopt;
    }
    // Every marked package id goes under key 1, which Q_GrfItem's subquery reads when it is
    // reopened below.
    for (Q_Grf->first(); !Q_Grf->eof(); Q_Grf->next())
        if (Q_Grf->fieldByName(kSelecionado).toInt() == 1)
            module::InsereClausulaIn(kChavePacotes,
                                     Q_Grf->fieldByName(QStringLiteral("ID_PACOTE_GRF")).toLongLong());
    Q_Grf->first();
    Q_GrfItem->close();
    Q_GrfItem->open();
    if (Q_GrfItem->isEmpty()) {
        seam::message(kCaption, QStringLiteral("É Necessário selecionar ao menos um pacote com arquivo!"),
                      seam::Icon::Warning);
        return std::nullopt;
    }
    // Returns the port that was read, so that EnviaArquivos sends to the same one.
    return porta;
}

ResultadoEnvioGRF ImpressaoGRF::EnviaArquivos(const QString& porta) {
    ResultadoEnvioGRF resultado;
    bool algum = false;
    // Checks by record index without moving the cursor, and stops at the first marked file.
    for (int i = 0; i < Q_GrfItem->recordCount() && !algum; ++i)
        algum = Q_GrfItem->value(i, Q_GrfItem->fieldIndex(kSelecionado)).toInt() == 1;
    if (!algum) {
        seam::message(kCaption, QStringLiteral("É Necessário selecionar ao menos um arquivo!"),
                      seam::Icon::Warning);
        return resultado;
    }
    const QString terminal = module::NomeTerminal();
    db::Database& banco = Q_ArqGRF->database();
    // The log's time is the server's, read once: each file adds the time elapsed since.
    const QDateTime inicioServidor = banco.serverTime();
    const qint64 inicio = seam::monotonicMilliseconds();

    for (Q_GrfItem->first(); !Q_GrfItem->eof(); Q_GrfItem->next()) {
        if (Q_GrfItem->fieldByName(kSelecionado).toInt() != 1)
            continue;
        const QString nome = Q_GrfItem->asString(QStringLiteral("NOME_ARQUIVO"));
        const auto falhou = [&](const QString& linha) {
            resultado.linhas << linha;
            Q_GrfItem->setFieldValue(kStatus, QStringLiteral("Falhou"));
            ++resultado.falhas;
        };
        // The port is checked per file, so a bad port fails every selected file, and a GENERIC
        // port shows its message once for each file.
        if (portaGenerica(porta)) {
            const QString erro = QStringLiteral("Porta inválida! (") + porta + u')';
            seam::message(kCaption, erro, seam::Icon::Error);
            falhou(QStringLiteral("FALHA: ") + erro + QStringLiteral(". Arquivo ") + nome);
            continue;
        }
        const std::optional<printing::Channel> canal = printing::resolvePort(porta);
        // A port that resolvePort does not map is logged as access denied.
        if (!canal) {
            falhou(QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome);
            continue;
        }
        // A fetch or send failure fails only this file and the loop goes on. Q_ArqGRF is closed on
        // every path so the next file can set its parameter.
        try {
            Q_ArqGRF->close();
            Q_ArqGRF->setParam(QStringLiteral("ID_ARQUIVOS_GRF"),
                               Q_GrfItem->fieldByName(QStringLiteral("ID_ARQUIVOS_GRF")));
            Q_ArqGRF->open();
            const QByteArray conteudo = Q_ArqGRF->asString(QStringLiteral("ARQUIVO")).toUtf8();
            Q_ArqGRF->close();
            printing::send(*canal, conteudo);
        } catch (const printing::PrinterError& e) {
            Q_ArqGRF->close();
            // A failure to open the port is reported as access denied; failures at other stages
            // carry the printer's detail.
            falhou(e.stage() == printing::Stage::Open
                       ? QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome
                       : QStringLiteral("FALHA: ") + e.detail() + QStringLiteral(". Arquivo ") + nome);
            continue;
        } catch (const std::exception& e) {
            Q_ArqGRF->close();
            falhou(QStringLiteral("FALHA: ") + erroDe(e) + QStringLiteral(". Arquivo ") + nome);
            continue;
        }
        // Sent: the file is done whatever becomes of its log row, so it is never sent again for
        // a log that failed.
        Q_GrfItem->setFieldValue(kSelecionado, 0);
        try {
            // The logged time is the server's start time plus the monotonic time elapsed: server
            // time 10:00:00.000 plus 2500 ms logs 10:00:02.500.
            registraEnvio(porta, terminal, inicioServidor.addMSecs(seam::monotonicMilliseconds() - inicio));
            resultado.linhas << QStringLiteral("SUCESSO: Arquivo ") + nome + QStringLiteral(" OK!");
            Q_GrfItem->setFieldValue(kStatus, QStringLiteral("Enviado com sucesso!"));
        } catch (const std::exception& e) {
            resultado.linhas << QStringLiteral("SUCESSO: Arquivo ") + nome +
                                    QStringLiteral(" OK! Envio não registrado: ") + erroDe(e);
            Q_GrfItem->setFieldValue(kStatus, QStringLiteral("Enviado, sem registro!"));
            // Counted apart from falhas, so AvisaConclusao reports success when files were sent
            // but not logged.
            ++resultado.semRegistro;
        }
    }
    // Returns the cursor to the first file for display.
    Q_GrfItem->first();
    return resultado;
}

// Reads the current row of Q_GrfItem, so it must be called while the cursor is on the file just
// sent.
void ImpressaoGRF::registraEnvio(const QString& porta, const QString& terminal, const QDateTime& quando) {
    db::Database& banco = Q_ArqGRF->database();
    // The row id is taken from the sequence before the insert and bound as :id.
    const qint64 id = banco.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO"));
    banco.execute(
        QStringLiteral("INSERT INTO NORIX_PCP.ARQUIVOS_GRF_IMPRESSAO"
                       " (ID_ARQUIVOS_GRF_IMPRESSAO, ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO,"
                       "  DATA_IMPRESSAO, USUARIO_IMPRESSAO, ESTACAO_TRABALHO, PORTA_IMPRESSAO)"
                       " VALUES (:id, :id_arquivos_grf, :descricao_pacote, :nome_arquivo,"
                       "  :data_impressao, :usuario_impressao, :estacao_trabalho, :porta_impressao)"),
        {{QStringLiteral("id"), id},
         {QStringLiteral("id_arquivos_grf"), Q_GrfItem->fieldByName(QStringLiteral("ID_ARQUIVOS_GRF"))},
         {QStringLiteral("descricao_pacote"), Q_GrfItem->fieldByName(QStringLiteral("DESCRICAO_PACOTE"))},
         {QStringLiteral("nome_arquivo"), Q_GrfItem->fieldByName(QStringLiteral("NOME_ARQUIVO"))},
         {QStringLiteral("data_impressao"), quando},
         {QStringLiteral("usuario_impressao"), banco.currentUser().trimmed()},
         {QStringLiteral("estacao_trabalho"), terminal},
         {QStringLiteral("porta_impressao"), porta}});
}

void ImpressaoGRF::AvisaConclusao(const ResultadoEnvioGRF& resultado) {
    if (resultado.falhas > 0)
        seam::message(
            kCaption,
            QStringLiteral("Procedimento de Envio concluído com falhas, verifique e tente novamente!"),
            seam::Icon::Warning);
    else
        seam::message(kCaption, QStringLiteral("Procedimento de Envio concluído!"), seam::Icon::Information);
}

void ImpressaoGRF::Sair() {
    // Clears key 99, the layout list that Q_Layout and Q_ExpGRF filter on.
    module::LimpaClausulaIn(kChaveLayouts);
}

}  // namespace norix::labels
