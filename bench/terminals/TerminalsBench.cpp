// Many terminals on one plant server: N terminal processes (default 20, `--terminals N`), each with
// the station's label worker (its own connection), its label journal in a state folder of its own
// (NORIX_STATE_DIRECTORY) and its own loopback TCP printer that answers its host status, register
// and print `--labels` labels in all (default 10,000), one box per job, on one PostgreSQL server
// that runs with fsync and synchronous commit on. The confirmation panel's wait and every other
// seam sleep are zero. Measured per label: from the request (the box handed to the worker) to the
// end of its job, once the printer confirmed the label (every byte acknowledged, its status clear),
// the confirmation row was written and the journal entry cleared. The same with one terminal alone
// (`--alone-labels`, default 1,000) is printed beside it. After each run the database is checked:
// no duplicate label number, no live box without a confirmed label, no cancelled box; and each
// printer received exactly its terminal's labels. The journal's cost is measured in the terminals:
// the time spent in fsync (the journal is the process's only caller of it) and the time the
// request takes to write the box's first journal entry. Where the rest goes: the mean time from
// the request to the commit, to the printer's confirmation and to the job's end, the server's WAL
// flushes and processor time per label, and the terminals' processor time. `--quick-ack`: the
// printers acknowledge every read at once instead of delaying their acknowledgements. `--rate R`:
// a third run offers R labels/s in all, spread evenly over the terminals (each terminal starts its
// labels on a fixed schedule, as operators weighing boxes do, and a label's time is counted from
// its scheduled start, so a terminal that falls behind shows in the figures).
#include "../common/BenchDatabase.h"
#include "../common/CaixaBench.h"
#include "PrinterCapture.h"
#include "TrabalhoEtiquetas.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"
#include "seam/Seam.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

using namespace norix;
using namespace norix::labels;

namespace {

std::atomic<qint64> nsFsync{0};
std::atomic<qint64> chamadasFsync{0};

qint64 agoraNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The journal's syncs, timed: every fsync of the process goes through here.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const qint64 inicio = agoraNs();
    const int resultado = real(fd);
    nsFsync += agoraNs() - inicio;
    ++chamadasFsync;
    return resultado;
}

