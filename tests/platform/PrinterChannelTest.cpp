// Printer channels against real targets: a loopback TCP printer, a pseudo-terminal as the mapped
// device, a spool folder, and the names that must be refused.
#include <gtest/gtest.h>

#include "PrinterCapture.h"
#include "TestSupport.h"
#include "printing/CodePage.h"
#include "printing/PrinterChannel.h"
#include "printing/PrinterSettings.h"
#include "printing/TcpPrinter.h"
#include "settings/TerminalRights.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <thread>

namespace norix {
namespace {

using printing::ChannelKind;
using printing::PrinterError;
using printing::Stage;
using tools::PrinterCapture;

// The three ways a label can leave a channel.
enum class Outcome { Confirmed, NotSent, Unconfirmed };

// Lets gtest print an Outcome by name in a failing expectation.
void PrintTo(Outcome o, std::ostream* os) {
    *os << (o == Outcome::Confirmed ? "confirmed" : o == Outcome::NotSent ? "not sent" : "sent, unconfirmed");
}

// Turns sendToPort into one of three outcomes. A return with no error is Confirmed. A PrinterError
// that reports bytes already sent is Unconfirmed. Any other PrinterError is NotSent.
Outcome outcome(const QString& port, const QByteArray& bytes) {
    try {
        printing::sendToPort(port, bytes);
        return Outcome::Confirmed;
    } catch (const PrinterError& e) {
        return e.bytesSent() ? Outcome::Unconfirmed : Outcome::NotSent;
    }
}

// A raw pseudo-terminal pair: the slave is the printer device, the master its far end.
struct Pty {
    // openpty writes the slave's path into path. Raw mode on the slave stops the terminal from
    // translating bytes, so CR LF in a label reaches the master unchanged.
    Pty() {
        char path[128] = {};
        EXPECT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
        name = QString::fromLocal8Bit(path);
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    // Closes only the ends still open; hangUp sets master to -1 so it is not closed twice.
    ~Pty() {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    // Closing the master is a hang-up seen from the slave, which is the printer device.
    void hangUp() {
        ::close(master);
        master = -1;
    }
    int master = -1;
    int slave = -1;
    QString name;
};

class PrinterChannels : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the printers learnt to give no host status, since the list would otherwise carry
        // over between tests in one process.
        printing::forgetLearntPrinters();
        folder = test::temporaryFolder();
        // Points the terminal settings at a file inside this test's folder, which the setting
        // helper below writes.
        qputenv("NORIX_TERMINAL_SETTINGS", (folder + QStringLiteral("/terminal.ini")).toLocal8Bit());
        // Each test starts from no settings and an empty spool folder, also in one process.
        QFile::remove(folder + QStringLiteral("/terminal.ini"));
        spool = folder + QStringLiteral("/spool");
        QDir(spool).removeRecursively();
        QDir().mkpath(spool);
        // Rights are rebuilt from empty: a granted terminal whose only spool folder is the test's
        // own.
        rights = {};
        rights.machine = QStringLiteral("TERMINAL-TESTE");
        rights.granted = true;
        rights.spoolFolders = QStringList{spool};
        settings::setTerminalRights(rights);
        // A 2000 ms status deadline for every test; some tests shorten it.
        setting(printing::kTcpStatusTimeout, 2000);
    }
    void TearDown() override { settings::setTerminalRights({}); }
    // The QSettings object is a temporary, so its destructor writes the value to the file before
    // the statement ends.
    void setting(const QString& key, const QVariant& value) {
        QSettings(folder + QStringLiteral("/terminal.ini"), QSettings::IniFormat).setValue(key, value);
    }
    // Plant IT maps the terminal's LPTn to `device`.
    void lpt(int n, const QString& device) {
        // The fixture keeps the whole rights set and publishes it again after each change.
        rights.lptDevices.insert(n, device);
        settings::setTerminalRights(rights);
    }
    // Gives the stage at which sending failed. If nothing failed, it records a test failure and
    // returns Stage::Resolve, so the caller's check still runs.
    Stage failureStage(const QString& port, const QByteArray& bytes) {
        try {
            printing::sendToPort(port, bytes);
        } catch (const PrinterError& e) {
            return e.stage();
        }
        ADD_FAILURE() << "no failure for " << port.toStdString();
        return Stage::Resolve;
    }

