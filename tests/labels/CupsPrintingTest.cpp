// Printing through a real CUPS server (the test script starts a private one): raw GENERIC jobs,
// text jobs, the spooler routine, and queues that cannot print. Each test adds its own raw
// queues whose device is a loopback printer capture.
#include <gtest/gtest.h>

#include "LabelFixture.h"
#include "U_ImpressaoLayout.h"
#include "printing/CupsPrinter.h"
#include "printing/PrinterChannel.h"
#include "printing/PrinterSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

namespace norix::labels {
namespace {

// CUPS tests run only when NORIX_TEST_CUPS is set and non-empty.
bool cupsStarted() {
    return !qEnvironmentVariableIsEmpty("NORIX_TEST_CUPS");
}

// Runs a CUPS administration command against the test server; true when it succeeded.
bool cupsCommand(const QString& program, const QStringList& arguments) {
    // Waits at most 30000 ms; a timeout or a nonzero exit records a non-fatal failure with the
    // command's stderr and returns false, so the test keeps running.
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A raw queue for the duration of a test.
class Queue {
public:
    // lpadmin -p with -E adds the queue enabled and accepting jobs, its device a raw socket to the
    // loopback capture's port. A failed command is only recorded, and the object is still built.
    Queue(QString name, quint16 port) : name_(std::move(name)) {
        cupsCommand(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("socket://127.0.0.1:%1").arg(port)});
    }
    // Removing the queue in the destructor keeps queues from piling up on the shared server
    // between tests and loop cases.
    ~Queue() { cupsCommand(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_}); }
    const QString& name() const { return name_; }

private:
    QString name_;
};

// The process id makes names differ between processes: prefix "Texto_" and pid 4321 give
// "Texto_4321". Within one process the same prefix always gives the same name.
QString unique(const char* prefix) {
    return QString::fromLatin1(prefix) + QString::number(QCoreApplication::applicationPid());
}

// Records what the printing code would show or cancel, so tests can check the texts instead of
// seeing dialogs.
class Contexto : public ContextoImpressao {
public:
    void MostraMensagem(const QString& texto, int, bool) override { mensagens << texto; }
    void CancelaEtiqueta(const QString& motivo) override { cancelamentos << motivo; }
    QStringList mensagens;
    QStringList cancelamentos;
};

class CupsPrinting : public test::LabelFixture {
protected:
    // The skip comes before the fixture's own SetUp, so nothing is prepared when there is no
    // server.
    void SetUp() override {
        if (!cupsStarted())
            GTEST_SKIP() << "no CUPS server: run through scripts/test";
        LabelFixture::SetUp();
    }
};

TEST_P(CupsPrinting, GenericRawJobArrivesByteForByte) {
    const Queue queue(unique("Zebra_Generic_"), printer.port());
    // The label holds non-ASCII bytes and CR LF pairs, so equality below shows nothing was
    // converted on the way.
    const QByteArray label = QByteArrayLiteral("^XA^FDA\xc3\xa7\xc3\xa3o^FS\r\n^XZ\r\n");
    // The port name is lower case while the queue's name holds "Generic"; the test expects the job
    // to reach this queue anyway.
    printing::sendToPort(QStringLiteral("generic"), label);
    ASSERT_TRUE(printer.waitForJobs(1, 60000));
    EXPECT_EQ(printer.jobs().value(0), label);
}

TEST_P(CupsPrinting, TextChannelGoesToTheChosenQueue) {
    const Queue queue(unique("Texto_"), printer.port());
    // The text channel TSPRN prints to the queue named in this setting.
    setting(printing::kTextQueue, queue.name());
    printing::sendToPort(QStringLiteral("TSPRN"), "linha 1\r\nlinha 2\r\n");
    ASSERT_TRUE(printer.waitForJobs(1, 60000));
    EXPECT_EQ(printer.jobs().value(0), QByteArray("linha 1\r\nlinha 2\r\n"));
}

TEST_P(CupsPrinting, QueuesThatCannotPrintAreFailures) {
    const Queue queue(unique("Parada_GENERIC_"), printer.port());
    // A disabled queue must make sendToPort throw.
    cupsCommand(QStringLiteral("cupsdisable"), {queue.name()});
    EXPECT_THROW(printing::sendToPort(QStringLiteral("GENERIC"), "^XA^XZ"), printing::PrinterError);
    cupsCommand(QStringLiteral("cupsenable"), {queue.name()});
    // Enabled again but rejecting jobs, the queue must still make sendToPort throw.
    cupsCommand(QStringLiteral("cupsreject"), {queue.name()});
    EXPECT_THROW(printing::sendToPort(QStringLiteral("GENERIC"), "^XA^XZ"), printing::PrinterError);
    // Submitting to a queue that does not exist throws as well.
    EXPECT_THROW(
        printing::submitJob(unique("Inexistente_"), "x", printing::JobFormat::Raw, QStringLiteral("t")),
        printing::PrinterError);
    // None of the three attempts may reach the capture.
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// How a spooler job leaves: handed to its backend (completed) is confirmed; still held at the
// deadline is cancelled and not sent; still being sent to a printer that stalls is unconfirmed.
TEST_P(CupsPrinting, OutcomeOfAJobAtItsDeadline) {
    // A short job deadline keeps the held and stalled cases quick.
    setting(printing::kCupsJobTimeout, 3000);
    enum class Outcome { Confirmed, NotSent, Unconfirmed };
    struct Case {
        const char* name;
        std::function<void(const Queue&)> cue;
        tools::PrinterCapture::Mode mode;
        Outcome expected;
        QByteArray job = QByteArrayLiteral("^XA^FDCaixa^FS^XZ");
    };
    const Case cases[] = {
        {"handed to the printer", {}, tools::PrinterCapture::Mode::Accept, Outcome::Confirmed},
        {"held in the queue",
         [](const Queue& q) {
             // Jobs on this queue are held indefinitely by default, so the job is still waiting
             // when the deadline passes.
             cupsCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), q.name(), QStringLiteral("-o"),
                                                     QStringLiteral("job-hold-until-default=indefinite")});
         },
         tools::PrinterCapture::Mode::Accept, Outcome::NotSent},
        // A small job fits in the stalled printer's buffer and completes: handed over, confirmed.
        {"printer stalls before the job's end",
         {},
         tools::PrinterCapture::Mode::Stall,
         Outcome::Unconfirmed,
         QByteArray(4 << 20, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own capture and queue, so jobs of one case are never counted in
        // another; the queue of the same name is removed at the end of each iteration.
        tools::PrinterCapture capture;
        capture.setMode(c.mode);
        const Queue queue(unique("Prazo_GENERIC_"), capture.port());
        if (c.cue)
            c.cue(queue);
        // Stays Confirmed only when sendToPort returns without throwing.
        Outcome got = Outcome::Confirmed;
        try {
            printing::sendToPort(QStringLiteral("GENERIC"), c.job);
        } catch (const printing::PrinterError& e) {
            // A throw after some bytes left means the printer may hold part of the job; none sent
            // means it surely did not print.
            got = e.bytesSent() ? Outcome::Unconfirmed : Outcome::NotSent;
        }
        // The enum is compared as int so a failure prints readable values.
        EXPECT_EQ(int(got), int(c.expected));
        // For Unconfirmed nothing is checked at the capture, since the job may have arrived only
        // in part.
        if (c.expected == Outcome::Confirmed) {
            EXPECT_TRUE(capture.waitForJobs(1, 60000));
        } else if (c.expected == Outcome::NotSent) {
            EXPECT_TRUE(capture.jobs().isEmpty());
        }
    }
}

TEST_P(CupsPrinting, SpoolerRoutineSendsTheFileAsWritten) {
    const Queue queue(unique("Padrao_"), printer.port());
    // lpadmin -d makes this queue the server's default, which the spooler routine uses when it is
    // given an empty printer name.
    cupsCommand(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue.name()});
    const QString arquivo = folder + QStringLiteral("/etiqueta_1");
    {
        // The file is closed at the end of this scope, so its bytes are on disk before the routine
        // reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("linha 1\r\nlinha 2\r\n");
    }
    TEtiqueta etiqueta;
    Contexto contexto;
    TImpressaoLayout impressao(db(), etiqueta, contexto, folder);
    // Zero means the file was queued; the job must then arrive unchanged.
    EXPECT_EQ(impressao.ImprimirArquivoSpooler(arquivo, QString()), 0);
    ASSERT_TRUE(printer.waitForJobs(1, 60000));
    EXPECT_EQ(printer.jobs().value(0), QByteArray("linha 1\r\nlinha 2\r\n"));

