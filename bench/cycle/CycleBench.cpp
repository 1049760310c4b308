// The weighing cycle of the real station form (offscreen) on the demo plant, box after box: the
// scale on a pseudo-terminal sends a settled generic frame, the station confirms it in automatic
// weighing (product 10101 on the deboning line), registers the box through its label worker and
// prints its label to a loopback TCP printer. Measured per box: from the settled frame written to
// the last label byte received by the printer. Printed: p50 and p99 over the boxes on SQLite and
// on PostgreSQL side by side, the resident memory after 100, 500 and all boxes (default 1,000;
// `--boxes N`), and per box the processor time of the whole process and of the screen thread
// alone, and the statements the screen's own connection ran. The deliberate waits (the scale's wait before a
// frame is read, the pause after a weight on demand, the confirmation panel and every other seam sleep) are
// zero through the clock seam. Each backend runs in a process of its own, so that its memory is its own.
#include "../common/BenchDatabase.h"
#include "BenchDevices.h"
#include "DadosLogin.h"
#include "DemoPlant.h"
#include "Rotinas.h"
#include "U_ImpressaoEtiquetas.h"
#include "database/Query.h"
#include "printing/PrinterSettings.h"
#include "routines/SuiteRoutines.h"
#include "seam/ProductionSeam.h"
#include "seam/Seam.h"
#include "serial/ComPort.h"
#include "serial/PortNames.h"

#include <sys/resource.h>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

using namespace norix;

namespace {

const QString kTerminal = QStringLiteral("BALANCA01");

// Real time, but no deliberate wait: sleeps return at once and the station's named waits fire at
// once. Nobody answers the operator's dialogs: each one is counted (a box that asks for one is
// not a plain cycle) and refused.
class SemEsperas : public seam::RealTimeSeam, public seam::DialogRunner {
public:
    void semEspera(std::set<const seam::Timer*> timers) { semEspera_ = std::move(timers); }
    int perguntas() const { return perguntas_.load(); }

