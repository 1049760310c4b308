// Scales and readers that go away while the station runs: a pseudo-terminal scale behind a link
// (as a by-id name or a mapped COM port) pulled out and plugged back, the link re-pointed to a
// device of another kind, a loopback TCP scale that resets its connection and comes back. The
// supervisor's waits run on the test's clock.
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "Rotinas.h"
#include "TestSupport.h"
#include "U_RotinaBalanca.h"
#include "serial/DeviceIdentity.h"
#include "serial/DeviceSupervisor.h"

#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>
#include <memory>

namespace norix {
namespace {

using serial::ComDataPacket;
using serial::ComPort;
using serial::DeviceSupervisor;

QByteArray quadro(double peso) {
    return "\x02"
           "E " +
           QByteArray::number(peso, 'f', 3).rightJustified(8, ' ') + " kg\x03";
}

// The generic frame: marker at 2, weight at 4 (8 characters, 3 decimals); over TCP the frame is
// the 13 characters after STX.
void configura(TBalanca& balanca, bool rede) {
    balanca.setPosicaoCaracterEstabilizacao(rede ? 1 : 2);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(rede ? 3 : 4);
    balanca.setTamanhoPeso(8);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    balanca.setCaracterInicioString(2);
    balanca.setTamanhoBuffer(rede ? 13 : 0);
}

class SerialScaleGoesAway : public ::testing::Test {
protected:
    void SetUp() override {
        environment.mapAllComToNothing();
        link = environment.folder() + QStringLiteral("/balanca");
        environment.mapCom(5, link);
        pty = std::make_unique<test::TestPty>();
        test::pointLink(link, pty->path());
        pacote.setIncludeStrings(true);
        pacote.setComPort(&porta);
        pacote.setStartString(QStringLiteral("\x02"));
        pacote.setStopString(QStringLiteral("\x03"));
        configura(balanca, false);
        QObject::connect(&pacote, &ComDataPacket::packet,
                         [this](const QString& f) { balanca.processarString(f); });
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = QStringLiteral("COM5");
        p.BitsSegundos = 9600;
        p.BitsDados = 8;
        p.BitsParada = 1;
        ASSERT_TRUE(AbrePortaBalanca(porta, p));
        supervisor.supervise(&porta);
        ASSERT_EQ(supervisor.state(), DeviceSupervisor::State::Connected);
        pesa(*pty, 1.5);
    }

    // The scale settles on `peso` and the port reads it.
    void pesa(test::TestPty& escala, double peso) {
        escala.write(quadro(peso));
        EXPECT_TRUE(QTest::qWaitFor([&] { return balanca.PesoEstavel() && balanca.Peso() == peso; }, 5000))
            << "weight read: " << balanca.Peso();
    }
    // The scale is pulled out: the port reports it and closes.
    void desconecta() {
        pty->hangUp();
        ASSERT_TRUE(QTest::qWaitFor([&] { return supervisor.deviceLost(); }, 5000));
        EXPECT_FALSE(porta.connected());
        EXPECT_EQ(perdas.size(), 1);
    }

