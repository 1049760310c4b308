// Labels filled and sent to a loopback TCP printer capture: one template label and one
// record/field label, on SQLite (a file) and on PostgreSQL (when NORIX_TEST_PG_* name a server).
// Figures: labels per second, time per label, and (SQLite) statements per label.
#include <benchmark/benchmark.h>

#include "PrinterCapture.h"
#include "U_EtiquetaZPL.h"
#include "U_ImpressaoLayout.h"
#include "routines/SuiteRoutines.h"
#include "schema/Schema.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>

using namespace norix;

namespace {

// The query behind both layouts. It is bound with :PESO and :CODIGO_PRODUTO from the label being
// printed.
const QString kDados = QStringLiteral(
    "SELECT P.DESCRICAO, P.CODIGO_PRODUTO, TO_CHAR(:PESO, 'FM990D000', 'NLS_NUMERIC_CHARACTERS='',.''') AS "
    "PESO "
    "FROM NORIX_VEN.PRODUTO P WHERE P.CODIGO_PRODUTO = CAST(:CODIGO_PRODUTO AS INTEGER)");

// Counts the statements a SQLite connection runs.
int tracer(unsigned, void* counter, void*, void*) {
    // SQLite trace callback. Its counter is a long, matching Plant::statements.
    ++*static_cast<long*>(counter);
    return 0;
}

// Any message or cancel aborts the process, so a failed label cannot pass unnoticed as a fast one.
class NoOperator : public labels::ContextoImpressao {
public:
    void MostraMensagem(const QString& texto, int, bool) override { qFatal("%s", qPrintable(texto)); }
    void CancelaEtiqueta(const QString& motivo) override { qFatal("%s", qPrintable(motivo)); }
};

struct Plant {
    std::unique_ptr<db::Database> database;
    tools::PrinterCapture printer;
    QTemporaryDir folder;
    long statements = 0;

    explicit Plant(db::Backend backend) {
        suite::installSessionSupport();
        // Terminal settings go to a file in the temporary folder.
        qputenv("NORIX_TERMINAL_SETTINGS", folder.filePath(QStringLiteral("terminal.ini")).toLocal8Bit());
        db::ConnectionSettings settings;
        settings.user = QStringLiteral("BENCH");
        settings.database = folder.filePath(QStringLiteral("bench.db"));
        // From an admin connection to the postgres database, the bench database is dropped and
        // created again, so each run starts empty.
        if (backend == db::Backend::PostgreSQL) {
            settings.backend = backend;
            settings.host = qEnvironmentVariable("NORIX_TEST_PG_SOCKET");
            settings.port = qEnvironmentVariableIntValue("NORIX_TEST_PG_PORT");
            settings.user = qEnvironmentVariable("NORIX_TEST_PG_USER");
            db::ConnectionSettings admin = settings;
            admin.database = QStringLiteral("postgres");
            auto server = db::Database::connect(admin);
            server->executeScript(QStringLiteral("DROP DATABASE IF EXISTS norix_bench_labels"));
            server->executeScript(QStringLiteral("CREATE DATABASE norix_bench_labels"));
            settings.database = QStringLiteral("norix_bench_labels");
        }
        database = db::Database::connect(settings);
        suite::applySchema(*database);
        db::Database& d = *database;
        d.execute(QStringLiteral(
            "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigo')"));
        suite::setEmpresa(d, 1);
        d.execute(
            QStringLiteral("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) "
                           "VALUES (101, 101, 'Picanha')"));
        // Both layouts share kDados. Layout 1 (NOVO_LAYOUT 1) carries the ZPL template; layout 2
        // (NOVO_LAYOUT 0) has no template and is built from records and fields.
        d.execute(QStringLiteral(
                      "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NOVO_LAYOUT, "
                      "LAYOUT_ETIQUETA) VALUES (1, 'Modelo', :sql, 1, 1, :zpl), (2, 'Registros', :sql, 1, 0, "
                      "NULL)"),
                  {{QStringLiteral("sql"), kDados},
                   {QStringLiteral("zpl"),
                    QStringLiteral("^XA^FO20,20^FH^FD<<DESCRICAO>>^FS^FO20,60^FD<<PESO>> kg^FS"
                                   "^BY2^FO20,100^BCN,80^FD<<CODIGO_PRODUTO>>^FS^XZ")}});
        d.execute(
            QStringLiteral("INSERT INTO NORIX_VEN.LAYOUT_EXP_REGISTRO VALUES (1, 2, 1, 1), (2, 2, 2, 0)"));
        // The 'C' fields carry literal ZPL text, and the 'V' fields name columns of kDados.
        d.execute(QStringLiteral(
            "INSERT INTO NORIX_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, "
            "TIPO, CONTEUDO, "
            "FORMATO, TAMANHO, ELIMINA_ESPACO_VAZIO) VALUES (1, 1, 1, 'C', '^XA^FD', 6, NULL, 0), "
            "(2, 1, 2, 'V', 'DESCRICAO', NULL, 20, 0), (3, 2, 1, 'V', 'PESO', NULL, 0, 1), (4, 2, 2, 'C', "
            "'^FS^XZ', NULL, 0, 0)"));
        // Only SQLite is traced, so statements stays 0 on PostgreSQL and report skips that counter
        // there.
        if (d.isSqlite()) {
            const QVariant handle = d.connection().driver()->handle();
            sqlite3_trace_v2(*static_cast<sqlite3* const*>(handle.constData()), SQLITE_TRACE_STMT, tracer,
                             &statements);
        }
    }

    // Builds a label for the given layout id, aimed at the printer capture's address.
    labels::TEtiqueta etiqueta(double layout) const {
        labels::TEtiqueta e;
        e.idLayoutImpressao = layout;
        e.numeroCaixa = QStringLiteral("000000123");
        e.codigoProduto = QStringLiteral("101");
        e.pesoLiquido = 12.345;
        e.codigoEmpresa = 1;
        e.portaImpressora = printer.address();
        return e;
    }
};

// before is taken after setup, so the statements per label exclude seeding.
void report(benchmark::State& state, Plant& plant, long before) {
    state.SetItemsProcessed(state.iterations());
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (plant.database->isSqlite())
        state.counters["statements/label"] = double(plant.statements - before) / double(state.iterations());
}

// Layout 1 is the template kind, layout 2 the record/field kind.
void Label(benchmark::State& state, db::Backend backend, double layout) {
    Plant plant(backend);
    labels::TEtiqueta etiqueta = plant.etiqueta(layout);
    NoOperator contexto;
    labels::TImpressaoLayout impressao(*plant.database, etiqueta, contexto, plant.folder.path());
    const long before = plant.statements;
    for (auto _ : state)
        if (!impressao.ImprimeLayout(false))
            state.SkipWithError("not printed");
    report(state, plant, before);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<db::Backend> backends{db::Backend::SQLite};
    if (!qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT"))
        backends << db::Backend::PostgreSQL;
    for (db::Backend backend : backends) {
        const std::string name = backend == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
        // RegisterBenchmark passes backend and layout through to Label. Layout 1.0 is the template
        // kind and 2.0 the record/field kind.
        benchmark::RegisterBenchmark(("TemplateLabel/" + name).c_str(), Label, backend, 1.0)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("RecordFieldLabel/" + name).c_str(), Label, backend, 2.0)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    // Called after the registrations, so the filter options given on the command line apply to
    // them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
