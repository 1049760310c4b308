// Opening, probing and closing serial ports and the network scale against real pseudo-terminals,
// the scale simulator and loopback sockets.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "Rotinas.h"
#include "U_RotinaBalanca.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norix {
namespace {

using serial::ComDataPacket;
using serial::ComPort;

// Every COM name is first mapped to nothing, so names a test does not map (COM3, COM9, COM10) lead
// to no device. The seam runs in real time so that bytes from pseudo-terminals, the simulator and
// sockets can arrive while a test waits.
class DevicePorts : public ::testing::Test {
protected:
    void SetUp() override { environment.mapAllComToNothing(); }

    // A scale record on a port, 9600 8N1 (all a pseudo-terminal takes).
    static TParametrizacaoPeriferico balancaSerial(const QString& porta) {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = porta;
        p.BitsSegundos = 9600;
        p.BitsDados = 8;
        p.BitsParada = 1;
        p.Paridade = ppNenhum;
        p.ControleFluxo = cfNenhum;
        // Byte values 2 and 3 frame each reading. The simulator test turns them into the packet's
        // start and stop strings.
        p.CaracterInicio = 2;
        p.CaracterFim = 3;
        return p;
    }

    test::DeviceEnvironment environment;
    test::ScriptedSeam seam{test::ScriptedSeam::Time::Real};
};

TEST_F(DevicePorts, PortExistsOnlyForAFreeTerminal) {
    test::TestPty pty;
    environment.mapCom(12, pty.path());
    // Only COM12 is mapped here, to a free pseudo-terminal. An unmapped name, a non-terminal path
    // and an empty string are all reported as absent.
    EXPECT_TRUE(PortaSerialExiste(QStringLiteral("COM12")));  // above COM9 as well
    EXPECT_TRUE(PortaSerialExiste(pty.path()));               // a path is used as it is
    EXPECT_FALSE(PortaSerialExiste(QStringLiteral("COM3")));  // mapped to nothing
    EXPECT_FALSE(PortaSerialExiste(QStringLiteral("/dev/null")));
    EXPECT_FALSE(PortaSerialExiste(QString()));

    ComPort porta;
    porta.setPort(QStringLiteral("COM12"));
    porta.open();
    // While this test's own ComPort holds the terminal open, the port counts as unavailable. It
    // becomes available again after close.
    EXPECT_FALSE(PortaSerialExiste(QStringLiteral("COM12")));  // taken
    porta.close();
    EXPECT_TRUE(PortaSerialExiste(QStringLiteral("COM12")));
}

TEST_F(DevicePorts, ScalePortOpensWithTheRecordsSettings) {
    test::TestPty pty;
    environment.mapCom(4, pty.path());
    ComPort porta;
    ASSERT_TRUE(AbrePortaBalanca(porta, balancaSerial(QStringLiteral("COM4"))));
    EXPECT_TRUE(porta.connected());
    EXPECT_EQ(porta.port(), QStringLiteral("COM4"));
    EXPECT_EQ(porta.settings().baudRate, 9600);

    // The literal is split because a hex escape absorbs every hex digit that follows it, and "E"
    // is a hex digit.
    pty.write(
        "\x02"
        "E    1.000 kg\x03");  // the port reads what the scale sends
    QByteArray lido;
    // qWaitFor processes events between polls. The lambda accumulates whatever the port has read
    // and stops as soon as anything arrived, or after 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(lido += porta.readAvailable(1024)).isEmpty(); }, 5000));
    EXPECT_TRUE(lido.startsWith('\x02'));
}

TEST_F(DevicePorts, MissingScalePortWarnsAndStaysClosed) {
    ComPort porta;
    seam.expectMessage(
        QStringLiteral("Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível."));
    // COM3 maps to nothing, so opening fails with one warning. The test then checks that warning's
    // caption and icon as well as its text.
    EXPECT_FALSE(AbrePortaBalanca(porta, balancaSerial(QStringLiteral("COM3"))));
    EXPECT_FALSE(porta.connected());
    ASSERT_EQ(seam.shownMessages().size(), 1);
    EXPECT_EQ(seam.shownMessages()[0].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(seam.shownMessages()[0].icon, seam::Icon::Warning);
}

// The port is preset to 4800 baud and 7 data bits. A rate of 1000 baud and 9 data bits are not
// accepted, so those presets remain. Stop bits of 2.5, 1.5 and 1 come out as Two, OneAndHalf and
// One. Parity and flow control come from the record in every case.
TEST_F(DevicePorts, LineSettingsOutsideTheListsKeepThePortsOwn) {
    const struct {
        int bauds;
        double parada;
        int dados;
        int baudsEsperado;
        serial::StopBits paradaEsperada;
        int dadosEsperado;
    } cases[] = {
        {1000, 2.5, 9, 4800, serial::StopBits::Two, 7},  // rate and data bits not taken
        {14400, 1.5, 5, 14400, serial::StopBits::OneAndHalf, 5},
        {256000, 1, 8, 256000, serial::StopBits::One, 8},
    };
    for (const auto& c : cases) {
        ComPort porta;
        porta.setBaudRate(4800);
        porta.setDataBits(7);
        TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
        p.BitsSegundos = c.bauds;
        p.BitsParada = c.parada;
        p.BitsDados = c.dados;
        p.Paridade = ppMarca;
        p.ControleFluxo = cfSoftware;
        // Every pass opens COM3 and therefore warns, so one expectation is queued per case (three
        // in all).
        seam.expectMessage(
            QStringLiteral("Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível."));
        AbrePortaBalanca(porta, p);  // COM3 leads nowhere: only the settings are looked at
        EXPECT_EQ(porta.settings().baudRate, c.baudsEsperado) << c.bauds;
        EXPECT_EQ(porta.settings().stopBits, c.paradaEsperada) << c.parada;
        EXPECT_EQ(porta.settings().dataBits, c.dadosEsperado) << c.dados;
        EXPECT_EQ(porta.settings().parity, serial::Parity::Mark);
        EXPECT_EQ(porta.settings().flowControl, serial::FlowControl::Software);
    }
}

// Closing an open port writes its port name and baud rate to PORT.INI in PastaTemporaria. Closing
// a port that is already closed writes nothing.
TEST_F(DevicePorts, ClosingAnOpenPortRewritesPortIni) {
    test::TestPty pty;
    environment.mapCom(6, pty.path());
    const QString ini = PastaTemporaria() + QStringLiteral("PORT.INI");
    ComPort porta;
    porta.setBaudRate(19200);
    porta.setPort(QStringLiteral("COM6"));
    porta.open();
    FechaDispositivo(porta);
    EXPECT_FALSE(porta.connected());
    ASSERT_TRUE(QFileInfo::exists(ini));
    {
        QSettings settings(ini, QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("ComPort/Port")).toString(), QStringLiteral("COM6"));
        EXPECT_EQ(settings.value(QStringLiteral("ComPort/BaudRate")).toInt(), 19200);
    }

    // The file is deleted so the next check can show that a second close does not recreate it.
    QFile::remove(ini);
    FechaDispositivo(porta);  // a closed port is left alone
    EXPECT_FALSE(QFileInfo::exists(ini));

    // A record that is not set up takes the port's settings from the file.
    porta.open();
    // Writes PORT.INI again with COM6 and 19200, so the unconfigured record below has values to
    // read.
    FechaDispositivo(porta);
    ComPort outra;
    // A default record (Parametrizado not set) takes COM6 and 19200 from the file. It still
    // returns false and leaves the port closed.
    EXPECT_FALSE(AbrePortaBalanca(outra, TParametrizacaoPeriferico{}));
    EXPECT_EQ(outra.port(), QStringLiteral("COM6"));
    EXPECT_EQ(outra.settings().baudRate, 19200);
    EXPECT_FALSE(outra.connected());
}

// PastaTemporaria resolves to "<environment folder>/cache/norix/" with a trailing slash. A folder
// that already exists is tightened to mode 0700 and owned by the effective user.
TEST_F(DevicePorts, TemporaryFolderIsPrivate) {
    const QString cache = environment.folder() + QStringLiteral("/cache/norix");
    QDir().mkpath(cache);
    ::chmod(QFile::encodeName(cache).constData(), 0777);
    const QString pasta = PastaTemporaria();
    EXPECT_EQ(pasta, cache + u'/');
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

// The reader uses the *Leitor fields of the record. A packet ends at "\r", and the packet text
// excludes it.
TEST_F(DevicePorts, ReaderPortDeliversPackets) {
    test::TestPty pty;
    environment.mapCom(2, pty.path());
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM2");
    p.BitsSegundosLeitor = 9600;
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.StringFimLeitor = QStringLiteral("\r");
    ComPort porta;
    ComDataPacket pacote;
    QSignalSpy pacotes(&pacote, &ComDataPacket::packet);
    ASSERT_TRUE(AbrePortaLeitor(porta, pacote, p));
    pty.write("7891234567895\r");
    ASSERT_TRUE(pacotes.wait(5000));
    EXPECT_EQ(pacotes.at(0).at(0).toString(), QStringLiteral("7891234567895"));

    // COM9 is unmapped, so the same call now warns and returns false.
    p.PortaComunicacaoLeitor = QStringLiteral("COM9");
    seam.expectMessage(
        QStringLiteral("Leitor Serial parametrizado \"COM9\" não existe ou está indisponível."));
    EXPECT_FALSE(AbrePortaLeitor(porta, pacote, p));
}

// Clearing the input drops what the device already holds, not yet read, and the port goes on
// reading what comes after (the station clears a scale's input while frames keep coming).
TEST_F(DevicePorts, ClearingTheInputDropsWhatWasHeldAndKeepsReading) {
    test::TestPty pty;
    environment.mapCom(4, pty.path());
    ComPort porta;
    porta.setPort(QStringLiteral("COM4"));
    porta.open();
    QByteArray recebido;
    QObject::connect(&porta, &ComPort::dataReceived, [&](const QByteArray& dados) { recebido += dados; });
    pty.write("antes");
    // The terminal holds the bytes before the port is cleared (events are not run meanwhile, so
    // the port has not read them).
    const int outra = ::open(qPrintable(pty.path()), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(outra, 0);
    int retidos = 0;
    for (int i = 0; i < 5000 && retidos < 5; ++i) {
        QThread::msleep(1);
        ::ioctl(outra, FIONREAD, &retidos);
    }
    ::close(outra);
    ASSERT_EQ(retidos, 5);
    // Runs while "antes" is still held and not yet read by the port.
    porta.clearBuffers(true, false);
    pty.write("depois");
    EXPECT_TRUE(QTest::qWaitFor([&] { return recebido.contains("depois"); }, 5000)) << recebido.toStdString();
    // Requiring exact equality proves that no byte of "antes" arrived after the clear.
    EXPECT_EQ(recebido, QByteArray("depois"));
}

TEST_F(DevicePorts, UnknownDeviceIsRefused) {
    QObject outro;
    ComDataPacket pacote;
    const QString texto =
        QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
    // A plain QObject is neither a port nor a socket. Each of the two calls below shows the same
    // message, so it is expected twice.
    seam.expectMessage(texto).expectMessage(texto);
    EXPECT_FALSE(AbrePortaBalanca(&outro, TParametrizacaoPeriferico{}));
    EXPECT_FALSE(AbrePortaLeitor(&outro, pacote, TParametrizacaoPeriferico{}));
}

TEST_F(DevicePorts, ProbeReturnsWhatThePortSends) {
    test::ScaleSimulator simulador({"--pty", "--interval", "5", "--weights", "2.5"});
    test::TestPty silenciosa;
    environment.mapCom(8, simulador.address());
    environment.mapCom(9, silenciosa.path());
    ComPort porta;
    // COM8 is the simulator, which keeps sending. COM9 is a pseudo-terminal that sends nothing,
    // and COM10 is unmapped; both probes return an empty string.
    EXPECT_FALSE(SondaPortaSerial(porta, QStringLiteral("COM8")).isEmpty());
    EXPECT_EQ(SondaPortaSerial(porta, QStringLiteral("COM9")), QString());
    EXPECT_EQ(SondaPortaSerial(porta, QStringLiteral("COM10")), QString());  // no device
    // After probing, the port is left set to the last name it probed.
    EXPECT_EQ(porta.port(), QStringLiteral("COM10"));
}

TEST_F(DevicePorts, DetectionWithoutAnyScaleWarns) {
    ComPort porta;
    TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM3"));
    p.detectar_porta_serial = 1;
    porta.setPort(QStringLiteral("COM3"));
    seam.expectMessage(
        QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está "
                       "ligada e conectada na Estação de Trabalho!!"));
    // With detection on and no scale anywhere, the routine warns once and leaves the port set to
    // COM20.
    DetectaPortaSerialBalanca(p, porta);
    EXPECT_EQ(porta.port(), QStringLiteral("COM20"));
    // Confirms the warning was consumed here, so the second call below must show no message at
    // all.
    EXPECT_TRUE(seam.done());

    p.detectar_porta_serial = 0;  // detection not asked for: nothing is probed
    porta.setPort(QStringLiteral("COM3"));
    DetectaPortaSerialBalanca(p, porta);
    EXPECT_EQ(porta.port(), QStringLiteral("COM3"));
}

// The station's path for a serial scale: the simulator on a pseudo-terminal mapped as COM5, the
// port opened by the device routine, packets cut by start and stop characters, frames parsed.
TEST_F(DevicePorts, SimulatedScaleFeedsTheStationsRoutines) {
    // Arguments for the scale simulator; with this model, a weight list starting at 0 and then
    // 12.345 is sent.
    test::ScaleSimulator simulador({"--pty", "--model", "generic", "--interval", "10", "--weights",
                                    "0,12.345", "--settle", "3", "--hold", "5"});
    environment.mapCom(5, simulador.address());
    const TParametrizacaoPeriferico p = balancaSerial(QStringLiteral("COM5"));
    ComPort porta;
    ComDataPacket pacote;
    // Keeps the start and stop characters inside each packet, which the frame check below relies
    // on.
    pacote.setIncludeStrings(true);
    pacote.setComPort(&porta);
    pacote.setStartString(QString(QChar(p.CaracterInicio)));
    pacote.setStopString(QString(QChar(p.CaracterFim)));
    ASSERT_TRUE(AbrePortaBalanca(porta, p));

    TBalanca balanca;
    // Parsing setup: stability character "E" at position 2, and an 8-character weight from
    // position 4 with 3 decimals. The wait ends once a stable reading of 12.345 has been parsed.
    balanca.setPosicaoCaracterEstabilizacao(2);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(4);
    balanca.setTamanhoPeso(8);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    QStringList frames;
    QObject::connect(&pacote, &ComDataPacket::packet, [&](const QString& frame) {
        frames << frame;
        balanca.processarString(frame);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return balanca.PesoEstavel() && balanca.Peso() == 12.345; }, 10000));
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames.first().startsWith(QChar(2)) && frames.first().endsWith(QChar(3)));
    FechaDispositivo(porta);
}