    test::DeviceEnvironment environment;
    test::ScriptedSeam seam;  // virtual time: the supervisor's waits pass when the test says
    QString link;
    std::unique_ptr<test::TestPty> pty;
    ComPort porta;
    ComDataPacket pacote;
    TBalanca balanca;
    DeviceSupervisor supervisor;
    QSignalSpy perdas{&supervisor, &DeviceSupervisor::lost};
    QSignalSpy retornos{&supervisor, &DeviceSupervisor::restored};
};

TEST_F(SerialScaleGoesAway, PluggedBackUnderAnotherNameIsWeighedAgain) {
    test::TestPty outra;  // the device it will have when it comes back
    desconecta();
    EXPECT_EQ(supervisor.retryDelay(), DeviceSupervisor::kFirstRetryMs);
    // Plugged back: the kernel gives it another device, the link follows it.
    test::pointLink(link, outra.path());
    seam.advance(DeviceSupervisor::kFirstRetryMs);
    EXPECT_EQ(retornos.size(), 1);
    EXPECT_EQ(supervisor.state(), DeviceSupervisor::State::Connected);
    ASSERT_TRUE(porta.connected());
    EXPECT_EQ(porta.device(), outra.path());
    pesa(outra, 2.75);
}

TEST_F(SerialScaleGoesAway, ReopeningBacksOffWhileTheDeviceStaysAway) {
    desconecta();
    for (int espera : {500, 1000, 2000, 4000, 8000, 10000, 10000}) {
        EXPECT_EQ(supervisor.retryDelay(), espera);
        seam.advance(espera - 1);
        EXPECT_EQ(supervisor.retryDelay(), espera) << "not tried before its time";
        seam.advance(1);
        EXPECT_TRUE(supervisor.deviceLost());
    }
    EXPECT_EQ(perdas.size(), 1) << "the loss is reported once";
    EXPECT_FALSE(supervisor.problem().isEmpty());

    // The operator starts production again: the scale, back meanwhile, is opened at once.
    test::TestPty outra;
    test::pointLink(link, outra.path());
    supervisor.verify();
    EXPECT_EQ(retornos.size(), 1);
    pesa(outra, 3.125);
}

// The name leads to a device that is not the scale: it is not opened, and the scale is taken
// back once the name leads to one like it again.
TEST_F(SerialScaleGoesAway, AnotherKindOfDeviceUnderTheNameIsNotTrusted) {
    desconecta();
    test::pointLink(link, QStringLiteral("/dev/ptmx"));  // a terminal, but of another kind
    seam.advance(DeviceSupervisor::kFirstRetryMs);
    EXPECT_TRUE(supervisor.deviceLost());
    EXPECT_FALSE(porta.connected());
    EXPECT_TRUE(supervisor.problem().contains(QStringLiteral("another device")))
        << supervisor.problem().toStdString();
    supervisor.verify();
    EXPECT_FALSE(porta.connected());

    test::TestPty outra;
    test::pointLink(link, outra.path());
    seam.advance(DeviceSupervisor::kLastRetryMs);
    ASSERT_TRUE(porta.connected());
    pesa(outra, 4.5);
}

// The port still looks open on the old device, but the name now leads to a new one: found by the
// periodic check, or at once when the operator starts production.
TEST_F(SerialScaleGoesAway, PortOpenOnAStaleDeviceIsReopened) {
    for (const bool operador : {false, true}) {
        SCOPED_TRACE(operador ? "start of production" : "periodic check");
        auto nova = std::make_unique<test::TestPty>();
        test::pointLink(link, nova->path());
        EXPECT_TRUE(porta.connected());
        if (operador)
            supervisor.verify();
        else
            seam.advance(DeviceSupervisor::kCheckIntervalMs);
        if (!operador)
            seam.advance(DeviceSupervisor::kFirstRetryMs);
        ASSERT_TRUE(porta.connected());
        EXPECT_EQ(porta.device(), nova->path());
        pesa(*nova, operador ? 6.0 : 5.0);
        pty = std::move(nova);
    }
    EXPECT_EQ(perdas.size(), 2);
    EXPECT_EQ(retornos.size(), 2);
}

// Closed by its owner (the station going away, another scale chosen) the port stays closed.
TEST_F(SerialScaleGoesAway, PortClosedOnPurposeIsLetGo) {
    FechaDispositivo(porta);
    seam.advance(DeviceSupervisor::kCheckIntervalMs);
    EXPECT_EQ(supervisor.state(), DeviceSupervisor::State::Idle);
    seam.advance(DeviceSupervisor::kLastRetryMs);
    EXPECT_FALSE(porta.connected());
    EXPECT_EQ(perdas.size(), 0);
}

// The scale simulator pulled out and plugged back by itself on a new pseudo-terminal, its link
// moved there, again and again: each time the port is reopened and the scale weighed again.
TEST(SimulatedScaleGoesAway, WeighedAgainAfterEachReplug) {
    test::DeviceEnvironment environment;
    test::ScriptedSeam seam;
    environment.mapAllComToNothing();
    const QString link = environment.folder() + QStringLiteral("/balanca");
    test::ScaleSimulator simulador({"--pty", "--link", link, "--model", "generic", "--interval", "10",
                                    "--weights", "0,2.5", "--settle", "1", "--hold", "100000",
                                    "--unplug-every", "30", "--away", "200"});
    ASSERT_EQ(simulador.address(), link);
    environment.mapCom(5, link);
    ComPort porta;
    ComDataPacket pacote;
    pacote.setIncludeStrings(true);
    pacote.setComPort(&porta);
    pacote.setStartString(QStringLiteral("\x02"));
    pacote.setStopString(QStringLiteral("\x03"));
    int lidos = 0;
    QObject::connect(&pacote, &ComDataPacket::packet, [&] { ++lidos; });
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = QStringLiteral("COM5");
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    ASSERT_TRUE(AbrePortaBalanca(porta, p));
    DeviceSupervisor supervisor;
    supervisor.supervise(&porta);
    QSignalSpy perdas(&supervisor, &DeviceSupervisor::lost);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_TRUE(QTest::qWaitFor([&] { return perdas.size() >= vez; }, 10000));
        // Only frames read after the loss count: they come from the scale plugged back.
        lidos = 0;
        // Away for a while: the reopenings fail until the simulator is back (and, on a slow
        // machine, it may go away again before its first frame is read: then it is reopened again).
        for (int i = 0; i < 250 && lidos == 0; ++i) {
            if (!porta.connected())
                seam.advance(supervisor.retryDelay());
            QTest::qWait(20);
        }
        EXPECT_GT(lidos, 0) << "frames from the scale plugged back";
    }
}

// The simulator over TCP: it resets its connections and refuses new ones for a while, again and
// again; each time the socket is reconnected by itself and frames arrive again.
TEST(SimulatedScaleGoesAway, NetworkScaleReconnectedAfterEachRestart) {
    test::ScriptedSeam seam;
    test::ScaleSimulator simulador({"--tcp", "0", "--model", "generic", "--interval", "10", "--weights",
                                    "2.5", "--unplug-every", "30", "--away", "200"});
    net::ClientSocket socket;
    socket.setHost(QStringLiteral("127.0.0.1"));
    socket.setPort(simulador.tcpPort());
    socket.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.active(); }, 5000));
    DeviceSupervisor supervisor;
    supervisor.supervise(&socket);
    QSignalSpy perdas(&supervisor, &DeviceSupervisor::lost);
    int lidos = 0;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { lidos += int(socket.readAll().size()); });
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_TRUE(QTest::qWaitFor([&] { return perdas.size() == vez; }, 10000));
        for (int i = 0; i < 100 && supervisor.state() != DeviceSupervisor::State::Connected; ++i) {
            seam.advance(supervisor.retryDelay());
            QTest::qWait(20);
        }
        ASSERT_EQ(supervisor.state(), DeviceSupervisor::State::Connected);
        lidos = 0;
        EXPECT_TRUE(QTest::qWaitFor([&] { return lidos > 0; }, 5000)) << "frames from the scale restarted";
    }
}

