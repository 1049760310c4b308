// The terminal's label journal and what it keeps of the promise (every box registered once, under
// one number, with exactly one label): on both backends, against the real label job, a loopback
// printer capture, and label jobs run in a child process that is killed at a chosen step.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "PendenciasEtiquetas.h"
#include "ScriptedSeam.h"
#include "TF_CaixasPendentes.h"
#include "TestSupport.h"
#include "TrabalhoEtiquetas.h"
#include "U_GeraEtiquetaProducao.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

namespace norix::labels {
namespace {

// The decision a button of the pending-box dialog stands for.
DecisaoPendencia decisaoDo(TF_CaixasPendentes& d, QPushButton* b) {
    for (const DecisaoPendencia decisao : {DecisaoPendencia::Imprimir, DecisaoPendencia::Cancelar,
                                           DecisaoPendencia::JaEtiquetada, DecisaoPendencia::Ciente})
        if (d.botao(decisao) == b)
            return decisao;
    return DecisaoPendencia::Ciente;
}

const QString kModelo = QStringLiteral("^XA^FD<<CAIXA>>^XZ");
const QString kDados = QStringLiteral("SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL");

TEtiqueta caixa(const QString& impressora) {
    return test::CaixaDaPlanta(impressora);
}

TEST(DiarioEtiquetas, AnEntryKeepsTheWholeRequestInAPrivateFolder) {
    const QString pasta = test::temporaryFolder() + QStringLiteral("/diario-entrada");
    DiarioEtiquetas diario(pasta);
    ASSERT_TRUE(diario.Prepara());
    EntradaDiario e;
    e.chave = DiarioEtiquetas::NovaChave();
    e.banco = QStringLiteral("sqlite:/x.db");
    e.criada = QDateTime::currentDateTime();
    e.fase = FaseEtiqueta::Registrada;
    e.etiqueta = caixa(QStringLiteral("127.0.0.1:9100"));
    e.etiqueta.dataAbate = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
    e.etiqueta.idLoteAnteriorRep = qint64(77);
    e.etiqueta.sexo = QStringLiteral("M");
    e.etiqueta.listaLoteAbate = {{qint64(5), 3}};
    e.etiqueta.etiquetasInternasLidas = {1, 2};
    e.etiqueta.parametrosAdicionais = {{QStringLiteral("A"), QStringLiteral("b")}};
    e.numeroCaixa = QStringLiteral("000000123");
    e.idLoteEntrada = qint64(9);
    e.idTransacao = QStringLiteral("7781");
    ASSERT_TRUE(diario.Grava(e));

    const QList<EntradaDiario> lidas = diario.Pendentes(e.banco);
    ASSERT_EQ(lidas.size(), 1);
    const EntradaDiario& l = lidas[0];
    EXPECT_EQ(l.fase, FaseEtiqueta::Registrada);
    EXPECT_EQ(l.numeroCaixa, e.numeroCaixa);
    EXPECT_EQ(l.idLoteEntrada.toLongLong(), 9);
    EXPECT_EQ(l.idTransacao.toString(), QStringLiteral("7781"));
    EXPECT_EQ(l.etiqueta.pesoLiquido, 12.5);
    EXPECT_EQ(l.etiqueta.portaImpressora, e.etiqueta.portaImpressora);
    EXPECT_EQ(l.etiqueta.dataProducao, e.etiqueta.dataProducao);
    EXPECT_EQ(l.etiqueta.dataAbate.metaType(), e.etiqueta.dataAbate.metaType());
    EXPECT_EQ(l.etiqueta.dataAbate, e.etiqueta.dataAbate);
    EXPECT_EQ(l.etiqueta.idLoteAnteriorRep, e.etiqueta.idLoteAnteriorRep);
    EXPECT_EQ(l.etiqueta.sexo, e.etiqueta.sexo);
    EXPECT_TRUE(l.etiqueta.idLocalProducao.isNull());
    ASSERT_EQ(l.etiqueta.listaLoteAbate.size(), 1);
    EXPECT_EQ(l.etiqueta.listaLoteAbate[0].idLoteAbate.toLongLong(), 5);
    EXPECT_EQ(l.etiqueta.etiquetasInternasLidas, e.etiqueta.etiquetasInternasLidas);
    EXPECT_EQ(l.etiqueta.parametrosAdicionais, e.etiqueta.parametrosAdicionais);
    EXPECT_TRUE(diario.Pendentes(QStringLiteral("sqlite:/outro.db")).isEmpty()) << "another database's";

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(pasta + u'/' + e.chave + QStringLiteral(".json")).constData(), &info),
              0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A file cut short by a crash, or a temporary one, is not an entry.
    QFile cortado(pasta + QStringLiteral("/cortado.json"));
    ASSERT_TRUE(cortado.open(QIODevice::WriteOnly));
    cortado.write("{\"chave\":\"cortado\",\"fa");
    cortado.close();
    EXPECT_EQ(diario.Pendentes().size(), 1);