// In on-demand mode the simulator answers only to the command byte 5. Nothing may arrive within
// 300 ms before it is sent, and one frame arrives after it.
TEST_F(DevicePorts, WeightOnDemandAnswersTheCommandCharacter) {
    test::ScaleSimulator simulador(
        {"--pty", "--model", "toledo", "--on-demand", "5", "--weights", "7.25", "--settle", "0"});
    environment.mapCom(5, simulador.address());
    ComPort porta;
    ComDataPacket pacote;
    pacote.setComPort(&porta);
    pacote.setStartString(QStringLiteral("\x02"));
    pacote.setStopString(QStringLiteral("\x03"));
    QSignalSpy pacotes(&pacote, &ComDataPacket::packet);
    ASSERT_TRUE(AbrePortaBalanca(porta, balancaSerial(QStringLiteral("COM5"))));
    EXPECT_FALSE(pacotes.wait(300));  // nothing unasked
    porta.write(QByteArray(1, char(5)));
    ASSERT_TRUE(pacotes.wait(5000));
    EXPECT_EQ(pacotes.at(0).at(0).toString(), QStringLiteral("0E 007250000000"));
}

// balancaComunicacao "I" sends AbrePortaBalanca down the network path, to the loopback address and
// the given port.
class NetworkScale : public DevicePorts {
protected:
    static TParametrizacaoPeriferico balancaRede(quint16 porta) {
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.balancaComunicacao = QStringLiteral("I");
        p.balancaIP = QStringLiteral("127.0.0.1");
        p.balancaIpPorta = porta;
        return p;
    }
};