// The barcode reader: reopened by itself, and a code cut short by the loss is not glued to the
// first one read after it.
TEST(SerialReaderGoesAway, ReopenedAndReadsWholeCodesAgain) {
    test::DeviceEnvironment environment;
    test::ScriptedSeam seam;
    environment.mapAllComToNothing();
    const QString link = environment.folder() + QStringLiteral("/leitor");
    environment.mapCom(2, link);
    auto pty = std::make_unique<test::TestPty>();
    test::TestPty outra;
    test::pointLink(link, pty->path());
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM2");
    p.BitsSegundosLeitor = 9600;
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.StringFimLeitor = QStringLiteral("\r");
    ComPort porta;
    ComDataPacket pacote;
    QSignalSpy codigos(&pacote, &ComDataPacket::packet);
    ASSERT_TRUE(AbrePortaLeitor(porta, pacote, p));
    DeviceSupervisor supervisor;
    supervisor.supervise(&porta);
    pty->write("78912");
    QTest::qWait(100);
    pty->hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return supervisor.deviceLost(); }, 5000));
    test::pointLink(link, outra.path());
    seam.advance(DeviceSupervisor::kFirstRetryMs);
    ASSERT_TRUE(porta.connected());
    outra.write("7891234567895\r");
    ASSERT_TRUE(codigos.wait(5000));
    EXPECT_EQ(codigos.at(0).at(0).toString(), QStringLiteral("7891234567895"));
}