    void sleep(int, bool processEvents) override {
        if (processEvents)
            QCoreApplication::processEvents();
    }
    void arm(seam::Timer& timer, int milliseconds) override {
        RealTimeSeam::arm(timer, semEspera_.count(&timer) ? 0 : milliseconds);
    }
    seam::Button showMessage(const seam::Message& message) override {
        ++perguntas_;
        std::fprintf(stderr, "message: %s\n", qPrintable(message.text));
        return RealTimeSeam::showMessage(message);
    }
    bool askYesNo(const seam::Message& question) override {
        ++perguntas_;
        std::fprintf(stderr, "question: %s\n", qPrintable(question.text));
        return RealTimeSeam::askYesNo(question);
    }
    int pickOne(const seam::Choice& choice) override {
        ++perguntas_;
        std::fprintf(stderr, "choice: %s\n", qPrintable(choice.caption + u' ' + choice.text));
        return RealTimeSeam::pickOne(choice);
    }
    std::optional<double> askNumber(const seam::NumberQuestion& question) override {
        ++perguntas_;
        return RealTimeSeam::askNumber(question);
    }
    int execDialog(QDialog& dialog) override {
        ++perguntas_;
        QStringList textos;
        for (const QLabel* rotulo : dialog.findChildren<QLabel*>())
            textos << rotulo->text();
        std::fprintf(stderr, "dialog %s: %s\n", dialog.metaObject()->className(),
                     qPrintable(textos.join(QLatin1String(" | "))));
        return QDialog::Rejected;
    }

private:
    std::set<const seam::Timer*> semEspera_;
    std::atomic<int> perguntas_{0};
};

// The demo scale's generic frame: STX, stability marker, space, weight in 8 columns, " kg", ETX.
QByteArray quadro(char marcador, double kg) {
    return QByteArray("\x02") + marcador + ' ' + QByteArray::number(kg, 'f', 3).rightJustified(8, ' ') +
           " kg\x03";
}

// The offscreen platform's and the missing runtime folder's notes come with every box: left out.
void semRuido(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
    if (texto.contains(QLatin1String("propagateSizeHints")) ||
        texto.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    std::fprintf(stderr, "%s%s\n", tipo >= QtWarningMsg ? "warning: " : "", qPrintable(texto));
}

// Runs the screen's events until `feito` holds; false after `limiteMs`. Between events the thread
// sleeps, as the station's own event loop does (the printer wakes it when a label arrives), so the
// processor time measured is the station's, not a wait spinning. The ticking timer only bounds how
// late the deadline is seen.
bool processaAte(const std::function<bool()>& feito, int limiteMs = 15000) {
    const QDeadlineTimer limite(limiteMs);
    QTimer tique;
    tique.start(5);
    while (!feito()) {
        if (limite.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double residenteMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Processor time so far (user and system), in milliseconds: of the process (RUSAGE_SELF) or of
// the calling thread (RUSAGE_THREAD: here the screen's).
double processadorMs(int quem = RUSAGE_SELF) {
    rusage uso{};
    ::getrusage(quem, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) * 1e3 +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e3;
}

double percentil(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// The medians of the station's own cycle record, in whole milliseconds: stable frame to
// confirmation, confirmation to the committed row, committed row to the last label byte sent.
QList<double> trechosDoRegistro(const QString& arquivo) {
    QFile csv(arquivo);
    if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<double> trechos[3];
    csv.readLine();  // the header
    while (!csv.atEnd()) {
        const QList<QByteArray> campos = csv.readLine().trimmed().split(';');
        if (campos.size() < 7)
            continue;
        for (int t = 0; t < 3; ++t)
            trechos[t].push_back(campos[3 + t].toDouble() - campos[2 + t].toDouble());
    }
    return {percentil(trechos[0], 0.5), percentil(trechos[1], 0.5), percentil(trechos[2], 0.5)};
}

struct Falha : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void exige(bool condicao, const char* oQue, int caixa) {
    if (!condicao)
        throw Falha(QStringLiteral("box %1: %2").arg(caixa + 1).arg(QLatin1String(oQue)).toStdString());
}

// One backend: prints "RESULT p50 p99 rss100 rss500 rssAll rows questions cpu screenCpu
// screenStatements" on success.
int correUm(db::Backend backend, int caixas) {
    QTemporaryDir pasta;
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(pasta.filePath(QStringLiteral("terminal.ini"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(pasta.filePath(QStringLiteral("cache"))));
    bench::BalancaPty balanca;
    bench::ImpressoraCaptura impressora;
    {
        QSettings ini(pasta.filePath(QStringLiteral("terminal.ini")), QSettings::IniFormat);
        for (int numero = 2; numero <= 20; ++numero)
            ini.setValue(serial::comPortKey(numero), pasta.filePath(QStringLiteral("no-tty%1").arg(numero)));
        ini.setValue(serial::comPortKey(1), balanca.path());
        // The bench's printer answers its status once, before a label: the label counts as
        // confirmed when its bytes are acknowledged.
        ini.setValue(printing::kTcpAskStatus, false);
    }
    SemEsperas seam;
    seam::install(&seam);

    bench::BenchDatabase lugar(backend, QStringLiteral("norix_bench_cycle"));
    suite::installSessionSupport();
    auto database = db::Database::connect(lugar.settings);
    suite::DemoOptions opcoes;
    opcoes.password = QStringLiteral("bancada-ciclo");
    opcoes.terminal = kTerminal;
    opcoes.userPrefix = QStringLiteral("c%1_").arg(QCoreApplication::applicationPid());
    suite::createDemoPlant(*database, opcoes);
    // The bench's session is the demo operator.
    suite::grantSessionUserTheRightsOf(*database, opcoes.userPrefix + QStringLiteral("OPERADOR1"));
    // The demo order's items are large enough for every box of the run.
    database->execute(QStringLiteral(
        "UPDATE NORIX_PCP.ITEM_TABELA_PCP SET QUANTIDADE_PRODUZIR = QUANTIDADE_PRODUZIR * 100"));
    db::aliases::attach(db::kDataBase, database.get());

    std::vector<double> ciclos;
    double residente[3] = {};  // after 100, 500 and all boxes
    double processadorPorCaixa = 0;
    double telaPorCaixa = 0;      // the screen thread's share
    double comandosPorCaixa = 0;  // statements the screen's connection ran
    QList<double> trechos;
    qint64 linhas = 0;
    {
        QObject dono;
        // The station opened as the login opens it, on the deboning line.
        login::DadosLogin dadosLogin(&dono);
        exige(dadosLogin.abre(1, database->currentUser()) && dadosLogin.naLinha(1),
              "the deboning line is not listed", -1);
        const std::unique_ptr<station::StationContext> contextoLogin = dadosLogin.contexto(kTerminal);
        station::StationContext& contexto = *contextoLogin;
        contexto.parametroPeriferico = CarregaParametrizacaoPeriferico(contexto.empresa(), kTerminal);
        contexto.donoConexoes = &dono;
        contexto.portaImpressora = impressora.endereco();

        station::TF_ImpressaoEtiquetas f(nullptr, &contexto);
        f.show();
        seam.semEspera({f.TimerLeituraBalanca, f.TimerEtiquetaLida});
        f.CheckBox2->setChecked(true);  // automatic weighing
        f.B_ProducaoClick();
        f.Edit2Enter();
        f.Edit2->setText(QStringLiteral("10101"));
        f.Edit2Exit();
        exige(f.estado.produtoAberto(), "product 10101 did not open", -1);
        exige(processaAte([&] { return f.ComPortBalanca && f.ComPortBalanca->connected(); }),
              "the scale's port did not open", -1);

        const double processadorAntes = processadorMs();
        const double telaAntes = processadorMs(RUSAGE_THREAD);
        const quint64 comandosAntes = database->statementCounts().run;
        for (int i = 0; i < caixas; ++i) {
            // The previous box taken off: the scale reads zero and weighing is armed again.
            balanca.escreve(quadro('O', 0));
            exige(processaAte(
                      [&] { return f.estado.pesagem.Nova_Pesagem() && !f.estado.confirmacao.confirmando(); }),
                  "not re-armed", i);
            const double kg = 10.0 + 0.137 * (i % 50);
            const qint64 inicio = bench::agoraNs();
            balanca.escreve(quadro('E', kg));
            // The station reads the frame and confirms the box on this thread: wait with its events.
            exige(processaAte([&] { return impressora.aguarda(i + 1, 0); }), "no label at the printer", i);
            ciclos.push_back(double(impressora.chegada(i) - inicio) / 1e6);
            // The job's end and the screen's refreshes that follow it, before the next box.
            const auto trabalho = f.v_gera_etiqueta;
            exige(processaAte([&] { return trabalho->processoTerminado(); }), "the job did not end", i);
            QCoreApplication::processEvents();
            if (i + 1 == 100)
                residente[0] = residenteMb();
            if (i + 1 == 500)
                residente[1] = residenteMb();
        }
        processadorPorCaixa = (processadorMs() - processadorAntes) / caixas;
        telaPorCaixa = (processadorMs(RUSAGE_THREAD) - telaAntes) / caixas;
        comandosPorCaixa = double(database->statementCounts().run - comandosAntes) / caixas;
        residente[2] = residenteMb();
        trechos = trechosDoRegistro(QDir(PastaTemporaria()).filePath(QStringLiteral("ciclos-pesagem.csv")));
        linhas = database->scalar(QStringLiteral("SELECT COUNT(*) FROM NORIX_PCP.LOTE_ENTRADA")).toLongLong();
    }
    db::aliases::detach(db::kDataBase);
    database.reset();
    seam::install(nullptr);

    std::printf("RESULT %.2f %.2f %.1f %.1f %.1f %lld %d %.1f %.1f %.1f\n", percentil(ciclos, 0.5),
                percentil(ciclos, 0.99), residente[0], residente[1], residente[2], linhas, seam.perguntas(),
                processadorPorCaixa, telaPorCaixa, comandosPorCaixa);
    std::printf("SEGMENTS %.0f %.0f %.0f\n", trechos.value(0), trechos.value(1), trechos.value(2));
    return 0;
}

// Runs each backend in a child process and prints their figures side by side.
int correTodos(const QString& programa, int caixas) {
    std::printf(
        "%d boxes, from the settled frame written to the scale's pty to the last label byte at the "
        "printer\n",
        caixas);
    std::printf("%-11s %8s %8s %10s %10s %10s %6s %9s %11s %14s %15s\n", "backend", "p50 ms", "p99 ms",
                "RSS@100", "RSS@500", QStringLiteral("RSS@%1").arg(caixas).toLatin1().constData(), "rows",
                "dialogs", "CPU ms/box", "screen ms/box", "screen SQL/box");
    int status = 0;
    QByteArrayList trechos;
    for (const char* nome : {"sqlite", "postgresql"}) {
        if (QByteArray(nome) == "postgresql" && qEnvironmentVariableIsEmpty("NORIX_TEST_PG_PORT")) {
            std::printf("%-11s no server\n", nome);
            continue;
        }
        QProcess filho;
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.start(programa, {QStringLiteral("--backend"), QLatin1String(nome), QStringLiteral("--boxes"),
                               QString::number(caixas)});
        filho.waitForFinished(-1);
        const QByteArray saida = filho.readAllStandardOutput();
        const qsizetype onde = saida.indexOf("RESULT ");
        if (filho.exitCode() != 0 || onde < 0) {
            std::printf("%-11s failed\n", nome);
            status = 1;
            continue;
        }
        const QList<QByteArray> v = saida.mid(onde + 7).split('\n').value(0).trimmed().split(' ');
        const qsizetype t = saida.indexOf("SEGMENTS ");
        if (t >= 0)
            trechos.append(QByteArray(nome).leftJustified(11, ' ') + ' ' +
                           saida.mid(t + 9).split('\n').value(0).trimmed().replace(' ', " / "));
        std::printf("%-11s %8s %8s %7s MB %7s MB %7s MB %6s %9s %11s %14s %15s\n", nome,
                    v.value(0).constData(), v.value(1).constData(), v.value(2).constData(),
                    v.value(3).constData(), v.value(4).constData(), v.value(5).constData(),
                    v.value(6).constData(), v.value(7).constData(), v.value(8).constData(),
                    v.value(9).constData());
        std::fflush(stdout);
    }
    std::printf(
        "The station's cycle record, medians in ms: stable frame -> confirmation / -> committed row / "
        "-> last label byte sent\n");
    for (const QByteArray& linha : trechos)
        std::printf("%s\n", linha.constData());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(semRuido);
    seam::pinLocalTimeZone();  // as the module does when it loads
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype b = args.indexOf(QStringLiteral("--boxes"));
    const int caixas = b > 0 ? std::max(1, args.value(b + 1).toInt()) : 1000;
    const qsizetype k = args.indexOf(QStringLiteral("--backend"));
    if (k < 0)
        return correTodos(app.applicationFilePath(), caixas);
    try {
        return correUm(args.value(k + 1) == u"postgresql" ? db::Backend::PostgreSQL : db::Backend::SQLite,
                       caixas);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_cycle: %s\n", e.what());
        return 1;
    }
}
