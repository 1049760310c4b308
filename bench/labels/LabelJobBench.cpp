// Figures of the label job: a 1,000-label job into a loopback TCP printer on SQLite and on
// PostgreSQL side by side (labels per second, p50 and p99 per label, statements per label where
// the engine counts them), and 20 worker connections registering labels at once on one
// PostgreSQL (labels per second in all, p99, duplicate label numbers). The confirmation panel's
// wait is set to zero through the clock seam.
#include "../common/BenchDatabase.h"
#include "../common/CaixaBench.h"
#include "PrinterCapture.h"
#include "U_GeraEtiquetaProducao.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"
#include "seam/Seam.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <thread>

using namespace norix;
using namespace norix::labels;

namespace {

// Set by main from the command line before any job runs.
int kEtiquetas = 1000;   // --labels N
bool kQuickAck = false;  // --quick-ack: a printer that acknowledges every read at once
constexpr int kConexoes = 20;
// With 20 connections of 50 labels each, the concurrent test registers 1,000 labels.
constexpr int kPorConexao = 50;

// Time without waiting: the confirmation panel does not hold the job.
class SemEspera : public seam::RealTimeSeam {
public:
    void sleep(int, bool) override {}
};

// Records when each label ended.
class Cronometro : public TelaEtiquetas {
public:
    // The progress bar starts at the job's start, so the first label's duration is measured from
    // there.
    void IniciaBarraProgresso(int) override { relogio.start(); }
    void AtualizaStatusImpressas(const QString&) override { fins.push_back(relogio.nsecsElapsed()); }
    void MostraMensagem(const QString& texto, int, bool) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(texto));
    }
    QElapsedTimer relogio;
    std::vector<qint64> fins;
    // Turns the end times into per-label durations by taking the gap to the previous end. For
    // example, ends at 2 and 5 ms give durations of 2.0 and 3.0 ms.
    std::vector<double> duracoesMs() const {
        std::vector<double> d;
        for (std::size_t i = 0; i < fins.size(); ++i)
            d.push_back(double(fins[i] - (i ? fins[i - 1] : 0)) / 1e6);
        return d;
    }
};