TEST(DeviceIdentity, KindsOfDevices) {
    test::TestPty pty;
    EXPECT_EQ(serial::deviceIdentity(pty.path()), QStringLiteral("pty"));
    EXPECT_EQ(serial::deviceIdentity(QStringLiteral("/dev/ptmx")), QStringLiteral("char:ptmx"));
    EXPECT_EQ(serial::deviceIdentity(QStringLiteral("/dev/null")), QStringLiteral("char:null"));
    EXPECT_EQ(serial::deviceIdentity(QStringLiteral("/no/such/device")), QString());
    EXPECT_EQ(serial::deviceIdentity(QDir::tempPath()), QString());
}

// A USB adapter seen through a device tree laid out as the kernel's: its identity is its vendor,
// product, serial number and interface, whatever ttyUSBn it is; without a serial number, its place
// on the bus.
TEST(DeviceIdentity, UsbAdaptersByTheirSerialNumber) {
    const QString sysfs = test::temporaryFolder() + QStringLiteral("/sysfs-") +
                          QString::number(QDateTime::currentMSecsSinceEpoch());
    const auto adaptador = [&](const QString& numeros, const QString& porta, const char* serie, int tty) {
        const QString usb = sysfs + QStringLiteral("/devices/pci0000:00/usb1/") + porta;
        const QString interface = usb + u'/' + porta + QStringLiteral(":1.0");
        const QString node = interface + QStringLiteral("/ttyUSB%1/tty/ttyUSB%1").arg(tty);
        QDir().mkpath(node);
        QDir().mkpath(sysfs + QStringLiteral("/dev/char"));
        const auto escreve = [](const QString& arquivo, const QByteArray& texto) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(texto + '\n');
        };
        escreve(usb + QStringLiteral("/idVendor"), "0403");
        escreve(usb + QStringLiteral("/idProduct"), "6001");
        if (serie)
            escreve(usb + QStringLiteral("/serial"), serie);
        escreve(interface + QStringLiteral("/bInterfaceNumber"), "00");
        QFile::link(node, sysfs + QStringLiteral("/dev/char/") + numeros);
    };
    adaptador(QStringLiteral("188:0"), QStringLiteral("1-2"), "A10K3XYZ", 0);
    adaptador(QStringLiteral("188:1"), QStringLiteral("1-3"), nullptr, 1);
    EXPECT_EQ(serial::charDeviceIdentity(188, 0, sysfs), QStringLiteral("usb:0403:6001:A10K3XYZ:00"));
    EXPECT_EQ(serial::charDeviceIdentity(188, 1, sysfs), QStringLiteral("usb:0403:6001:@1-3:00"));
    EXPECT_EQ(serial::charDeviceIdentity(188, 7, sysfs), QStringLiteral("char:188:7"));  // not in the tree
    EXPECT_EQ(serial::charDeviceIdentity(136, 4, sysfs), QStringLiteral("pty"));
}