    ASSERT_TRUE(diario.Remove(e.chave));
    EXPECT_TRUE(diario.Pendentes(e.banco).isEmpty());

    // A folder that cannot be made says why.
    QFile arquivo(test::temporaryFolder() + QStringLiteral("/um-arquivo"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    QString erro;
    EXPECT_FALSE(DiarioEtiquetas(arquivo.fileName() + QStringLiteral("/diario")).Prepara(&erro));
    EXPECT_FALSE(erro.isEmpty());
}

// A job's entry is started when its box is queued and each later step adds a state after the
// earlier ones: the entry is its last whole state, a state cut short by a crash leaves the one
// before it, and a file of another shape (an entry written whole) is rewritten whole.
TEST(DiarioEtiquetas, AnEntryIsItsLastWholeState) {
    const QString pasta = test::temporaryFolder() + QStringLiteral("/diario-estados");
    DiarioEtiquetas diario(pasta);
    ASSERT_TRUE(diario.Prepara());
    EntradaDiario e;
    e.chave = DiarioEtiquetas::NovaChave();
    e.banco = QStringLiteral("sqlite:/x.db");
    e.criada = QDateTime::currentDateTime();
    e.etiqueta = caixa(QStringLiteral("127.0.0.1:9100"));
    const QString arquivo = pasta + u'/' + e.chave + QStringLiteral(".json");
    const auto lida = [&] {
        const QList<EntradaDiario> lidas = diario.Pendentes(e.banco);
        return lidas.size() == 1 ? lidas[0] : EntradaDiario{};
    };

    ASSERT_TRUE(diario.Inicia(e));
    EXPECT_EQ(lida().fase, FaseEtiqueta::Enfileirada);
    EXPECT_FALSE(DiarioEtiquetas(pasta).Inicia(e)) << "an entry is started once";

    e.fase = FaseEtiqueta::Registrada;
    e.numeroCaixa = QStringLiteral("000000321");
    e.idLoteEntrada = qint64(21);
    ASSERT_TRUE(diario.Grava(e));
    e.fase = FaseEtiqueta::Enviando;
    ASSERT_TRUE(diario.Grava(e));
    EXPECT_EQ(lida().fase, FaseEtiqueta::Enviando);
    EXPECT_EQ(lida().numeroCaixa, e.numeroCaixa);
    EXPECT_EQ(lida().idLoteEntrada.toLongLong(), 21);
    EXPECT_EQ(lida().etiqueta.pesoLiquido, e.etiqueta.pesoLiquido);
    EXPECT_EQ(QFileInfo(arquivo).size() % 4096, 0) << "each state in whole blocks";

    // The next state cut short by a crash: the entry is still the one before it.
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("{\"chave\":\"" + e.chave.toLatin1() + "\",\"fase\":\"impre");
        f.write(QByteArray(100, '\0'));
    }
    EXPECT_EQ(lida().fase, FaseEtiqueta::Enviando);

    // A file that is not a series of whole blocks (the one just cut short) is written whole again.
    e.fase = FaseEtiqueta::Impressa;
    ASSERT_TRUE(DiarioEtiquetas(pasta).Grava(e));
    EXPECT_EQ(lida().fase, FaseEtiqueta::Impressa);
    EXPECT_EQ(QFileInfo(arquivo).size(), 4096);
    EXPECT_FALSE(QFileInfo::exists(arquivo + QStringLiteral(".tmp")));

    ASSERT_TRUE(diario.Remove(e.chave));
    EXPECT_TRUE(diario.Pendentes().isEmpty());
}

// Box after box, the file of a cleared entry serves the next entry of the folder: each entry reads
// as itself alone, a cleared one is never offered again, and the folder does not fill up with
// files. A file taken for a new entry and not yet written when the process died (it still holds a
// cleared entry) is no entry.
TEST(DiarioEtiquetas, ClearedEntriesLeaveNothingToOfferAndServeTheNextOnes) {
    const QString pasta = test::temporaryFolder() + QStringLiteral("/diario-reuso");
    DiarioEtiquetas diario(pasta);
    ASSERT_TRUE(diario.Prepara());
    const QString banco = QStringLiteral("sqlite:/x.db");
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        EntradaDiario e;
        e.chave = DiarioEtiquetas::NovaChave();
        e.banco = banco;
        e.criada = QDateTime::currentDateTime();
        e.etiqueta = caixa(QStringLiteral("127.0.0.1:9100"));
        e.etiqueta.pesoLiquido = n;
        ASSERT_TRUE(DiarioEtiquetas(pasta).Inicia(e));
        QList<EntradaDiario> lidas = diario.Pendentes(banco);
        ASSERT_EQ(lidas.size(), 1);
        EXPECT_EQ(lidas[0].chave, e.chave);
        EXPECT_EQ(lidas[0].fase, FaseEtiqueta::Enfileirada);
        EXPECT_TRUE(lidas[0].numeroCaixa.isEmpty()) << "nothing of the box before it";
        EXPECT_EQ(lidas[0].etiqueta.pesoLiquido, n);
        e.fase = FaseEtiqueta::Enviando;
        e.numeroCaixa = QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0'));
        ASSERT_TRUE(diario.Grava(e));
        EXPECT_EQ(diario.Pendentes(banco).value(0).numeroCaixa, e.numeroCaixa);
        ASSERT_TRUE(diario.Remove(e.chave));
        EXPECT_TRUE(diario.Pendentes(banco).isEmpty());
    }
    EXPECT_LE(QDir(pasta).entryList(QDir::Files).size(), 8);

