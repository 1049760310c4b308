// Figures of the database layer: a parameterized select of one row by key, without the
// connection's statement cache (prepared, run and released every time) and with it (prepared
// once), and a sequence value, on SQLite (a file) and on PostgreSQL (when NORIX_TEST_PG_* name a
// server). Each select reports the statements it prepared and ran (the connection's own counts);
// on PostgreSQL also its round trips to the server, counted on the wire by a relay between a
// second connection and the server (a separate pass, so that the relay does not slow the timing).
#include <benchmark/benchmark.h>

#include "../common/BenchDatabase.h"
#include "RoundTripCounter.h"
#include "database/Query.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>

using namespace norix;

namespace {

constexpr int kRows = 10000;

struct Fixture {
    bench::BenchDatabase place;
    const db::ConnectionSettings& settings = place.settings;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<RoundTripCounter> counter;  // PostgreSQL: `counted` goes through it
    std::unique_ptr<db::Database> counted;

    explicit Fixture(db::Backend backend) : place(backend, QStringLiteral("norix_bench")) {
        suite::installSessionSupport();
        if (backend == db::Backend::PostgreSQL)
            counter = std::make_unique<RoundTripCounter>(settings.host, settings.port);
        database = db::Database::connect(settings);
        suite::applySchema(*database);
        database->executeScript(
            QStringLiteral("CREATE TABLE NORIX_PCP.BANCADA (ID INTEGER PRIMARY KEY, DESCRICAO VARCHAR(60), "
                           "PESO NUMERIC(12,3))"));
        db::WriteTransaction transaction(*database);
        db::Query insert(*database);
        insert.setSql(
            QStringLiteral("INSERT INTO NORIX_PCP.BANCADA (ID, DESCRICAO, PESO) VALUES (:id, :d, :p)"));
        for (int i = 1; i <= kRows; ++i) {
            insert.setParam(QStringLiteral("id"), i);
            insert.setParam(QStringLiteral("d"), QStringLiteral("Caixa %1").arg(i));
            insert.setParam(QStringLiteral("p"), i * 0.125);
            insert.execSql();
        }
        transaction.commit();
    }
    ~Fixture() {
        counted.reset();
        database.reset();
    }
};

std::unique_ptr<Fixture> sqlite, postgres;  // closed in main, while Qt is still up

Fixture& fixture(db::Backend backend) {
    auto& slot = backend == db::Backend::SQLite ? sqlite : postgres;
    if (!slot)
        slot = std::make_unique<Fixture>(backend);
    return *slot;
}

bool havePostgres() {
    return !qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT");
}

enum class Cache { Off, On };

constexpr int kCountedSelects = 1000;

// Round trips per select of the repeated select on PostgreSQL, counted on the wire over
// `kCountedSelects` selects after one that warms the cache; the query is closed inside the count,
// so that releasing its statement counts too.
double countedRoundTrips(Fixture& fixture, const QString& sql, Cache cache) {
    if (!fixture.counted) {
        db::ConnectionSettings through = fixture.settings;
        through.host = fixture.counter->folder();
        fixture.counted = db::Database::connect(through);
    }
    fixture.counted->setStatementCacheCapacity(cache == Cache::On ? 64 : 0);
    quint64 before = 0;
    {
        db::Query q(*fixture.counted);
        q.setSql(sql);
        for (int i = 0; i <= kCountedSelects; ++i) {
            if (i == 1)
                before = fixture.counter->roundTrips();
            q.setParam(QStringLiteral("id"), i % kRows + 1);
            q.open();
            benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("PESO")));
        }
    }
    return double(fixture.counter->roundTrips() - before) / kCountedSelects;
}

void selectByKey(benchmark::State& state, db::Backend backend, Cache cache) {
    if (backend == db::Backend::PostgreSQL && !havePostgres()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    const QString sql = QStringLiteral("SELECT ID, DESCRICAO, PESO FROM NORIX_PCP.BANCADA WHERE ID = :id");
    db::Database& database = *fixture(backend).database;
    database.setStatementCacheCapacity(cache == Cache::On ? 64 : 0);
    db::Query q(database);
    q.setSql(sql);
    int key = 0;
    const auto before = database.statementCounts();
    for (auto _ : state) {
        q.setParam(QStringLiteral("id"), key++ % kRows + 1);
        q.open();
        benchmark::DoNotOptimize(q.fieldByName(QStringLiteral("PESO")));
    }
    const auto after = database.statementCounts();
    const double selects = double(state.iterations());
    state.counters["prepares/select"] = double(after.prepared - before.prepared) / selects;
    state.counters["runs/select"] = double(after.run - before.run) / selects;
    if (backend == db::Backend::PostgreSQL)
        state.counters["round_trips/select"] = countedRoundTrips(fixture(backend), sql, cache);
    state.SetItemsProcessed(state.iterations());
    database.setStatementCacheCapacity(64);
}

void sequenceValue(benchmark::State& state, db::Backend backend) {
    if (backend == db::Backend::PostgreSQL && !havePostgres()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    db::Database& database = *fixture(backend).database;
    for (auto _ : state)
        benchmark::DoNotOptimize(database.nextSequenceValue(QStringLiteral("NORIX_PCP.SQ_NUMERO_CAIXA")));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(selectByKey, SQLite_uncached, db::Backend::SQLite, Cache::Off);
BENCHMARK_CAPTURE(selectByKey, SQLite_cached, db::Backend::SQLite, Cache::On);
BENCHMARK_CAPTURE(selectByKey, PostgreSQL_uncached, db::Backend::PostgreSQL, Cache::Off);
BENCHMARK_CAPTURE(selectByKey, PostgreSQL_cached, db::Backend::PostgreSQL, Cache::On);
BENCHMARK_CAPTURE(sequenceValue, SQLite, db::Backend::SQLite);
BENCHMARK_CAPTURE(sequenceValue, PostgreSQL, db::Backend::PostgreSQL);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sqlite.reset();
    postgres.reset();
    return 0;
}
