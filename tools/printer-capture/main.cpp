// A raw TCP printer for tests, benchmarks and commissioning: see README.md.
#include "PrinterCapture.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <unistd.h>
#include <csignal>
#include <cstdio>

// Parses the options, configures one PrinterCapture, prints its port, and then only waits for
// SIGINT or SIGTERM.
int main(int argc, char** argv) {
    // The label images are drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed only after QT_QPA_PLATFORM is set, because Qt picks the platform plugin when the
    // application object is created.
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Raw TCP printer that keeps what it receives."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Loopback port (0 = any free one, printed)."),
         QStringLiteral("port"), QStringLiteral("9100")},
        {QStringLiteral("folder"), QStringLiteral("Folder for the received jobs."), QStringLiteral("folder"),
         QStringLiteral(".")},
        {QStringLiteral("append"), QStringLiteral("Append every job to capture.prn instead of job-N.prn.")},
        {QStringLiteral("dpi"),
         QStringLiteral("Resolution of the job-N.png drawn beside each job-N.prn (203, 300, 600)."),
         QStringLiteral("dpi"), QStringLiteral("203")},
        {QStringLiteral("no-png"), QStringLiteral("Do not draw job-N.png beside each job-N.prn.")},
        {QStringLiteral("state"),
         QStringLiteral(
             "Host status to answer: ready, paper-out, paused, head-open, ribbon-out (comma list)."),
         QStringLiteral("state"), QStringLiteral("ready")},
        {QStringLiteral("no-status"), QStringLiteral("Do not answer ~HS.")},
        {QStringLiteral("refuse"), QStringLiteral("Close every connection at once.")},
        {QStringLiteral("drop"), QStringLiteral("Reset every connection after its first bytes.")},
        {QStringLiteral("reset-after"),
         QStringLiteral("Reset every connection once it sent N bytes of job data."), QStringLiteral("N")},
        {QStringLiteral("stall"), QStringLiteral("Accept every connection and read nothing.")},
        {QStringLiteral("busy-polls"),
         QStringLiteral("Report the label still in the buffer for K status requests after the job "
                        "(negative: for ever)."),
         QStringLiteral("K")},
        {QStringLiteral("quick-ack"),
         QStringLiteral("Acknowledge every read at once, without the system's delayed acknowledgements.")},
    });
    // Handles --help and unknown options by printing and exiting before anything is set up.
    parser.process(app);

    // A non-numeric --port parses as 0.
    norix::tools::PrinterCapture capture(quint16(parser.value(QStringLiteral("port")).toUInt()),
                                         parser.value(QStringLiteral("folder")),
                                         parser.isSet(QStringLiteral("append")));
    norix::tools::PrinterCapture::State state;
    // Items are matched exactly, without trimming, so "paused, head-open" sets only paused.
    // "ready", like any unknown item, sets no flag. Because the flags are OR-ed, repeated items
    // are harmless.
    for (const QString& s : parser.value(QStringLiteral("state")).split(u',')) {
        state.paperOut |= s == QStringLiteral("paper-out");
        state.paused |= s == QStringLiteral("paused");
        state.headOpen |= s == QStringLiteral("head-open");
        state.ribbonOut |= s == QStringLiteral("ribbon-out");
    }
    capture.setState(state);
    capture.setAnswersStatus(!parser.isSet(QStringLiteral("no-status")));
    // Each mode option overwrites the previous setMode, so with several given the last checked
    // wins: stall, then reset-after, then drop, then refuse.
    if (parser.isSet(QStringLiteral("refuse")))
        capture.setMode(norix::tools::PrinterCapture::Mode::Refuse);
    if (parser.isSet(QStringLiteral("drop")))
        capture.setMode(norix::tools::PrinterCapture::Mode::Drop);
    if (parser.isSet(QStringLiteral("reset-after"))) {
        capture.setMode(norix::tools::PrinterCapture::Mode::ResetAfter);
        bool ok = false;
        const qint64 bytes = parser.value(QStringLiteral("reset-after")).toLongLong(&ok);
        // Exits with status 2 before the port is printed, so a caller reading the first line sees
        // nothing.
        if (!ok || bytes < 0) {
            std::fputs("--reset-after takes a number of bytes\n", stderr);
            return 2;
        }
        capture.setResetAfter(bytes);
    }
    if (parser.isSet(QStringLiteral("stall")))
        capture.setMode(norix::tools::PrinterCapture::Mode::Stall);
    // An absent or non-numeric --busy-polls reads as 0.
    capture.setBusyPolls(parser.value(QStringLiteral("busy-polls")).toInt());
    capture.setQuickAck(parser.isSet(QStringLiteral("quick-ack")));
    if (!parser.isSet(QStringLiteral("no-png")))
        capture.setPreviewDpi(parser.value(QStringLiteral("dpi")).toInt());
    std::printf("%u\n", unsigned(capture.port()));
    // Flushed at once because standard output to a pipe is fully buffered, and a parent waiting
    // for the port would otherwise block.
    std::fflush(stdout);

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // The signals must be blocked before sigwait, or their default action would end the process at
    // once. A normal return then lets capture and app be destroyed.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    int signal = 0;
    // The main thread waits here instead of running app.exec().
    sigwait(&stop, &signal);
    return 0;
}
