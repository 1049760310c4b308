// Figures of the station on a demo plant with many production rows (NORIX_BENCH_ROWS, default
// 1,000,000), on SQLite (a file) and on PostgreSQL (when NORIX_TEST_PG_* name a server):
// - stationReady: the login confirmed -> the station set up and shown (all of FormShow);
// - balanceRefresh: one refresh of the balance window (every 2 s while it is shown);
// - orderSearch: the search for a product's order, candidates computed again each time.
// On SQLite the statements run per iteration are counted (counter "statements").
#include <benchmark/benchmark.h>

#include "../common/BenchDatabase.h"
#include "DadosLogin.h"
#include "DemoPlant.h"
#include "SaldoProducao.h"
#include "U_ImpressaoEtiquetas.h"
#include "routines/SqliteFunctions.h"
#include "routines/SuiteRoutines.h"

#include <sqlite3.h>

#include <QApplication>
#include <QPushButton>

using namespace norix;

namespace {

// Used both as the demo plant's terminal and as the station context's terminal, so parameters load
// for the same name.
const QString kTerminal = QStringLiteral("BENCH");

int traceCount(unsigned, void* counter, void*, void*) {
    ++*static_cast<qint64*>(counter);
    return 0;
}

// Builds a demo plant with many rows and a logged-in station context. It is built once per backend
// and reused across benchmarks.
struct Fixture {
    bench::BenchDatabase place;
    std::unique_ptr<db::Database> database;
    qint64 statements = 0;
    QObject dono;
    std::unique_ptr<login::DadosLogin> dadosLogin;
    std::unique_ptr<station::StationContext> contexto;

    explicit Fixture(db::Backend backend) : place(backend, QStringLiteral("norix_station_bench")) {
        suite::installSessionSupport();
        database = db::Database::connect(place.settings);
        suite::DemoOptions options;
        options.password = QStringLiteral("bancada-2026");
        options.terminal = kTerminal;
        options.userPrefix = QStringLiteral("B%1_").arg(QCoreApplication::applicationPid());
        // A set value that is not a number parses to 0 rows.
        const qint64 rows = qEnvironmentVariableIsSet("NORIX_BENCH_ROWS")
                                ? qEnvironmentVariable("NORIX_BENCH_ROWS").toLongLong()
                                : 1000000;
        options.productionRows = rows;
        suite::createDemoPlant(*database, options);
        // Updates the planner statistics after the bulk insert, so the queries run against figures
        // for the real row count.
        database->executeScript(QStringLiteral("ANALYZE"));
        suite::setEmpresa(*database, 1);
        // Detached in the destructor before the database is reset, so the alias never points at a
        // closed connection.
        db::aliases::attach(db::kDataBase, database.get());
        if (database->isSqlite())
            sqlite3_trace_v2(suite::handleOf(*database), SQLITE_TRACE_STMT, traceCount, &statements);

        // The bench's session is the demo operator; the login's datasets, on the deboning line.
        suite::grantSessionUserTheRightsOf(*database, options.userPrefix + QStringLiteral("OPERADOR1"));
        dadosLogin = std::make_unique<login::DadosLogin>(&dono);
        // Aborts the process if the session cannot open the deboning line, since no benchmark
        // could run without it.
        if (!dadosLogin->abre(1, database->currentUser()) || !dadosLogin->naLinha(1))
            qFatal("the deboning line is not listed for the bench's session");
        contexto = dadosLogin->contexto(kTerminal);
        contexto->donoConexoes = &dono;
        contexto->parametroPeriferico = CarregaParametrizacaoPeriferico(1, kTerminal);
    }
    // Tears down in a set order: context and login data first, then the alias, and the connection
    // last.
    ~Fixture() {
        contexto.reset();
        dadosLogin.reset();
        db::aliases::detach(db::kDataBase);
        database.reset();
    }
};

// Shared by every benchmark. The SQLite ones are registered first, so the plant is built once for
// SQLite and then once for PostgreSQL.
std::unique_ptr<Fixture> current;

bool prepare(benchmark::State& state, db::Backend backend) {
    if (backend == db::Backend::PostgreSQL && qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT")) {
        state.SkipWithError("no PostgreSQL server");
        return false;
    }
    // Built again only when the backend changes, since building a plant with a million rows is
    // expensive.
    if (!current || current->database->backend() != backend) {
        current.reset();
        current = std::make_unique<Fixture>(backend);
    }
    // Reset here, so the count covers only this benchmark's iterations and not the plant setup.
    current->statements = 0;
    return true;
}

void countStatements(benchmark::State& state) {
    if (current->database->isSqlite())
        state.counters["statements"] = double(current->statements) / double(state.iterations());
}

void stationReady(benchmark::State& state, db::Backend backend) {
    if (!prepare(state, backend))
        return;
    for (auto _ : state) {
        // A new form each iteration, so every pass measures the whole set-up and show.
        station::TF_ImpressaoEtiquetas form(nullptr, current->contexto.get());
        form.show();
        benchmark::DoNotOptimize(form.B_Producao->isEnabled());
    }
    countStatements(state);
}

void balanceRefresh(benchmark::State& state, db::Backend backend) {
    if (!prepare(state, backend))
        return;
    station::SaldoProducao saldo;
    for (auto _ : state) {
        saldo.atualiza(1001, 1, false);
        benchmark::DoNotOptimize(saldo.Q_SaldoProducao->asFloat(QStringLiteral("QUANTIDADE_PRODUZIDA")));
    }
    // Reports the last refresh's produced quantity as a check on what was read.
    state.counters["produced_kg"] = saldo.Q_SaldoProducao->asFloat(QStringLiteral("QUANTIDADE_PRODUZIDA"));
    countStatements(state);
}

void orderSearch(benchmark::State& state, db::Backend backend) {
    if (!prepare(state, backend))
        return;
    station::StationState estado;
    estado.Operacao = QStringLiteral("PR");
    estado.nomeTerminal = kTerminal;
    station::ParametrosEstacao parametros;
    station::OrdensProducao ordens(*current->contexto, estado, parametros);
    const QString produtos[] = {QStringLiteral("10101"), QStringLiteral("10102")};
    int i = 0;
    for (auto _ : state) {
        // Alternates two products, so each search is for a different product than the previous
        // one.
        const QString produto = produtos[i++ % 2];
        estado.codigo_produto_new = produto;
        // Captures produto by value, so the lambda stays valid after this iteration's copy goes
        // away.
        ordens.textoCaixaProduto = [produto] { return produto; };
        benchmark::DoNotOptimize(ordens.LocalizaOrdemProducao(produto).semOrdem);
    }
    countStatements(state);
}

BENCHMARK_CAPTURE(stationReady, SQLite, db::Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(balanceRefresh, SQLite, db::Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orderSearch, SQLite, db::Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stationReady, PostgreSQL, db::Backend::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(balanceRefresh, PostgreSQL, db::Backend::PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orderSearch, PostgreSQL, db::Backend::PostgreSQL)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the fixture while QApplication still exists. Left to static destruction, it would
    // run after app is gone.
    current.reset();
    return 0;
}