    cupsCommand(QStringLiteral("cupsdisable"), {queue.name()});
    // With the queue disabled the routine returns nonzero and shows exactly one message through
    // the context.
    EXPECT_NE(impressao.ImprimirArquivoSpooler(arquivo, QString()), 0);
    ASSERT_EQ(contexto.mensagens.size(), 1);
    EXPECT_TRUE(contexto.mensagens[0].startsWith(QStringLiteral(
        "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => ")));
    // A named printer that does not exist gives a second, different message.
    EXPECT_NE(impressao.ImprimirArquivoSpooler(arquivo, unique("Inexistente_")), 0);
    EXPECT_TRUE(contexto.mensagens.value(1).startsWith(QStringLiteral("Impressora Padrão não localizada !")));
}

TEST_P(CupsPrinting, RecordFieldLabelThroughTheSpoolerKeepsItsLines) {
    const Queue queue(unique("Padrao_"), printer.port());
    cupsCommand(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue.name()});
    // The layout prints the products with code below 103 in description order; the expected output
    // shows two rows.
    layout(30,
           QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO < 103 ORDER BY 1"),
           {}, {}, {}, 0);
    // Record 1 prints the DESCRICAO value, record 2 the constant "--"; both are printed for each
    // row, each line ending in CR LF.
    registro(30, 1, 1, false);
    campo(1, 1, QStringLiteral("V"), QStringLiteral("DESCRICAO"));
    registro(30, 2, 2, false);
    campo(2, 1, QStringLiteral("C"), QStringLiteral("--"));
    TEtiqueta etiqueta;
    etiqueta.idLayoutImpressao = 30;
    // The spooler flag routes the label through the default queue set above.
    etiqueta.usaSpoolImpressora = true;
    Contexto contexto;
    TImpressaoLayout impressao(db(), etiqueta, contexto, folder);
    EXPECT_TRUE(impressao.ImprimeLayout(false));
    ASSERT_TRUE(printer.waitForJobs(1, 60000));
    EXPECT_EQ(printer.jobs().value(0), QByteArray("Alcatra\r\n--\r\nPicanha\r\n--\r\n"));
    EXPECT_TRUE(contexto.cancelamentos.isEmpty());
}

// Runs each test once per database backend.
NORIX_INSTANTIATE_BACKENDS(CupsPrinting);

}  // namespace
}  // namespace norix::labels