    QString folder;
    QString spool;
    settings::TerminalRights rights;
};

TEST_F(PrinterChannels, OnlyTheKnownNamesResolve) {
    lpt(2, QStringLiteral("/dev/null"));
    // The listed hosts are in upper case, while the cases look them up in lower case.
    rights.printerHosts = QStringList{QStringLiteral("PRINTER-3.PLANT"), QStringLiteral("192.0.2.8")};
    settings::setTerminalRights(rights);
    // What the terminal's own file says is no right: its folder, device and host are not taken.
    const QString ownFolder = folder + QStringLiteral("/own");
    QDir().mkpath(ownFolder);
    setting(QStringLiteral("printers/spoolFolders"), QStringList{ownFolder});
    setting(QStringLiteral("printers/LPT3"), QStringLiteral("/dev/null"));
    setting(QStringLiteral("printers/allowedHosts"), QStringLiteral("192.0.2.7"));
    setting(QStringLiteral("serialPorts/COM3"), QStringLiteral("/dev/ttyUSB7"));
    struct Case {
        QString port;
        std::optional<ChannelKind> kind;
        QString target;
    };
    // A kind of nullopt means resolvePort must return nothing, and a null target is not checked.
    // "generic" resolves in upper case while "tsprn" and "prn" are refused. LPT1 and LPT3 get
    // default devices, so LPT3 from the own file is ignored. COM3 takes its device from the own
    // file. Loopback hosts resolve unlisted. Ports 0 and 70000 are refused. A trailing slash still
    // reaches the spool folder, while a path leading out of it is refused.
    const Case cases[] = {
        {QStringLiteral("GENERIC"), ChannelKind::CupsRaw, QStringLiteral("GENERIC")},
        {QStringLiteral("generic"), ChannelKind::CupsRaw, QStringLiteral("GENERIC")},
        {QStringLiteral("TSPRN"), ChannelKind::CupsText, {}},
        {QStringLiteral("PRN"), ChannelKind::CupsText, {}},
        {QStringLiteral("tsprn"), std::nullopt, {}},
        {QStringLiteral("prn"), std::nullopt, {}},
        {QStringLiteral("LPT1"), ChannelKind::Device, QStringLiteral("/dev/usb/lp0")},
        {QStringLiteral("LPT2"), ChannelKind::Device, QStringLiteral("/dev/null")},
        {QStringLiteral("COM3"), ChannelKind::Device, QStringLiteral("/dev/ttyUSB7")},
        {QStringLiteral("LPT3"), ChannelKind::Device, QStringLiteral("/dev/usb/lp2")},
        {QStringLiteral("printer-3.plant:9100"), ChannelKind::Tcp, QStringLiteral("printer-3.plant")},
        {QStringLiteral("192.0.2.8:9100"), ChannelKind::Tcp, QStringLiteral("192.0.2.8")},
        {QStringLiteral("192.0.2.7:9100"), std::nullopt, {}},
        {QStringLiteral("printer-4.plant:9100"), std::nullopt, {}},
        {QStringLiteral("[::1]:9100"), ChannelKind::Tcp, QStringLiteral("::1")},
        {QStringLiteral("127.0.0.5:9100"), ChannelKind::Tcp, QStringLiteral("127.0.0.5")},
        {QStringLiteral("localhost:9100"), ChannelKind::Tcp, QStringLiteral("localhost")},
        {ownFolder, std::nullopt, {}},
        {QStringLiteral("127.0.0.1:0"), std::nullopt, {}},
        {QStringLiteral("127.0.0.1:70000"), std::nullopt, {}},
        {spool, ChannelKind::SpoolFolder, spool},
        {spool + QStringLiteral("/"), ChannelKind::SpoolFolder, spool},
        {spool + QStringLiteral("/../spool2"), std::nullopt, {}},
        {folder, std::nullopt, {}},
        {QStringLiteral("/etc/passwd"), std::nullopt, {}},
        {QStringLiteral("etiqueta.txt"), std::nullopt, {}},
        {QStringLiteral("C:\\etiqueta.txt"), std::nullopt, {}},
        {QString(), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto channel = printing::resolvePort(c.port);
        // ASSERT stops at the first port whose resolving or refusal is wrong, so kind and target
        // are read only when both sides agree.
        ASSERT_EQ(channel.has_value(), c.kind.has_value()) << c.port.toStdString();
        if (channel) {
            EXPECT_EQ(channel->kind, *c.kind) << c.port.toStdString();
            if (!c.target.isNull()) {
                EXPECT_EQ(channel->target, c.target) << c.port.toStdString();
            }
        }
    }
    // The second argument false asks for no text channel, and then PRN does not resolve.
    EXPECT_FALSE(printing::resolvePort(QStringLiteral("PRN"), false))
        << "PRN is a text channel only where asked";
}

// A terminal plant IT gave no rights: no spool folder, no other host, the default devices, however
// its own file maps them; sending to a refused name never reaches anything.
TEST_F(PrinterChannels, WithoutRightsOnlyTheDefaultsResolve) {
    settings::setTerminalRights({});
    setting(QStringLiteral("printers/spoolFolders"), QStringList{spool});
    setting(QStringLiteral("printers/LPT2"), QStringLiteral("/dev/null"));
    EXPECT_FALSE(printing::resolvePort(spool));
    EXPECT_FALSE(printing::resolvePort(QStringLiteral("printer-3.plant:9100")));
    EXPECT_FALSE(printing::resolvePort(QStringLiteral("192.0.2.7:9100")));
    // LPT2 keeps its default device even though the terminal's own file maps it to /dev/null.
    EXPECT_EQ(printing::resolvePort(QStringLiteral("LPT2"))->target, QStringLiteral("/dev/usb/lp1"));
    // A loopback host resolves without any rights.
    EXPECT_EQ(printing::resolvePort(QStringLiteral("127.0.0.1:9100"))->kind, ChannelKind::Tcp);
    // The refused spool folder fails at Resolve, and the next line checks that no file was written
    // into it.
    EXPECT_EQ(failureStage(spool, "^XA^XZ"), Stage::Resolve);
    EXPECT_TRUE(QDir(spool).entryList(QDir::Files).isEmpty());
}

TEST_F(PrinterChannels, TcpPrinterGetsEveryByteAsSent) {
    PrinterCapture printer;
    // The label holds bytes above 0x7f, CR LF, a NUL and 0xff; QByteArrayLiteral keeps the NUL, so
    // the check covers bytes a text path could change.
    const QByteArray label = QByteArrayLiteral("^XA^FDA\xe7\xe3o^FS\r\n^XZ\r\n\x00\xff");
    printing::sendToPort(printer.address(), label);
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().value(0), label);
}

// A capture started again on the same folder keeps the labels of the run before.
TEST_F(PrinterChannels, CaptureFolderKeepsAnEarlierRunsLabels) {
    const QString labels = folder + QStringLiteral("/labels");
    const auto capture = [&](const QByteArray& label) {
        // A new capture on each call, destroyed when the lambda returns; the second run must
        // number its job after the first's instead of overwriting job-1.prn.
        PrinterCapture printer(0, labels);
        printing::sendToPort(printer.address(), label);
        ASSERT_TRUE(printer.waitForJobs(1));
    };
    capture("first");
    capture("second");
    QFile first(labels + QStringLiteral("/job-1.prn"));
    QFile second(labels + QStringLiteral("/job-2.prn"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
    EXPECT_EQ(second.readAll(), "second");
}

TEST_F(PrinterChannels, TcpFailuresAreReported) {
    {
        PrinterCapture closing;
        closing.setMode(PrinterCapture::Mode::Refuse);
        // Refuse closes the connection, so the failure comes while writing, not while connecting.
        EXPECT_EQ(failureStage(closing.address(), "^XA^XZ"), Stage::Write) << "a closed connection";
    }
    {
        PrinterCapture dropping;
        dropping.setMode(PrinterCapture::Mode::Drop);
        EXPECT_EQ(failureStage(dropping.address(), "^XA^XZ"), Stage::Write) << "a reset connection";
        EXPECT_TRUE(dropping.jobs().isEmpty());
    }
    // The port of a capture already destroyed, so nothing listens there and the connection fails
    // at Open.
    quint16 unused;
    {
        PrinterCapture gone;
        unused = gone.port();
    }
    EXPECT_EQ(failureStage(QStringLiteral("127.0.0.1:%1").arg(unused), "^XA^XZ"), Stage::Open);
}

TEST_F(PrinterChannels, TcpPrinterThatCannotPrintFailsWithTheCause) {
    struct Case {
        PrinterCapture::State state;
        QString cause;
    };
    // Designated initialisers set one flag at a time; when paper and ribbon are both out, the
    // causes appear joined by ", " in the order shown.
    const Case cases[] = {
        {{.paperOut = true}, QStringLiteral("sem papel")},
        {{.paused = true}, QStringLiteral("em pausa")},
        {{.headOpen = true}, QStringLiteral("cabeça aberta")},
        {{.ribbonOut = true}, QStringLiteral("sem fita")},
        {{.paperOut = true, .ribbonOut = true}, QStringLiteral("sem papel, sem fita")},
    };
    for (const Case& c : cases) {
        PrinterCapture printer;
        printer.setState(c.state);
        try {
            printing::sendToPort(printer.address(), "^XA^XZ");
            ADD_FAILURE() << "sent to a printer that is " << c.cause.toStdString();
        } catch (const PrinterError& e) {
            EXPECT_EQ(e.stage(), Stage::NotReady);
            // The cause ends the detail and is followed by a full stop.
            EXPECT_TRUE(e.detail().endsWith(c.cause + u'.')) << e.detail().toStdString();
        }
        EXPECT_TRUE(printer.jobs().isEmpty()) << "nothing of the label reached the printer";
    }
}

TEST_F(PrinterChannels, PrinterWithoutHostStatusStillPrints) {
    // A 200 ms deadline keeps the unanswered status request short; the label still goes out.
    setting(printing::kTcpStatusTimeout, 200);
    PrinterCapture printer;
    printer.setAnswersStatus(false);
    printing::sendToPort(printer.address(), "^XA^XZ");
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().value(0), QByteArray("^XA^XZ"));
}

// Each misbehaviour of a TCP printer, and how the label leaves: confirmed only when the printer's
// stack took every byte and its status after the job shows the label out of its buffer.
TEST_F(PrinterChannels, TcpOutcomeOfEveryMisbehaviour) {
    // Short status, write and confirm deadlines keep the stalled and never-clearing cases under a
    // few seconds each.
    setting(printing::kTcpStatusTimeout, 300);
    setting(printing::kTcpWriteTimeout, 1000);
    setting(printing::kTcpConfirmTimeout, 500);
    const QByteArray label = QByteArrayLiteral("^XA^FO10,10^FDCaixa 000123^FS^XZ");
    // 4 << 20 is 4,194,304 bytes.
    const QByteArray large(4 << 20, 'x');  // more than a stalled printer's buffers take
    // A cue configures the capture before the send. For kept, an empty array means no byte may
    // arrive, and nullopt leaves the received data unchecked. For statusRequests, -1 skips the
    // count.
    struct Case {
        const char* name;
        std::function<void(PrinterCapture&)> cue;
        QByteArray bytes;
        Outcome expected;
        std::optional<QByteArray> kept;  // what the printer received; nothing = not checked
        int statusRequests = -1;         // -1: not checked
        bool askStatus = true;
    };
    using M = PrinterCapture::Mode;
    // The ready case makes 2 status requests, one before the job and one after. Three busy polls
    // make 5: one before the job, three busy answers and the one that clears. A printer that never
    // answers makes 1 unanswered request and is still Confirmed. With status not asked, 0 requests
    // are made and the label is Confirmed even though its status would never clear.
    const Case cases[] = {
        {"ready", {}, label, Outcome::Confirmed, label, 2},
        {"closes every connection", [](PrinterCapture& p) { p.setMode(M::Refuse); }, label, Outcome::NotSent,
         QByteArray()},
        {"resets during the status before the job", [](PrinterCapture& p) { p.setMode(M::Drop); }, label,
         Outcome::NotSent, QByteArray()},
        {"paper out on ~HS before the job", [](PrinterCapture& p) { p.setState({.paperOut = true}); }, label,
         Outcome::NotSent, QByteArray(), 1},
        {"resets after the data",
         [&](PrinterCapture& p) {
             // The reset comes once exactly every byte of the label has arrived, so the data is
             // kept but no status confirms it: Unconfirmed.
             p.setMode(M::ResetAfter);
             p.setResetAfter(label.size());
         },
         label, Outcome::Unconfirmed, label},
        {"resets halfway through the label",
         [&](PrinterCapture& p) {
             // The reset comes after 2 MiB of the 4 MiB, so part of the label went out and what
             // arrived is not compared.
             p.setMode(M::ResetAfter);
             p.setResetAfter(large.size() / 2);
         },
         large, Outcome::Unconfirmed, std::nullopt},
        {"label still in the buffer for three polls", [](PrinterCapture& p) { p.setBusyPolls(3); }, label,
         Outcome::Confirmed, label, 5},
        {"status that never clears", [](PrinterCapture& p) { p.setBusyPolls(-1); }, label,
         Outcome::Unconfirmed, label},
        {"stalls with a label larger than its buffer", [](PrinterCapture& p) { p.setMode(M::Stall); }, large,
         Outcome::Unconfirmed, std::nullopt},
        {"never answers ~HS: every byte acknowledged", [](PrinterCapture& p) { p.setAnswersStatus(false); },
         label, Outcome::Confirmed, label, 1},
        {"status not asked: every byte acknowledged", [](PrinterCapture& p) { p.setBusyPolls(-1); }, label,
         Outcome::Confirmed, label, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the capture is made, so each case sends with its own choice.
        setting(printing::kTcpAskStatus, c.askStatus);
        PrinterCapture printer;
        if (c.cue)
            c.cue(printer);
        EXPECT_EQ(outcome(printer.address(), c.bytes), c.expected);
        // A non-empty kept value waits for one job and compares it. An empty one checks that
        // nothing arrived. A kept of nullopt checks nothing.
        if (c.kept && !c.kept->isEmpty()) {
            ASSERT_TRUE(printer.waitForJobs(1));
            // Compared with == so that a mismatch reports only the size, not the bytes.
            EXPECT_TRUE(printer.jobs().value(0) == *c.kept) << printer.jobs().value(0).size() << " bytes";
        } else if (c.kept) {
            EXPECT_TRUE(printer.jobs().isEmpty()) << "nothing of the label reached the printer";
        }
        if (c.statusRequests >= 0) {
            EXPECT_EQ(printer.statusRequests(), c.statusRequests);
        }
    }
    quint16 unused;
    {
        PrinterCapture gone;
        unused = gone.port();
    }
    // Nothing listens on the freed port, so no byte can have been sent.
    EXPECT_EQ(outcome(QStringLiteral("127.0.0.1:%1").arg(unused), label), Outcome::NotSent);
}

// A printer that never answers ~HS is learnt: its next labels are not asked (they would each wait
// the status deadline); after the retry time a probe outside the label asks again, and a printer
// that answers it is asked before its labels from then on.
TEST_F(PrinterChannels, PrinterWithoutHostStatusIsLearntAndAskedAgainLater) {
    setting(printing::kTcpStatusTimeout, 300);
    PrinterCapture printer;
    printer.setAnswersStatus(false);
    // The first label's status request goes unanswered within the 300 ms, the label is still
    // Confirmed, and the printer is learnt as giving no status.
    EXPECT_EQ(outcome(printer.address(), "first"), Outcome::Confirmed);
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.statusRequests(), 1);
    EXPECT_TRUE(printing::learntWithoutStatus(QStringLiteral("127.0.0.1"), printer.port()));
    EXPECT_EQ(outcome(printer.address(), "second"), Outcome::Confirmed);
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_EQ(printer.statusRequests(), 1) << "the second label was not asked";

    // Due to be asked again: the label goes out unasked, then a probe finds the printer answering.
    setting(printing::kTcpStatusRetry, 0);
    printer.setAnswersStatus(true);
    // Out of paper now, but the third label is still sent unasked and so Confirmed.
    printer.setState({.paperOut = true});
    EXPECT_EQ(outcome(printer.address(), "third"), Outcome::Confirmed);
    ASSERT_TRUE(printer.waitForJobs(3));
    // The probe runs outside the label, so the test polls every 10 ms, for up to 10 s, until the
    // learnt mark clears.
    const QDeadlineTimer deadline(10000);
    while (printing::learntWithoutStatus(QStringLiteral("127.0.0.1"), printer.port()) &&
           !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(printing::learntWithoutStatus(QStringLiteral("127.0.0.1"), printer.port()));
    // The first label's unanswered request plus the probe's.
    EXPECT_EQ(printer.statusRequests(), 2);
    EXPECT_EQ(outcome(printer.address(), "fourth"), Outcome::NotSent) << "asked again, and out of paper";
    // The fourth label was refused, so only the three earlier jobs arrived.
    EXPECT_EQ(printer.jobs().size(), 3);
}

TEST_F(PrinterChannels, DeviceAndSpoolFolderOutcomes) {
    const QByteArray label = QByteArrayLiteral("^XA^FDCaixa^FS^XZ\r\n");
    Pty ready;
    Pty goneBefore;
    // With its master already closed, the slave is a device whose far end is gone before any byte
    // is written.
    goneBefore.hangUp();
    Pty goneDuring;
    lpt(1, ready.name);
    lpt(2, goneBefore.name);
    lpt(3, goneDuring.name);
    // No such path exists, so opening LPT4 fails.
    lpt(4, folder + QStringLiteral("/missing"));
    const QString missingSpool = folder + QStringLiteral("/missing-spool");
    // Listed in the rights but never created, so writing there fails before any byte is written.
    rights.spoolFolders = QStringList{spool, missingSpool};
    settings::setTerminalRights(rights);

    EXPECT_EQ(outcome(QStringLiteral("LPT1"), label), Outcome::Confirmed);
    EXPECT_EQ(outcome(QStringLiteral("LPT2"), label), Outcome::NotSent) << "hung up before the label";
    EXPECT_EQ(outcome(QStringLiteral("LPT4"), label), Outcome::NotSent) << "no such device";
    EXPECT_EQ(outcome(spool, label), Outcome::Confirmed);
    EXPECT_EQ(outcome(missingSpool, label), Outcome::NotSent);

    // The far end hangs up once part of a label larger than the terminal's buffer went out.
    std::thread farEnd([&] {
        // Waits up to 10 s for the first bytes to become readable on the master, then hangs up
        // while the writer still holds most of the 1 MiB label.
        pollfd p{goneDuring.master, POLLIN, 0};
        ::poll(&p, 1, 10000);
        goneDuring.hangUp();
    });
    // Part of the label went out before the hang-up, so the outcome is Unconfirmed rather than
    // NotSent.
    EXPECT_EQ(outcome(QStringLiteral("LPT3"), QByteArray(1 << 20, 'x')), Outcome::Unconfirmed);
    farEnd.join();
}

TEST_F(PrinterChannels, HostStatusAnswers) {
    // statusAnswer builds the capture's status answer for a given state, so parsing is checked
    // against what the capture sends.
    const auto ready = printing::parseHostStatus(PrinterCapture::statusAnswer({}));
    ASSERT_TRUE(ready);
    EXPECT_TRUE(ready->ready());
    const auto paperOut = printing::parseHostStatus(PrinterCapture::statusAnswer({.paperOut = true}));
    ASSERT_TRUE(paperOut);
    EXPECT_EQ(paperOut->causes(), QStringList{QStringLiteral("sem papel")});
    EXPECT_FALSE(
        printing::parseHostStatus("\x02"
                                  "030,0,0\x03\r\n\x02"
                                  "001,0,0,0\x03"));  // two strings
    EXPECT_FALSE(printing::parseHostStatus("garbage"));
    // Two formats still in the buffer count as a pending label even with 0 labels remaining.
    const auto printing_ =
        printing::parseHostStatus(PrinterCapture::statusAnswer({.formatsInBuffer = 2, .labelsRemaining = 0}));
    ASSERT_TRUE(printing_);
    EXPECT_TRUE(printing_->labelPending());
    EXPECT_EQ(printing_->formatsInBuffer, 2);
    const auto batch = printing::parseHostStatus(PrinterCapture::statusAnswer({.labelsRemaining = 12}));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->labelsRemaining, 12);
    // The answer for the default state has no pending label.
    EXPECT_FALSE(ready->labelPending());
}

// The capture tells status requests from job data wherever they fall in the stream.
TEST(PrinterCaptureFraming, StatusRequestsAreTakenOutOfTheJob) {
    struct Case {
        QList<QByteArray> chunks;
        QByteArray job;
        int requests;
    };
    // A request split over chunks is counted once. The "~H" tail is held back until the final
    // flush and then becomes job data. In "~~HS~" the middle "~HS" is the request and the tildes
    // on either side are job data.
    const Case cases[] = {
        {{"~HS^XA^XZ~HS"}, "^XA^XZ", 2},
        {{"^XA~", "H", "S^XZ"}, "^XA^XZ", 1},
        {{"^XA~DGR:A.GRF~H"}, "^XA~DGR:A.GRF~H", 0},  // a tail that never became a request
        {{"~~HS~"}, "~~", 1},
    };
    for (const Case& c : cases) {
        QByteArray pending;
        QByteArray job;
        int requests = 0;
        for (const QByteArray& chunk : c.chunks) {
            pending += chunk;
            // request starts true to enter the loop; each call sets it, so the loop repeats while
            // requests keep being taken out of pending.
            for (bool request = true; request;) {
                job += PrinterCapture::takeJobData(pending, request);
                // A bool adds 1 for each request taken and 0 otherwise.
                requests += request;
            }
        }
        bool request = false;
        // The final true hands over whatever was held back as a possible start of a request.
        job += PrinterCapture::takeJobData(pending, request, true);
        EXPECT_EQ(job, c.job) << c.chunks.join('|').toStdString();
        EXPECT_EQ(requests, c.requests) << c.chunks.join('|').toStdString();
    }
}

TEST_F(PrinterChannels, MappedDeviceGetsTheBytesAndNothingElseIsTouched) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // Opened by hand instead of with Pty, so the test reads the master directly; raw mode keeps CR
    // LF unchanged, as in Pty.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    lpt(1, QString::fromLocal8Bit(name));
    const QByteArray label = QByteArrayLiteral("^XA^FDlinha 1\r\nlinha 2^FS^XZ\r\n");
    printing::sendToPort(QStringLiteral("LPT1"), label);
    QByteArray received;
    char buffer[256];
    // Reads until every byte of the label has arrived; each wait is bounded by 5 s, and a read of
    // 0 or less fails the test.
    while (received.size() < label.size()) {
        pollfd p{master, POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, 5000), 0);
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        received.append(buffer, n);
    }
    EXPECT_EQ(received, label);
    ::close(slave);
    ::close(master);