namespace {

const QString kBanco = QStringLiteral("norix_bench_terminals");
constexpr int kLimiteEtiquetaMs = 60000;

// Real time without the deliberate waits: sleeps return at once.
class SemEsperas : public seam::RealTimeSeam {
public:
    void sleep(int, bool processEvents) override {
        if (processEvents)
            QCoreApplication::processEvents();
    }
};

db::ConnectionSettings servidor(const QString& banco) {
    db::ConnectionSettings s;
    s.backend = db::Backend::PostgreSQL;
    s.host = qEnvironmentVariable("NORIX_TEST_PG_SOCKET");
    s.port = qEnvironmentVariableIntValue("NORIX_TEST_PG_PORT");
    s.user = qEnvironmentVariable("NORIX_TEST_PG_USER");
    s.database = banco;
    return s;
}

// The plant the terminals produce in: one order item large enough for every box of the run.
void criaPlanta(db::Database& database) {
    suite::applySchema(database);
    for (const char* sql : {
             "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigo')",
             "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) "
             "VALUES (101, 101, 'Picanha')",
             "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
             "CODIGO_FABRICA) VALUES (1, 1, 'Desossa', '7')",
             "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) "
             "VALUES (500, 1, 'A')",
             "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, "
             "SITUACAO, QUANTIDADE_PRODUZIR, QUANTIDADE_PRODUZIDA) VALUES (600, 500, 101, 'A', 10000000, 0)",
             "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
             "DESCRICAO) VALUES (1, 1, 42, 'Lote 42')",
             "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NOVO_LAYOUT, "
             "LAYOUT_ETIQUETA) VALUES (30, 'Caixa', 'SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA "
             "FROM DUAL', 1, 1, '^XA^FO50,50^A0N,40,40^FD<<CAIXA>>^FS^XZ')",
         })
        database.execute(QString::fromUtf8(sql));
}

double processadorMs() {
    rusage uso{};
    ::getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

// One terminal: connects, opens its label worker and its printer, says READY, waits for "go" on
// its input, then sends its boxes one after another, each once the previous one's job ended.
// Prints a line per label ("L total_us queued_us committed_ms confirmed_ms end_ms", the last three
// from the request, by the seam's clock) and a RESULT line.
// `intervaloUs` > 0: the labels start on a schedule, one every `intervaloUs` from `faseUs`.
int terminal(int numero, int etiquetas, bool ackImediato, qint64 intervaloUs, qint64 faseUs) {
    SemEsperas semEsperas;
    seam::install(&semEsperas);
    const QString nome = QStringLiteral("BALANCA-%1").arg(numero, 2, 10, QLatin1Char('0'));
    const QDir estado(qEnvironmentVariable("NORIX_STATE_DIRECTORY"));
    estado.mkpath(QStringLiteral("privada"));
    QFile::setPermissions(estado.filePath(QStringLiteral("privada")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    tools::PrinterCapture impressora;
    impressora.setQuickAck(ackImediato);
    int mensagens = 0;
    int concluidas = 0;
    qint64 inicio = 0;
    qint64 fim = 0;
    double processador = 0;
    std::vector<QByteArray> linhas;
    linhas.reserve(std::size_t(etiquetas));
    {
        suite::installSessionSupport();
        auto database = db::Database::connect(servidor(qEnvironmentVariable("NORIX_BENCH_DATABASE")));
        suite::setEmpresa(*database, 1);
        const AmbienteTrabalho ambiente{estado.filePath(QStringLiteral("privada")),
                                        estado.filePath(QStringLiteral("cancelamentos")),
                                        DiarioEtiquetas::PastaPadrao(), 800};
        ExecutorEtiquetas executor(database->workerSession(), ambiente);
        executor.tela().setMostraMensagem([&](const QString& texto, int, bool) {
            ++mensagens;
            std::fprintf(stderr, "%s: message: %s\n", qPrintable(nome), qPrintable(texto));
        });
        QEventLoop espera;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &espera, &QEventLoop::quit);
        std::shared_ptr<EstadoTrabalho> atual;
        bool terminou = false;
        QObject::connect(&executor.tela(), &PonteTelaEtiquetas::trabalhoTerminado, &espera,
                         [&](const std::shared_ptr<EstadoTrabalho>& job) {
                             if (job != atual)
                                 return;
                             terminou = true;
                             espera.quit();
                         });
        std::printf("READY\n");
        std::fflush(stdout);
        char go[16];
        if (!std::fgets(go, sizeof go, stdin) || QByteArray(go).trimmed() != "go")
            return 1;
        const qint64 fsyncAntes = nsFsync;
        const qint64 chamadasAntes = chamadasFsync;
        const double processadorAntes = processadorMs();
        inicio = agoraNs();
        for (int i = 0; i < etiquetas; ++i) {
            const TEtiqueta e = bench::CaixaBench(impressora.address(), 1, 10.0 + 0.137 * (i % 50), nome);
            terminou = false;
            qint64 t0 = agoraNs();
            if (intervaloUs > 0) {
                const qint64 agendado = inicio + (faseUs + qint64(i) * intervaloUs) * 1000;
                if (agendado > t0)
                    std::this_thread::sleep_for(std::chrono::nanoseconds(agendado - t0));
                t0 = agendado;  // a late start counts as waiting
            }
            const qint64 s0 = seam::monotonicMilliseconds();
            atual = executor.Envia(e);
            const qint64 t1 = agoraNs();
            if (!terminou) {
                limite.start(kLimiteEtiquetaMs);
                espera.exec();
                limite.stop();
            }
            const qint64 t2 = agoraNs();
            const qint64 s2 = seam::monotonicMilliseconds();
            if (!terminou) {
                std::fprintf(stderr, "%s: label %d did not end in %d ms\n", qPrintable(nome), i + 1,
                             kLimiteEtiquetaMs);
                break;
            }
            const TemposCiclo tempos = atual->tempos();
            linhas.push_back(QByteArrayLiteral("L ") + QByteArray::number((t2 - t0) / 1000) + ' ' +
                             QByteArray::number((t1 - t0) / 1000) + ' ' +
                             QByteArray::number(tempos.registro ? tempos.registro - s0 : -1) + ' ' +
                             QByteArray::number(tempos.ultimoByte ? tempos.ultimoByte - s0 : -1) + ' ' +
                             QByteArray::number(s2 - s0));
            ++concluidas;
        }
        fim = agoraNs();
        processador = processadorMs() - processadorAntes;
        nsFsync -= fsyncAntes;
        chamadasFsync -= chamadasAntes;
        executor.Encerra();
    }
    impressora.waitForJobs(concluidas, 10000);
    const qsizetype pendentes = DiarioEtiquetas(DiarioEtiquetas::PastaPadrao()).Pendentes().size();
    seam::install(nullptr);
    for (const QByteArray& linha : linhas)
        std::printf("%s\n", linha.constData());
    std::printf("RESULT %lld %lld %d %d %lld %lld %lld %lld %.1f\n", qlonglong(inicio), qlonglong(fim),
                concluidas, mensagens, qlonglong(impressora.jobs().size()), qlonglong(pendentes),
                qlonglong(nsFsync.load()), qlonglong(chamadasFsync.load()), processador);
    return 0;
}

// The fields of /proc/PID/stat after the command's name: state, ppid, ... (utime is at 11).
QList<QByteArray> estatisticas(qint64 pid) {
    QFile arquivo(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    const QByteArray texto = arquivo.readAll();
    return texto.mid(texto.lastIndexOf(')') + 2).trimmed().split(' ');
}

qint64 paiDe(qint64 pid) {
    return estatisticas(pid).value(1).toLongLong();
}

// The processor time of the server on this machine: the postmaster, its live processes and
// those it reaped, in milliseconds.
double processadorServidorMs(qint64 postmaster) {
    const QList<QByteArray> pm = estatisticas(postmaster);
    qint64 ticks = pm.value(11).toLongLong() + pm.value(12).toLongLong() + pm.value(13).toLongLong() +
                   pm.value(14).toLongLong();
    for (const QString& nome : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const qint64 pid = nome.toLongLong(&numero);
        if (!numero)
            continue;
        const QList<QByteArray> campos = estatisticas(pid);
        if (campos.value(1).toLongLong() == postmaster)
            ticks += campos.value(11).toLongLong() + campos.value(12).toLongLong();
    }
    return double(ticks) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

double percentil(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

double media(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
}

struct Resultado {
    int terminais = 0;
    int etiquetas = 0;  // labels whose job ended
    double porSegundo = 0;
    double p50 = 0, p99 = 0, maximo = 0;
    double fsyncMsPorEtiqueta = 0, fsyncsPorEtiqueta = 0;
    double entradaMs = 0;                                // the request's journal entry (queued), mean
    double registroMs = 0, ultimoByteMs = 0, fimMs = 0;  // means from the request, seam clock
    double processadorMsPorEtiqueta = 0;
    qint64 linhas = 0, duplicados = 0, semConfirmacao = 0, cancelados = 0;
    qint64 impressas = 0, mensagens = 0, pendentes = 0;
    double processadorServidorMsPorEtiqueta = 0;  // the server's processes
    double walSyncsPorEtiqueta = 0;  // the server's WAL flushes (commits that waited for the disk)
    bool falhou = false;

    bool limpo() const {
        return !falhou && duplicados == 0 && semConfirmacao == 0 && cancelados == 0 && mensagens == 0 &&
               pendentes == 0 && linhas == etiquetas && impressas == etiquetas;
    }
};

// One run: a fresh plant database, `terminais` processes, `etiquetas` labels shared among them.
// `porSegundo` > 0: the labels are offered at that rate in all.
Resultado corre(const QString& programa, int terminais, int etiquetas, bool ackImediato,
                double porSegundo = 0) {
    Resultado r;
    r.terminais = terminais;
    bench::BenchDatabase lugar(db::Backend::PostgreSQL, kBanco);
    auto database = db::Database::connect(lugar.settings);
    criaPlanta(*database);
    const auto walSyncs = [&] {
        return database->scalar(QStringLiteral("SELECT wal_sync FROM pg_stat_wal")).toLongLong();
    };
    const qint64 walAntes = walSyncs();
    const qint64 postmaster = paiDe(database->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    const double servidorAntes = processadorServidorMs(postmaster);
    QTemporaryDir pasta;
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = 0; i < terminais; ++i) {
        const QString estado = pasta.filePath(QStringLiteral("terminal-%1").arg(i + 1));
        QDir().mkpath(estado);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("NORIX_STATE_DIRECTORY"), estado);
        ambiente.insert(QStringLiteral("NORIX_TERMINAL_SETTINGS"), estado + QStringLiteral("/terminal.ini"));
        ambiente.insert(QStringLiteral("NORIX_BENCH_DATABASE"), lugar.settings.database);
        ambiente.insert(QStringLiteral("XDG_CACHE_HOME"), estado + QStringLiteral("/cache"));
        const int minhas = etiquetas / terminais + (i < etiquetas % terminais ? 1 : 0);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(ambiente);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList argumentos{QStringLiteral("--terminal"), QString::number(i + 1),
                               QStringLiteral("--labels"), QString::number(minhas)};
        if (ackImediato)
            argumentos << QStringLiteral("--quick-ack");
        if (porSegundo > 0) {
            const qint64 intervalo = qint64(double(terminais) * 1e6 / porSegundo);
            argumentos << QStringLiteral("--interval-us") << QString::number(intervalo)
                       << QStringLiteral("--phase-us") << QString::number(intervalo * i / terminais);
        }
        p->start(programa, argumentos);
        processos.push_back(std::move(p));
    }
    for (auto& p : processos) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000)) {
                std::fprintf(stderr, "bench_terminals: a terminal did not start\n");
                r.falhou = true;
                break;
            }
        if (r.falhou)
            break;
        p->readLine();
    }
    const qint64 partida = agoraNs();
    for (auto& p : processos) {
        p->write(r.falhou ? "stop\n" : "go\n");
        p->waitForBytesWritten(5000);
    }
    std::vector<double> totais, entradas, registros, ultimosBytes, fins;
    qint64 ultimoFim = partida;
    qint64 fsyncNs = 0, fsyncs = 0;
    double processador = 0;
    for (auto& p : processos) {
        // Bounded: every label of the terminal has its own limit.
        p->waitForFinished(kLimiteEtiquetaMs + etiquetas * 1000);
        const QList<QByteArray> saida = p->readAllStandardOutput().split('\n');
        bool temResultado = false;
        for (const QByteArray& linha : saida) {
            const QList<QByteArray> v = linha.trimmed().split(' ');
            if (v.value(0) == "L" && v.size() == 6) {
                totais.push_back(v[1].toDouble() / 1e3);
                entradas.push_back(v[2].toDouble() / 1e3);
                registros.push_back(v[3].toDouble());
                ultimosBytes.push_back(v[4].toDouble());
                fins.push_back(v[5].toDouble());
            } else if (v.value(0) == "RESULT" && v.size() == 10) {
                temResultado = true;
                ultimoFim = std::max(ultimoFim, v[2].toLongLong());
                r.mensagens += v[4].toLongLong();
                r.impressas += v[5].toLongLong();
                r.pendentes += v[6].toLongLong();
                fsyncNs += v[7].toLongLong();
                fsyncs += v[8].toLongLong();
                processador += v[9].toDouble();
            }
        }
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 || !temResultado)
            r.falhou = true;
    }
    r.etiquetas = int(totais.size());
    const double n = std::max(1, r.etiquetas);
    r.porSegundo = double(r.etiquetas) / (double(ultimoFim - partida) / 1e9);
    r.p50 = percentil(totais, 0.5);
    r.p99 = percentil(totais, 0.99);
    r.maximo = totais.empty() ? 0 : *std::max_element(totais.begin(), totais.end());
    r.fsyncMsPorEtiqueta = double(fsyncNs) / 1e6 / n;
    r.fsyncsPorEtiqueta = double(fsyncs) / n;
    r.entradaMs = media(entradas);
    r.registroMs = media(registros);
    r.ultimoByteMs = media(ultimosBytes);
    r.fimMs = media(fins);
    r.processadorMsPorEtiqueta = processador / n;
    const auto conta = [&](const char* sql) { return database->scalar(QString::fromUtf8(sql)).toLongLong(); };
    r.linhas = conta("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA");
    r.duplicados = conta("SELECT COUNT(*) - COUNT(DISTINCT NUMERO_CAIXA) FROM NORIX_PCP.LOTE_ENTRADA");
    r.semConfirmacao = conta(
        "SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA l WHERE COALESCE(l.CANCELADO, 0) = 0 AND NOT EXISTS "
        "(SELECT 1 FROM NORIX_PCP.CONFIRMACAO_IMPRESSAO c WHERE c.ID_LOTE_ENTRADA = l.ID_LOTE_ENTRADA)");
    r.cancelados = conta("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA WHERE COALESCE(CANCELADO, 0) <> 0");
    r.walSyncsPorEtiqueta = double(walSyncs() - walAntes) / n;
    r.processadorServidorMsPorEtiqueta = (processadorServidorMs(postmaster) - servidorAntes) / n;
    database.reset();
    return r;
}

void imprime(const Resultado& r) {
    std::printf(
        "%9d %7d %9.1f %7.2f %7.2f %8.2f %8.2f (%3.1f) %8.2f %8.1f | %6lld %6lld %6lld %6lld %6lld %6lld "
        "%6lld "
        " %s\n",
        r.terminais, r.etiquetas, r.porSegundo, r.p50, r.p99, r.maximo, r.fsyncMsPorEtiqueta,
        r.fsyncsPorEtiqueta, r.entradaMs, r.processadorMsPorEtiqueta, qlonglong(r.linhas),
        qlonglong(r.duplicados), qlonglong(r.semConfirmacao), qlonglong(r.cancelados), qlonglong(r.impressas),
        qlonglong(r.mensagens), qlonglong(r.pendentes), r.limpo() ? "clean" : "FAILED");
    std::fflush(stdout);
}

int opcao(const QStringList& args, const QString& nome, int padrao) {
    const qsizetype i = args.indexOf(nome);
    return i > 0 ? std::max(1, args.value(i + 1).toInt()) : padrao;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int etiquetas = opcao(args, QStringLiteral("--labels"), 10000);
    try {
        if (args.contains(QStringLiteral("--terminal")))
            return terminal(opcao(args, QStringLiteral("--terminal"), 1), etiquetas,
                            args.contains(QStringLiteral("--quick-ack")),
                            opcao(args, QStringLiteral("--interval-us"), 0),
                            opcao(args, QStringLiteral("--phase-us"), 0));
        if (qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT")) {
            std::printf("PostgreSQL: no server (scripts/bench starts one)\n");
            return 0;
        }
        const int terminais = opcao(args, QStringLiteral("--terminals"), 20);
        const int sozinho = opcao(args, QStringLiteral("--alone-labels"), 1000);
        // The printers acknowledge every read at once instead of delaying their acknowledgements.
        const bool ackImediato = args.contains(QStringLiteral("--quick-ack"));
        const int oferta = opcao(args, QStringLiteral("--rate"), 0);
        {
            // Commits must wait for the disk, as on a plant's server.
            auto servidorAdmin = db::Database::connect(servidor(QStringLiteral("postgres")));
            const QString fsync =
                servidorAdmin->scalar(QStringLiteral("SELECT current_setting('fsync')")).toString();
            const QString sincrono =
                servidorAdmin->scalar(QStringLiteral("SELECT current_setting('synchronous_commit')"))
                    .toString();
            const QString versao =
                servidorAdmin->scalar(QStringLiteral("SELECT current_setting('server_version')")).toString();
            if (fsync != u"on" || sincrono != u"on") {
                std::fprintf(
                    stderr,
                    "bench_terminals: the server runs with fsync %s and synchronous_commit %s; start "
                    "it with both on (NORIX_PG_FSYNC=on scripts/pg-test-server start DIR, as "
                    "scripts/bench does)\n",
                    qPrintable(fsync), qPrintable(sincrono));
                return 2;
            }
            std::printf(
                "PostgreSQL %s, fsync on, synchronous_commit on; one box per job, each terminal a "
                "process with its label worker, journal and TCP printer (host status answered; %s)\n",
                qPrintable(versao),
                ackImediato ? "acknowledges every read at once" : "the system's delayed acknowledgements");
        }
        std::printf("%9s %7s %9s %7s %7s %8s %14s %8s %8s | %6s %6s %6s %6s %6s %6s %6s\n", "terminals",
                    "labels", "labels/s", "p50 ms", "p99 ms", "max ms", "fsync ms/label", "entry ms",
                    "CPU ms", "rows", "dupl.", "unconf", "cancel", "print", "msgs", "journ.");
        const Resultado um = corre(app.applicationFilePath(), 1, sozinho, ackImediato);
        imprime(um);
        const Resultado todos = corre(app.applicationFilePath(), terminais, etiquetas, ackImediato);
        imprime(todos);
        std::optional<Resultado> ritmado;
        if (oferta > 0) {
            ritmado = corre(app.applicationFilePath(), terminais, etiquetas, ackImediato, oferta);
            std::printf(
                "(the run above: %d labels/s offered in all, each label timed from its scheduled start)\n",
                oferta);
            imprime(*ritmado);
        }
        std::printf(
            "Latency: from the box handed to the label worker to the end of its job (printer confirmed, "
            "confirmation row written, journal cleared). fsync ms/label (calls): time in the journal's "
            "syncs per label; entry ms: the request's first journal entry, written before the box is "
            "queued; CPU ms: the terminal process's processor time per label.\n");
        std::printf(
            "Where a label's time goes, means in ms from the request (seam clock, whole ms): committed "
            "/ printer confirmed / job ended\n");
        std::vector<const Resultado*> corridas{&um, &todos};
        if (ritmado)
            corridas.push_back(&*ritmado);
        for (const Resultado* r : corridas)
            std::printf(
                "%9d terminals: %6.2f / %6.2f / %6.2f   server: %.2f WAL flushes and %.1f ms of "
                "processor a "
                "label\n",
                r->terminais, r->registroMs, r->ultimoByteMs, r->fimMs, r->walSyncsPorEtiqueta,
                r->processadorServidorMsPorEtiqueta);
        if (ritmado)
            std::printf(
                "Goal with %d terminals (>= 50 labels/s in all; p99 <= 50 ms at %d labels/s offered): %s\n",
                terminais, oferta, todos.porSegundo >= 50 && ritmado->p99 <= 50 ? "met" : "missed");
        else
            std::printf("Goal with %d terminals (>= 50 labels/s, p99 <= 50 ms): %s\n", terminais,
                        todos.porSegundo >= 50 && todos.p99 <= 50 ? "met" : "missed");
        return um.limpo() && todos.limpo() && (!ritmado || ritmado->limpo()) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_terminals: %s\n", e.what());
        return 1;
    }
}