TEST_F(NetworkScale, ConnectsAndFramesTheStream) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    net::ClientSocket socket;
    // Opening a socket returns false even though the server is listening. The connection completes
    // asynchronously, and AguardaConexaoBalanca waits for it.
    EXPECT_FALSE(AbrePortaBalanca(socket, balancaRede(servidor.serverPort())));
    ASSERT_TRUE(AguardaConexaoBalanca(socket));
    // The connection may already be pending by the time AguardaConexaoBalanca returns.
    ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(5000));
    QTcpSocket* escala = servidor.nextPendingConnection();

    TBalanca balanca;
    balanca.setCaracterInicioString(2);
    // geraStringLeitura collects the stream after start character 2 into 13-character frames. It
    // returns blank text until a frame is complete, so partial reads are skipped.
    balanca.setTamanhoBuffer(13);
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(3);
    balanca.setTamanhoPeso(8);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        const QString frame = balanca.geraStringLeitura(QString::fromLatin1(socket.readAll()));
        if (!frame.trimmed().isEmpty())
            balanca.processarString(frame);
    });
    // One frame is split across two writes with a 50 ms pause, so the first readyRead sees only
    // part of it. The leading "\x02" is a separate literal for the same hex-escape reason as
    // above.
    escala->write(
        "\x02"
        "E   3.");  // one frame in two writes
    escala->flush();
    QTest::qWait(50);
    escala->write("250 kg\x03");
    EXPECT_TRUE(QTest::qWaitFor([&] { return balanca.StringProcessada(); }, 5000));
    // The weight text "3.250" from the two writes is parsed as 3.25.
    EXPECT_DOUBLE_EQ(balanca.Peso(), 3.25);
    EXPECT_TRUE(balanca.PesoEstavel());

    FechaDispositivo(socket);
    EXPECT_FALSE(socket.active());
}