    // A process that died between taking a file for its box and writing the box into it.
    const QString tomado = pasta + u'/' + DiarioEtiquetas::NovaChave() + QStringLiteral(".json");
    const QStringList guardados = QDir(pasta).entryList(QDir::Files);
    ASSERT_FALSE(guardados.isEmpty());
    ASSERT_TRUE(QFile::rename(pasta + u'/' + guardados.first(), tomado));
    EXPECT_TRUE(diario.Pendentes().isEmpty());
}

// The station's side of a job: what it was told.
class Tela : public TelaEtiquetas {
public:
    void MostraMensagem(const QString& texto, int, bool) override {
        if (aoMostrar)
            aoMostrar(texto);
        mensagens << texto;
    }
    QStringList mensagens;
    std::function<void(const QString&)> aoMostrar;
};

class LabelJournal : public test::LabelFixture {
protected:
    // The line, order, item, lot and layout 30 the boxes are made for.
    static void planta(db::Database& em) {
        for (const char* sql : {
                 "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
                 "CODIGO_FABRICA) "
                 "VALUES (1, 1, 'Desossa', '7')",
                 "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) VALUES (500, "
                 "1, "
                 "'A')",
                 "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, "
                 "SEQUENCIAL_PRODUTO, "
                 "SITUACAO, QUANTIDADE_PRODUZIR, QUANTIDADE_PRODUZIDA) VALUES (600, 500, 101, 'A', 100000, "
                 "0)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) "
                 "VALUES (1, 1, 42, 'Lote 42')",
             })
            em.execute(QString::fromUtf8(sql));
        layoutEm(em, 30, kDados, kModelo);
    }

    void SetUp() override {
        LabelFixture::SetUp();
        planta(db());
        ambiente.pastaTemporaria = folder;
        ambiente.diario = folder + QStringLiteral("/cancelamentos.jsonl");
        ambiente.pastaDiario = folder + QStringLiteral("/diario");
    }