    // A mapped regular file is not a device: refused and left as it was; a missing one is not made.
    const QString file = folder + QStringLiteral("/not-a-device");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    lpt(3, file);
    // A regular file mapped as a device is refused at Open, and its content is checked unchanged
    // afterwards.
    EXPECT_EQ(failureStage(QStringLiteral("LPT3"), "^XA^XZ"), Stage::Open);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
    lpt(4, folder + QStringLiteral("/missing"));
    EXPECT_EQ(failureStage(QStringLiteral("LPT4"), "^XA^XZ"), Stage::Open);
    // The failed open must not create the missing path.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing")));
}

TEST_F(PrinterChannels, SpoolFolderGetsOneNewFilePerLabel) {
    printing::sendToPort(spool, "first\r\n");
    printing::sendToPort(spool, "second\r\n");
    const QStringList files = QDir(spool).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    QStringList contents;
    for (const QString& name : files) {
        QFile f(spool + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        contents << QString::fromLatin1(f.readAll());
    }
    // Sorted by content, so the check does not depend on the file names the channel chose.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{QStringLiteral("first\r\n"), QStringLiteral("second\r\n")}));
    // The fixture's folder holds the spool folder but is not listed itself, so it fails at
    // Resolve.
    EXPECT_EQ(failureStage(folder, "x"), Stage::Resolve) << "a folder that is not listed";
}

TEST_F(PrinterChannels, AnsiCodePageIsWindows1252ByDefault) {
    const QString text = QStringLiteral("Ação € – 1,5 kg ✓");
    const QByteArray bytes = printing::toAnsi(text);
    // The euro sign and the en dash each have a single byte in this code page, while the check
    // mark has none and becomes '?'.
    EXPECT_EQ(bytes, QByteArrayLiteral("A\xe7\xe3o \x80 \x96 1,5 kg ?"));
    // The '?' written for the check mark reads back as '?', so the conversion does not round-trip
    // for characters outside the code page.
    EXPECT_EQ(printing::fromAnsi(bytes), QStringLiteral("Ação € – 1,5 kg ?"));
}

}  // namespace
}  // namespace norix