TEST_F(NetworkScale, PortsAboveSignedSixteenBitsWork) {
    // The simulator listens where the system puts it; try a high port of our own as well.
    QTcpServer servidor;
    // 40000 is above 32767, the largest signed 16-bit value. The loop tries ports 40000 to 40099
    // until one is free to listen on.
    quint16 alta = 0;
    for (quint16 candidata = 40000; candidata < 40100 && !alta; ++candidata)
        if (servidor.listen(QHostAddress::LocalHost, candidata))
            alta = candidata;
    ASSERT_NE(alta, 0);
    net::ClientSocket socket;
    AbrePortaBalanca(socket, balancaRede(alta));
    EXPECT_TRUE(AguardaConexaoBalanca(socket));
    // An equal port shows the value was carried through without being truncated to 16 bits.
    EXPECT_EQ(socket.port(), alta);
}

TEST_F(NetworkScale, SimulatorOverTcp) {
    // TCP port 0 lets the system choose a port, which tcpPort reports.
    test::ScaleSimulator simulador(
        {"--tcp", "0", "--model", "digitron", "--interval", "10", "--weights", "4.5"});
    net::ClientSocket socket;
    AbrePortaBalanca(socket, balancaRede(simulador.tcpPort()));
    ASSERT_TRUE(AguardaConexaoBalanca(socket));
    TBalanca balanca;
    balanca.setCaracterInicioString(2);
    balanca.setTamanhoBuffer(9);  // the frame after its start character
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(3);
    balanca.setTamanhoPeso(6);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        // After the first call, calling again with an empty string takes out further frames
        // already buffered from the same read. The loop stops when no complete frame is left.
        for (QString f = balanca.geraStringLeitura(QString::fromLatin1(socket.readAll())); !f.isEmpty();
             f = balanca.geraStringLeitura(QString()))
            balanca.processarString(f);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return balanca.PesoEstavel() && balanca.Peso() == 4.5; }, 10000));
}