// Takes the vector by value, so sorting it leaves the caller's data unchanged. The index is
// floor(p·n), clamped to n−1. For n = 1000, p = 0.99 gives index 990 and p = 0.5 gives index 500.
// An empty vector gives 0.
double percentil(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

struct Planta {
    bench::BenchDatabase place;
    // This reference binds to place, which is declared above, so it is valid for as long as the
    // Planta lives.
    const db::ConnectionSettings& settings = place.settings;
    std::unique_ptr<db::Database> database;
    QTemporaryDir pasta;  // the job's private folder and journal

    explicit Planta(db::Backend backend) : place(backend, QStringLiteral("norix_bench_labels")) {
        suite::installSessionSupport();
        database = db::Database::connect(settings);
        suite::applySchema(*database);
        // The smallest set of rows a box-label job reads: company, product, line, an order item
        // with a very large quantity to produce, a lot, and layout 30.
        for (const char* sql : {
                 "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigo')",
                 "INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (101, "
                 "101, "
                 "'Picanha')",
                 "INSERT INTO NORIX_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, "
                 "CODIGO_FABRICA) "
                 "VALUES (1, 1, 'Desossa', '7')",
                 "INSERT INTO NORIX_PCP.TABELA_PCP (ID_TABELA_PCP, ID_LINHA_PRODUCAO, SITUACAO) VALUES (500, "
                 "1, 'A')",
                 "INSERT INTO NORIX_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, "
                 "SEQUENCIAL_PRODUTO, "
                 "SITUACAO, QUANTIDADE_PRODUZIR, QUANTIDADE_PRODUZIDA) VALUES (600, 500, 101, 'A', 10000000, "
                 "0)",
                 "INSERT INTO NORIX_PCP.PARAMETRO_LOTE (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, "
                 "DESCRICAO) "
                 "VALUES (1, 1, 42, 'Lote 42')",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NOVO_LAYOUT, "
                 "LAYOUT_ETIQUETA) "
                 "VALUES (30, 'Caixa', 'SELECT CAST(:NUMERO_CAIXA AS VARCHAR(30)) AS CAIXA FROM DUAL', 1, 1, "
                 "'^XA^FD<<CAIXA>>^XZ')",
             })
            database->execute(QString::fromUtf8(sql));
        suite::setEmpresa(*database, 1);
    }
    ~Planta() { database.reset(); }
};

// SQLite trace callback. It adds one to the qint64 it is given for each statement stepped.
int contaStatement(unsigned, void* contador, void*, void*) {
    ++*static_cast<qint64*>(contador);
    return 0;
}

void umTrabalho(db::Backend backend, bool imprime) {
    Planta planta(backend);
    tools::PrinterCapture printer;
    printer.setQuickAck(kQuickAck);
    AmbienteTrabalho ambiente{planta.pasta.path(), planta.pasta.filePath(QStringLiteral("diario")),
                              planta.pasta.filePath(QStringLiteral("diario-etiquetas")), 800};
    // What the engine ran (SQLite counts every statement it steps, BEGIN and COMMIT included) and
    // what the connection sent (statements run, and statements prepared: on PostgreSQL each is a
    // round trip).
    qint64 statements = -1;
    sqlite3* sqlite = nullptr;
    if (planta.database->isSqlite()) {
        const QVariant handle = planta.database->connection().driver()->handle();
        // The driver handle is a QVariant holding the sqlite3 pointer, so the pointer is read from
        // the variant's data.
        sqlite = *static_cast<sqlite3* const*>(handle.constData());
        statements = 0;
        sqlite3_trace_v2(sqlite, SQLITE_TRACE_STMT, contaStatement, &statements);
    }
    // The counts are taken as a before/after difference, so statements run while seeding the
    // database are excluded.
    const db::Database::StatementCounts antes = planta.database->statementCounts();
    Cronometro tela;
    TEtiqueta e = bench::CaixaBench(printer.address(), kEtiquetas);
    e.imprimeTesteira = imprime;
    // Built after the seeding and the printer start, so setup time stays outside the timed run.
    auto job = TGeraEtiquetaTesteira::CriarEtq(e, false);
    QElapsedTimer total;
    total.start();
    job->Execute(*planta.database, tela, ambiente);
    const double segundos = double(total.nsecsElapsed()) / 1e9;
    const db::Database::StatementCounts depois = planta.database->statementCounts();
    if (sqlite)
        sqlite3_trace_v2(sqlite, 0, nullptr, nullptr);
    // Waiting for the printer happens after the timing has stopped. It affects only the printed
    // count.
    if (imprime)
        printer.waitForJobs(kEtiquetas);
    const auto d = tela.duracoesMs();
    // At least 1, so a job that ended no label does not divide by zero.
    const double etiquetas = double(std::max<std::size_t>(d.size(), 1));
    // On PostgreSQL statements stays −1, so the engine column shows n/a.
    std::printf(
        "%-11s %-13s %6d labels %8.1f labels/s  p50 %6.2f ms  p99 %6.2f ms  statements/label %5.1f "
        "(prepared %4.2f, engine %s)  printed %lld\n",
        backend == db::Backend::SQLite ? "SQLite" : "PostgreSQL", imprime ? "printed" : "not printed",
        int(d.size()), double(d.size()) / segundos, percentil(d, 0.5), percentil(d, 0.99),
        double(depois.run - antes.run) / etiquetas, double(depois.prepared - antes.prepared) / etiquetas,
        statements < 0 ? "n/a" : qPrintable(QString::number(double(statements) / etiquetas, 'f', 1)),
        qlonglong(printer.jobs().size()));
}

// Twenty stations on one server: each its own connection and job, registering without printing.
void vinteConexoes() {
    Planta planta(db::Backend::PostgreSQL);
    // One worker session is taken from the main connection. Each thread then opens its own
    // connection from it.
    const db::Database::WorkerSession sessao = planta.database->workerSession();
    // One slot per thread, so each thread writes its own element and needs no lock.
    std::vector<std::vector<double>> duracoes(kConexoes);
    std::vector<std::thread> estacoes;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < kConexoes; ++i)
        estacoes.emplace_back([&, i] {
            auto conexao = db::Database::connectWorker(sessao);
            // Each station gets its own label journal. The journal argument before it is empty.
            AmbienteTrabalho ambiente{planta.pasta.path(), QString(),
                                      planta.pasta.filePath(QStringLiteral("diario-etiquetas-%1").arg(i)),
                                      800};
            TEtiqueta e = bench::CaixaBench(QString(), kPorConexao);
            e.imprimeTesteira = false;
            e.usaSpoolImpressora = true;  // no printing, so no printing lock between the stations
            e.nomeTerminal = QStringLiteral("BALANCA-%1").arg(i + 1);
            Cronometro tela;
            TGeraEtiquetaTesteira::CriarEtq(e, false)->Execute(*conexao, tela, ambiente);
            duracoes[std::size_t(i)] = tela.duracoesMs();
        });
    // All threads are joined before duracoes is read.
    for (auto& t : estacoes)
        t.join();
    const double segundos = double(total.nsecsElapsed()) / 1e9;
    std::vector<double> todas;
    for (const auto& d : duracoes)
        todas.insert(todas.end(), d.begin(), d.end());
    const QVariant linhas =
        planta.database->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA"));
    // Rows minus distinct box numbers. For example, 1,000 rows with 998 distinct numbers give 2.
    const QVariant duplicados = planta.database->scalar(
        QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT NUMERO_CAIXA) FROM NORIX_PCP.LOTE_ENTRADA"));
    std::printf(
        "PostgreSQL  %d connections  %d labels %8.1f labels/s in all  p99 %6.2f ms  rows %lld  duplicate "
        "numbers %lld\n",
        kConexoes, int(todas.size()), double(todas.size()) / segundos, percentil(todas, 0.99),
        linhas.toLongLong(), duplicados.toLongLong());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList argumentos = app.arguments();
    for (int i = 1; i < argumentos.size(); ++i) {
        // A value that is zero, negative or not a number (toInt returns 0 for it) becomes 1.
        if (argumentos[i] == u"--labels" && i + 1 < argumentos.size())
            kEtiquetas = std::max(1, argumentos[++i].toInt());
        else if (argumentos[i] == u"--quick-ack")
            kQuickAck = true;
    }
    std::printf("printer: %s\n",
                kQuickAck ? "acknowledges at once" : "the system's delayed acknowledgements");
    SemEspera semEspera;
    // Installed before any job, so every confirmation-panel wait goes through SemEspera.
    seam::install(&semEspera);
    try {
        umTrabalho(db::Backend::SQLite, true);
        umTrabalho(db::Backend::SQLite, false);
        // PostgreSQL runs only when a server port is set in the environment. The SQLite runs
        // always happen.
        if (qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT")) {
            std::printf("PostgreSQL: no server\n");
        } else {
            umTrabalho(db::Backend::PostgreSQL, true);
            umTrabalho(db::Backend::PostgreSQL, false);
            vinteConexoes();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_labels: %s\n", e.what());
        return 1;
    }
    seam::install(nullptr);
    return 0;
}