// A scale on the network: the connection reset by the scale, closed by it, or the scale away for
// a while; each time the socket is reconnected by itself and the next frame weighed.
class NetworkScaleGoesAway : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        porta = servidor.serverPort();
        configura(balanca, true);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            for (QString f = balanca.geraStringLeitura(QString::fromLatin1(socket.readAll())); !f.isEmpty();
                 f = balanca.geraStringLeitura(QString()))
                balanca.processarString(f);
        });
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.balancaComunicacao = QStringLiteral("I");
        p.balancaIP = QStringLiteral("127.0.0.1");
        p.balancaIpPorta = porta;
        AbrePortaBalanca(socket, p);
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.active(); }, 5000));
        supervisor.supervise(&socket);
        ASSERT_EQ(supervisor.state(), DeviceSupervisor::State::Connected);
        aceita();
        pesa(1.25);
    }

    void aceita() {
        ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(5000));
        escala = servidor.nextPendingConnection();
    }
    void pesa(double peso) {
        escala->write(quadro(peso));
        EXPECT_TRUE(QTest::qWaitFor([&] { return balanca.PesoEstavel() && balanca.Peso() == peso; }, 5000))
            << "weight read: " << balanca.Peso();
    }

    QTcpServer servidor;
    quint16 porta = 0;
    QTcpSocket* escala = nullptr;
    test::ScriptedSeam seam;
    net::ClientSocket socket;
    TBalanca balanca;
    DeviceSupervisor supervisor;
    QSignalSpy perdas{&supervisor, &DeviceSupervisor::lost};
    QSignalSpy retornos{&supervisor, &DeviceSupervisor::restored};
};

TEST_F(NetworkScaleGoesAway, ReconnectsAndWeighsAgain) {
    enum Falha { Reset, Fechada, Ausente };
    int peso = 2;
    for (const Falha falha : {Reset, Fechada, Ausente, Reset}) {
        SCOPED_TRACE(falha);
        const qsizetype perdasAntes = perdas.size();
        if (falha == Reset) {
            const linger semEspera{1, 0};  // closing sends a reset, as a scale that restarts
            ::setsockopt(int(escala->socketDescriptor()), SOL_SOCKET, SO_LINGER, &semEspera,
                         sizeof semEspera);
            escala->close();
        } else if (falha == Fechada) {
            escala->disconnectFromHost();
        } else {
            servidor.close();
            escala->abort();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return supervisor.deviceLost(); }, 5000));
        EXPECT_EQ(perdas.size(), perdasAntes + 1);
        EXPECT_FALSE(socket.active());
        if (falha == Ausente) {
            seam.advance(DeviceSupervisor::kFirstRetryMs);  // refused: tried again later
            EXPECT_TRUE(QTest::qWaitFor([&] { return supervisor.retryDelay() == 1000; }, 5000));
            QTest::qWait(50);
            EXPECT_TRUE(supervisor.deviceLost());
            ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, porta));
            seam.advance(1000);
        } else {
            seam.advance(DeviceSupervisor::kFirstRetryMs);
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return supervisor.state() == DeviceSupervisor::State::Connected; }, 5000));
        aceita();
        pesa(peso++);
    }
    EXPECT_EQ(retornos.size(), 4);
}

// A connection that looks open while the scale sends nothing: the operator's start of production
// reconnects it.
TEST_F(NetworkScaleGoesAway, SilentScaleIsReconnectedWhenVerified) {
    supervisor.verify();
    EXPECT_EQ(supervisor.state(), DeviceSupervisor::State::Connected) << "it sent a frame just now";
    seam.advance(DeviceSupervisor::kSilenceMs);
    supervisor.verify();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return supervisor.state() == DeviceSupervisor::State::Connected; }, 5000));
    EXPECT_EQ(perdas.size(), 1);
    aceita();
    pesa(7.5);
}

}  // namespace
}  // namespace norix