TEST_F(NetworkScale, NobodyListeningWarnsWithHostAndPort) {
    quint16 livre = 0;
    {
        // Listening and then closing the server at the end of the block yields a port number with
        // nobody listening on it.
        QTcpServer servidor;
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        livre = servidor.serverPort();
    }
    net::ClientSocket socket;
    seam.expectMessage(QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe "
                                      "ou está indisponível.")
                           .arg(livre));
    AbrePortaBalanca(socket, balancaRede(livre));
    EXPECT_FALSE(AguardaConexaoBalanca(socket));
}

TEST_F(NetworkScale, NoAddressWarnsAtOpening) {
    net::ClientSocket socket;
    TParametrizacaoPeriferico p = balancaRede(4001);
    p.balancaIP.clear();
    // With an empty IP the address in the message starts at ":4001". Only this fragment is
    // matched.
    seam.expectMessageContaining(QStringLiteral("Não foi possível abrir a porta de comunicação \":4001\r"));
    EXPECT_FALSE(AbrePortaBalanca(socket, p));
}

TEST(DeviceTextMappings, ParityAndFlowControl) {
    const struct {
        const char* texto;
        TParidadePeriferico paridade;
        TControleFluxo fluxo;
    } cases[] = {
        {"NENHUM", ppNenhum, cfNenhum},     {"par", ppPar, cfNenhum},
        {"ímpar", ppImpar, cfNenhum},       {"Marca", ppMarca, cfNenhum},
        {"HARDWARE", ppEspaco, cfHardware}, {"software", ppEspaco, cfSoftware},
        {"impar", ppEspaco, cfNenhum},      {"", ppEspaco, cfNenhum},
    };
    // "ímpar" with its accent maps to ppImpar, while "impar" without it falls through to ppEspaco.
    // Unrecognised and empty texts give ppEspaco and cfNenhum. Matching ignores case, as "NENHUM",
    // "par" and "Marca" show.
    for (const auto& c : cases) {
        EXPECT_EQ(paridadeDoTexto(QString::fromUtf8(c.texto)), c.paridade) << c.texto;
        EXPECT_EQ(controleFluxoDoTexto(QString::fromUtf8(c.texto)), c.fluxo) << c.texto;
    }
}

}  // namespace
}  // namespace norix