    QStringList coluna(const QString& sql) {
        db::Query q(db());
        q.setSql(sql);
        q.open();
        QStringList valores;
        for (q.first(); !q.eof(); q.next())
            valores << q.value(q.recNo(), 0).toString();
        return valores;
    }
    QStringList vivas() {
        return coluna(
            QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA ORDER BY ID_LOTE_ENTRADA"));
    }
    QStringList canceladas() {
        return coluna(QStringLiteral(
            "SELECT NUMERO_CAIXA FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO ORDER BY ID_LOTE_ENTRADA_CANCELADO"));
    }
    QStringList confirmadas(const QString& origem = {}) {
        return coluna(QStringLiteral("SELECT NUMERO_CAIXA FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO") +
                      (origem.isEmpty() ? QString() : QStringLiteral(" WHERE ORIGEM = '%1'").arg(origem)) +
                      QStringLiteral(" ORDER BY ID_LOTE_ENTRADA"));
    }
    QStringList impressas() {
        QStringList lista;
        static const QRegularExpression numero(QStringLiteral("\\^FD([^\\^]*)\\^XZ"));
        for (const QByteArray& job : printer.jobs())
            lista << numero.match(QString::fromUtf8(job)).captured(1);
        return lista;
    }
    QList<EntradaDiario> pendentes() {
        return DiarioEtiquetas(ambiente.pastaDiario).Pendentes(IdentidadeBanco(db().settings()));
    }

    // The promise, whatever happened: every live box has its confirmed label or a decision
    // pending in the journal; no cancelled box has a label; numbers are unique; every label at the
    // printer is of a registered box.
    void verificaPromessa() {
        const QStringList linhas = vivas();
        EXPECT_EQ(QSet<QString>(linhas.begin(), linhas.end()).size(), linhas.size()) << "numbers unique";
        QStringList emDecisao;
        for (const EntradaDiario& e : pendentes())
            emDecisao << e.numeroCaixa;
        const QStringList ok = confirmadas();
        for (const QString& n : linhas)
            EXPECT_TRUE(ok.contains(n) || emDecisao.contains(n))
                << "box without label or decision: " << n.toStdString();
        const QStringList c = canceladas();
        const QStringList labels = impressas();
        for (const QString& n : c) {
            EXPECT_FALSE(linhas.contains(n)) << n.toStdString();
            EXPECT_FALSE(labels.contains(n)) << "a cancelled box has a label: " << n.toStdString();
        }
        for (const QString& n : labels)
            EXPECT_TRUE(linhas.contains(n)) << "a label for a box not registered: " << n.toStdString();
    }

    // Runs `jobs` boxes on a station's label worker in a child process, killed at `killAt`.
    void mataNoPasso(const QString& killAt, int jobs) {
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const db::ConnectionSettings& s = settings();
        env.insert(QStringLiteral("NORIX_JOURNAL_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("NORIX_TEST_KILL_AT"), killAt);
        env.insert(QStringLiteral("NORIX_CHILD_BACKEND"),
                   isSqlite() ? QStringLiteral("sqlite") : QStringLiteral("pg"));
        env.insert(QStringLiteral("NORIX_CHILD_DATABASE"), s.database);
        env.insert(QStringLiteral("NORIX_CHILD_HOST"), s.host);
        env.insert(QStringLiteral("NORIX_CHILD_PORT"), QString::number(s.port));
        env.insert(QStringLiteral("NORIX_CHILD_USER"), s.user);
        env.insert(QStringLiteral("NORIX_CHILD_PASSWORD"), s.password);
        env.insert(QStringLiteral("NORIX_CHILD_PRINTER"), printer.address());
        env.insert(QStringLiteral("NORIX_CHILD_FOLDER"), folder);
        env.insert(QStringLiteral("NORIX_CHILD_JOBS"), QString::number(jobs));
        filho.setProcessEnvironment(env);
        filho.setProcessChannelMode(QProcess::ForwardedChannels);
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LabelJournalChild.*")});
        ASSERT_TRUE(filho.waitForFinished(120000));
        EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit)
            << "the child was to be killed at " << killAt.toStdString();
    }

    test::ScriptedSeam seam;
    Tela tela;
    AmbienteTrabalho ambiente;
};

TEST_P(LabelJournal, AConfirmedLabelHasItsConfirmationRowAndLeavesNoEntry) {
    auto job = TGeraEtiquetaTesteira::CriarEtq(caixa(printer.address()), false);
    TEtiqueta e = caixa(printer.address());
    e.qtdEtiquetas = 2;
    job = TGeraEtiquetaTesteira::CriarEtq(e, false);
    job->Execute(db(), tela, ambiente);
    EXPECT_TRUE(tela.mensagens.isEmpty()) << tela.mensagens.join(u'\n').toStdString();
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_EQ(vivas().size(), 2);
    EXPECT_EQ(confirmadas(QStringLiteral("IMPRESSORA")), vivas());
    EXPECT_TRUE(pendentes().isEmpty());
    verificaPromessa();
}

// Nothing reached the printer: the box is cancelled before the operator reads why.
TEST_P(LabelJournal, PrinterFailingBeforeAnyByteCancelsTheBoxBeforeTheMessage) {
    printer.setMode(tools::PrinterCapture::Mode::Refuse);
    int vivasNaMensagem = -1;
    QStringList canceladasNaMensagem;
    tela.aoMostrar = [&](const QString&) {
        vivasNaMensagem = int(vivas().size());
        canceladasNaMensagem = canceladas();
    };
    TGeraEtiquetaTesteira::CriarEtq(caixa(printer.address()), false)->Execute(db(), tela, ambiente);
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_EQ(vivasNaMensagem, 0) << "the box was still live while the message was shown";
    EXPECT_EQ(canceladasNaMensagem.size(), 1);
    const QStringList motivos = coluna(QStringLiteral("SELECT MOTIVO FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO"));
    ASSERT_EQ(motivos.size(), 1);
    EXPECT_EQ(motivos[0], QStringLiteral("04-Falha na impressão"));
    EXPECT_TRUE(pendentes().isEmpty());
    verificaPromessa();
}

TEST_P(LabelJournal, WithoutAWritableJournalNothingIsPrinted) {
    QFile arquivo(folder + QStringLiteral("/nao-e-pasta"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    ambiente.pastaDiario = arquivo.fileName() + QStringLiteral("/diario");
    TGeraEtiquetaTesteira::CriarEtq(caixa(printer.address()), false)->Execute(db(), tela, ambiente);
    ASSERT_EQ(tela.mensagens.size(), 1);
    EXPECT_TRUE(tela.mensagens[0].startsWith(
        QStringLiteral("Diário de etiquetas indisponível: nenhuma etiqueta será impressa!")))
        << tela.mensagens[0].toStdString();
    EXPECT_TRUE(vivas().isEmpty());
    EXPECT_TRUE(canceladas().isEmpty());
    EXPECT_TRUE(printer.jobs().isEmpty());

    // The worker refuses the box at once, and says why.
    ExecutorEtiquetas worker(db().workerSession(), ambiente);
    QStringList mensagens;
    worker.tela().setMostraMensagem([&](const QString& texto, int, bool) { mensagens << texto; });
    const auto estado = worker.Envia(caixa(printer.address()));
    EXPECT_TRUE(estado->processoTerminado());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("Diário de etiquetas indisponível")));
    EXPECT_TRUE(worker.Encerra());
    EXPECT_TRUE(vivas().isEmpty());
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// Closing the station with boxes queued: they are all registered and printed, without a
// message, and nothing is left behind.
TEST_P(LabelJournal, ClosingDrainsTheQueuedJobs) {
    ExecutorEtiquetas worker(db().workerSession(), ambiente);
    worker.tela().setMostraMensagem([](const QString& texto, int, bool) {
        ADD_FAILURE() << "a message while closing: " << texto.toStdString();
    });
    QList<std::shared_ptr<EstadoTrabalho>> estados;
    for (int i = 0; i < 3; ++i)
        estados << worker.Envia(caixa(printer.address()));
    EXPECT_EQ(pendentes().size(), 3) << "each queued box is in the journal before it runs";
    EXPECT_TRUE(worker.Encerra());
    for (const auto& estado : estados)
        EXPECT_TRUE(estado->processoTerminado());
    ASSERT_TRUE(printer.waitForJobs(3));
    EXPECT_EQ(vivas().size(), 3);
    EXPECT_EQ(confirmadas(), vivas());
    EXPECT_TRUE(pendentes().isEmpty());
    verificaPromessa();
}

// Closing while the running job waits on a lock another session never releases (a statement
// with no deadline): the close does not wait for the lock, the box is left to the journal, and
// nothing is printed for it.
TEST_P(LabelJournal, ClosingStopsAJobStuckOnTheDatabase) {
    test::expectMessage(QStringLiteral("Unable to free statement"));
    test::expectMessage(QStringLiteral("the connection was stopped"));
    auto outra = db::Database::connect(settings());
    outra->beginWrite();
    if (isSqlite())
        outra->execute(QStringLiteral("DELETE FROM NORIX_PCP.LOTE_ENTRADA WHERE 1 = 0"));
    else
        outra->executeScript(QStringLiteral("LOCK TABLE NORIX_PCP.LOTE_ENTRADA IN ACCESS EXCLUSIVE MODE"));
    db::ConnectionSettings semPrazo = settings();
    semPrazo.statementTimeoutMs = 0;
    auto sessao = db::Database::connect(semPrazo);
    auto worker = std::make_unique<ExecutorEtiquetas>(sessao->workerSession(), ambiente);
    worker->tela().setMostraMensagem([](const QString&, int, bool) {});
    const auto estado = worker->Envia(caixa(printer.address()));
    std::atomic<bool> fechou = false;
    std::thread fecha([&] {
        worker->Encerra(300);
        fechou = true;
    });
    const bool fechouAntesDoLock = QTest::qWaitFor([&] { return fechou.load(); }, 20000);
    outra->rollback();
    fecha.join();
    EXPECT_TRUE(fechouAntesDoLock) << "the close waited for the lock";
    EXPECT_TRUE(estado->processoTerminado());
    worker.reset();
    EXPECT_TRUE(vivas().isEmpty());
    EXPECT_TRUE(printer.jobs().isEmpty());
    // The box never registered; its number's cancellation waits for the next start, which
    // writes it.
    ExecutorEtiquetas(db().workerSession(), ambiente).Encerra();
    EXPECT_EQ(canceladas().size() + pendentes().size(), 1)
        << canceladas().join(u' ').toStdString() << " / " << pendentes().size();
    verificaPromessa();
}

// A cancellation replayed (its reply was lost, or the process ended before the journal was
// rewritten) is recorded once and reopens its order item once.
TEST_P(LabelJournal, ACancellationReplayedIsRecordedOnce) {
    TGeraEtiquetaTesteira::CriarEtq(caixa(printer.address()), false)->Execute(db(), tela, ambiente);
    ASSERT_EQ(vivas().size(), 1);
    const qint64 id =
        db().scalar(QStringLiteral("SELECT ID_LOTE_ENTRADA FROM NORIX_PCP.LOTE_ENTRADA")).toLongLong();
    Cancelamento c;
    c.idLoteEntrada = id;
    c.numeroCaixa = vivas()[0];
    c.nomeTerminal = QStringLiteral("BALANCA-01");
    c.motivo = QStringLiteral("03-Teste");
    c.idItemConcluido = 600;
    ASSERT_TRUE(GravaCancelamento(db(), c));
    // The item is completed again by others; a replay must not reopen it.
    db().execute(
        QStringLiteral("UPDATE NORIX_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C' WHERE ID_ITEM_TABELA_PCP = 600"));
    DiarioCancelamentos diario(ambiente.diario);
    ASSERT_TRUE(diario.Anota(c));
    EXPECT_EQ(diario.Reaplica(db()), 1);
    EXPECT_TRUE(diario.Vazio());
    EXPECT_EQ(canceladas(), QStringList{c.numeroCaixa});
    EXPECT_EQ(coluna(QStringLiteral("SELECT SITUACAO FROM NORIX_PCP.ITEM_TABELA_PCP")),
              QStringList{QStringLiteral("C")});
}

// A copy of a label already on its box (second copy, reprint, pallet label) that a crash cut
// short leaves no box waiting: at the next start it is not shown as a box to weigh again,
// whichever step it reached, and the box it copies stays as it was.
TEST_P(LabelJournal, AnInterruptedCopyLeavesNoPendingBox) {
    TGeraEtiquetaTesteira::CriarEtq(caixa(printer.address()), false)->Execute(db(), tela, ambiente);
    ASSERT_EQ(confirmadas().size(), 1);
    const QString numero = vivas().value(0);
    DiarioEtiquetas diario(ambiente.pastaDiario);
    ASSERT_TRUE(diario.Prepara());
    for (const FaseEtiqueta fase : {FaseEtiqueta::Enfileirada, FaseEtiqueta::Enviando}) {
        EntradaDiario copia;
        copia.chave = DiarioEtiquetas::NovaChave();
        copia.banco = IdentidadeBanco(db().settings());
        copia.criada = QDateTime::currentDateTime();
        copia.fase = fase;
        copia.etiqueta = caixa(printer.address());
        copia.etiqueta.geraLoteEntrada = false;
        copia.etiqueta.seta2ViaImpressa = true;
        copia.etiqueta.numeroCaixa = numero;
        copia.numeroCaixa = numero;
        ASSERT_TRUE(diario.Grava(copia));
    }
    ASSERT_EQ(pendentes().size(), 2);

    test::expectMessage(QStringLiteral("a copy cut short"));
    EXPECT_TRUE(PendenciasEtiquetas(db(), ambiente.pastaDiario, ambiente.diario).Levanta().isEmpty());
    EXPECT_TRUE(pendentes().isEmpty());
    EXPECT_EQ(vivas(), QStringList{numero});
    EXPECT_TRUE(canceladas().isEmpty());
    verificaPromessa();
}

// kill -9 at a chosen step of a box, then a new station on the same data: the box is shown and
// the operator's choice does what it says.
TEST_P(LabelJournal, KilledBetweenCommitAndPrintThenTheOperatorDecides) {
    test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    struct Caso {
        const char* nome;
        const char* killAt;
        SituacaoPendencia situacao;
        DecisaoPendencia decisao;
    };
    const Caso casos[] = {
        {"registered, never sent: print it", "antes:enviando", SituacaoPendencia::NaoEnviada,
         DecisaoPendencia::Imprimir},
        {"registered, never sent: cancel it", "antes:enviando", SituacaoPendencia::NaoEnviada,
         DecisaoPendencia::Cancelar},
        {"sent, unconfirmed: the label is on the box", "depois:enviando", SituacaoPendencia::NaoConfirmada,
         DecisaoPendencia::JaEtiquetada},
        {"sent, unconfirmed: print it", "depois:enviando", SituacaoPendencia::NaoConfirmada,
         DecisaoPendencia::Imprimir},
        {"journaled, never committed: weigh again", "depois:registrada", SituacaoPendencia::NaoRegistrada,
         DecisaoPendencia::Ciente},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QStringList antes = vivas();
        const int impressasAntes = int(printer.jobs().size());
        mataNoPasso(QString::fromLatin1(caso.killAt), 1);
        QStringList novas = vivas();
        for (const QString& n : antes)
            novas.removeAll(n);
        const bool registrada = caso.situacao != SituacaoPendencia::NaoRegistrada;
        ASSERT_EQ(novas.size(), registrada ? 1 : 0);
        EXPECT_EQ(printer.jobs().size(), impressasAntes) << "killed before any byte";

        // A new station on the same data.
        PendenciasEtiquetas pendencias(db(), ambiente.pastaDiario, ambiente.diario);
        const QList<Pendencia> lista = pendencias.Levanta();
        ASSERT_EQ(lista.size(), 1);
        EXPECT_EQ(lista[0].situacao, caso.situacao);
        if (registrada) {
            EXPECT_EQ(lista[0].entrada.numeroCaixa, novas[0]);
        }
        seam.expectDialog<TF_CaixasPendentes>([&](TF_CaixasPendentes& d) {
            ASSERT_EQ(d.Grade->rowCount(), 1);
            EXPECT_EQ(d.Grade->item(0, 0)->text(), lista[0].entrada.numeroCaixa);
            EXPECT_EQ(d.Grade->item(0, 1)->text(), QStringLiteral("101 - Picanha"));
            EXPECT_EQ(d.Grade->item(0, 2)->text(), QStringLiteral("12.500"));
            EXPECT_EQ(d.Grade->item(0, 4)->text(), TF_CaixasPendentes::Situacao(caso.situacao));
            QPushButton* escolha = d.botao(caso.decisao);
            for (QPushButton* b : {d.btnImprimir, d.btnCancelar, d.btnJaEtiquetada, d.btnPesarNovamente})
                EXPECT_EQ(b->isEnabled(), PendenciasEtiquetas::Opcoes(lista[0]).contains(decisaoDo(d, b)))
                    << b->objectName().toStdString();
            escolha->click();
            EXPECT_EQ(d.result(), QDialog::Accepted) << "the last box decided closes the dialog";
        });
        ExecutorEtiquetas worker(db().workerSession(), ambiente);
        const auto enviadas = MostraPendenciasEtiquetas(db(), worker);
        seam.verify();
        EXPECT_TRUE(worker.Encerra());
        EXPECT_EQ(enviadas.size(), caso.decisao == DecisaoPendencia::Imprimir ? 1 : 0);

        switch (caso.decisao) {
            case DecisaoPendencia::Imprimir:
                ASSERT_TRUE(printer.waitForJobs(impressasAntes + 1));
                EXPECT_EQ(impressas().last(), novas[0]);
                EXPECT_TRUE(confirmadas(QStringLiteral("REIMPRESSAO")).contains(novas[0]));
                EXPECT_TRUE(vivas().contains(novas[0]));
                break;
            case DecisaoPendencia::Cancelar:
                EXPECT_FALSE(vivas().contains(novas[0]));
                EXPECT_TRUE(canceladas().contains(novas[0]));
                break;
            case DecisaoPendencia::JaEtiquetada:
                EXPECT_TRUE(confirmadas(QStringLiteral("OPERADOR")).contains(novas[0]));
                break;
            case DecisaoPendencia::Ciente:
                break;
        }
        EXPECT_TRUE(pendentes().isEmpty());
        EXPECT_EQ(
            coluna(QStringLiteral("SELECT DECISAO FROM NORIX_PCP.DECISAO_PENDENCIA_ETIQUETA "
                                  "ORDER BY ID_DECISAO_PENDENCIA_ETIQUETA DESC"))
                .value(0),
            QStringList({QStringLiteral("IMPRIMIR"), QStringLiteral("CANCELAR"),
                         QStringLiteral("JA_ETIQUETADA"), QStringLiteral("CIENTE")})[int(caso.decisao)]);
        verificaPromessa();
    }
}

// kill -9 with two boxes queued: the first registered and never sent, the second never
// registered; both are shown; nothing is done to either without a choice.
TEST_P(LabelJournal, KilledWithTwoJobsQueued) {
    test::expectMessage(QStringLiteral("This plugin does not support propagateSizeHints()"));
    mataNoPasso(QStringLiteral("antes:enviando"), 2);
    ASSERT_EQ(vivas().size(), 1);
    PendenciasEtiquetas pendencias(db(), ambiente.pastaDiario, ambiente.diario);
    const QList<Pendencia> lista = pendencias.Levanta();
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].situacao, SituacaoPendencia::NaoEnviada);
    EXPECT_EQ(lista[0].entrada.numeroCaixa, vivas()[0]);
    EXPECT_EQ(lista[1].situacao, SituacaoPendencia::NaoRegistrada);

    // The operator sends the second box to be weighed again and closes the dialog with the first
    // undecided: it stays, live, for the next start.
    seam.expectDialog<TF_CaixasPendentes>([&](TF_CaixasPendentes& d) {
        ASSERT_EQ(d.Grade->rowCount(), 2);
        EXPECT_EQ(d.Grade->item(0, 0)->text(), vivas()[0]);
        d.Grade->setCurrentCell(1, 0);
        EXPECT_FALSE(d.btnImprimir->isEnabled());
        d.btnPesarNovamente->click();
        ASSERT_EQ(d.Grade->rowCount(), 1);
        EXPECT_TRUE(d.btnImprimir->isEnabled()) << "the first box is current again";
        d.btnFechar->click();
    });
    {
        ExecutorEtiquetas worker(db().workerSession(), ambiente);
        EXPECT_TRUE(MostraPendenciasEtiquetas(db(), worker).isEmpty());
    }
    seam.verify();
    ASSERT_EQ(pendentes().size(), 1);
    EXPECT_EQ(vivas().size(), 1);
    EXPECT_TRUE(canceladas().isEmpty());
    verificaPromessa();

    // The next start asks again; this time it is cancelled.
    const QList<Pendencia> denovo =
        PendenciasEtiquetas(db(), ambiente.pastaDiario, ambiente.diario).Levanta();
    ASSERT_EQ(denovo.size(), 1);
    seam.expectDialog<TF_CaixasPendentes>([](TF_CaixasPendentes& d) { d.btnCancelar->click(); });
    {
        ExecutorEtiquetas worker(db().workerSession(), ambiente);
        MostraPendenciasEtiquetas(db(), worker);
    }
    seam.verify();
    EXPECT_TRUE(vivas().isEmpty());
    EXPECT_EQ(coluna(QStringLiteral("SELECT MOTIVO FROM NORIX_PCP.LOTE_ENTRADA_CANCELADO")),
              QStringList{QString::fromUtf8(PendenciasEtiquetas::kMotivoCancelamento)});
    EXPECT_TRUE(pendentes().isEmpty());
    verificaPromessa();
}

NORIX_INSTANTIATE_BACKENDS(LabelJournal);

// The child of the kill tests: a station's label worker that sends the boxes it is told to and
// is killed at the step NORIX_TEST_KILL_AT names. Skipped when run on its own.
TEST(LabelJournalChild, RunsTheBoxesItIsGiven) {
    if (qEnvironmentVariableIsEmpty("NORIX_JOURNAL_CHILD"))
        GTEST_SKIP() << "run by the kill tests";
    db::ConnectionSettings s;
    s.backend =
        qEnvironmentVariable("NORIX_CHILD_BACKEND") == u"pg" ? db::Backend::PostgreSQL : db::Backend::SQLite;
    s.database = qEnvironmentVariable("NORIX_CHILD_DATABASE");
    s.host = qEnvironmentVariable("NORIX_CHILD_HOST");
    s.port = qEnvironmentVariable("NORIX_CHILD_PORT").toInt();
    s.user = qEnvironmentVariable("NORIX_CHILD_USER");
    s.password = qEnvironmentVariable("NORIX_CHILD_PASSWORD");
    suite::installSessionSupport();
    auto database = db::Database::connect(s);
    suite::setEmpresa(*database, 1);
    const QString pasta = qEnvironmentVariable("NORIX_CHILD_FOLDER");
    AmbienteTrabalho ambiente;
    ambiente.pastaTemporaria = pasta;
    ambiente.diario = pasta + QStringLiteral("/cancelamentos.jsonl");
    ambiente.pastaDiario = pasta + QStringLiteral("/diario");
    test::ScriptedSeam seam;
    ExecutorEtiquetas worker(database->workerSession(), ambiente);
    QList<std::shared_ptr<EstadoTrabalho>> estados;
    for (int i = 0; i < qEnvironmentVariable("NORIX_CHILD_JOBS").toInt(); ++i)
        estados << worker.Envia(caixa(qEnvironmentVariable("NORIX_CHILD_PRINTER")));
    for (const auto& estado : estados)
        (void)QTest::qWaitFor([&] { return estado->processoTerminado(); }, 60000);
    ADD_FAILURE() << "the child was not killed";
}

}  // namespace
}  // namespace norix::labels
