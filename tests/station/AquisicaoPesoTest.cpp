/*
 * Tests weight acquisition from scales. Frames are built in each scale model's layout and fed
 * through AquisicaoPeso::decodifica, which works against the fixture's StationState. The tests
 * check when a settled box asks for exactly one automatic confirmation, what garbage, an unknown
 * model or inactive weighing yields, and which button state each reading sets. The fixture's
 * helper acknowledges each confirmation with registrou() before the next frame, so one box can be
 * followed through a whole load and unload cycle. Free tests cover the simulation file's access
 * and size checks under the terminal's rights, and the size-based rotation of the weighing-cycle
 * CSV.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AquisicaoPeso.h"
#include "settings/TerminalRights.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

namespace norix::test {
namespace {

using station::AquisicaoPeso;
using station::EntradaPesagem;
using station::LeituraPeso;
using Botao = LeituraPeso::Botao;

// STX and ETX (control codes 2 and 3) wrap every frame; escala sets CaracterInicio and CaracterFim
// to the same codes, so the decoder cuts readings between them.
const QString STX = QString(QChar(2));
const QString ETX = QString(QChar(3));

QString quadro(const QString& conteudo) {
    return STX + conteudo + ETX;
}

// Frames as the scale simulator sends them (tools/scale-sim).
QString generico(char marcador, double kg) {
    // Marker, a space, the weight eight wide with three decimals, then " kg": generico('E',
    // 12.345) gives STX "E   12.345 kg" ETX.
    return quadro(QStringLiteral("%1 %2 kg").arg(QChar(marcador)).arg(kg, 8, 'f', 3));
}
QString toledo(char marcador, int gramas) {
    // "0", the marker, a space, the weight in grams as six zero-padded digits, then six zeros:
    // toledo('E', 12345) gives "0E 012345000000", which the tests read as 12.345 kg.
    return quadro(QStringLiteral("0%1 %2000000").arg(QChar(marcador)).arg(gramas, 6, 10, QChar(u'0')));
}
QString libratek(char marcador, double kg, int enchimento = 17) {
    // Marker, enchimento filler characters, then the weight seven wide; with the default 17 the
    // content is 1 + 17 + 7 = 25 characters, and 16 or 18 give the 24 and 26 that the delimiter
    // test expects to be refused.
    return quadro(QChar(marcador) + QString(enchimento, u'x') + QStringLiteral("%1").arg(kg, 7, 'f', 3));
}
QString digitron(char marcador, int gramas) {
    // Marker, a space, grams as six zero-padded digits: digitron('E', 12345) gives "E 012345".
    return quadro(QStringLiteral("%1 %2").arg(QChar(marcador)).arg(gramas, 6, 10, QChar(u'0')));
}
QString lider(double kg, char status) {
    // Weight first and the status character last, the reverse of the other models: lider(12.345,
    // 'E') gives " 12.345E".
    return quadro(QStringLiteral("%1%2").arg(kg, 7, 'f', 3).arg(QChar(status)));
}

// A station in production with one scale of the given model, a product shown and automatic
// weighing; the weight limit of the product is 2 kg and is enforced.
class AquisicaoPesoTest : public ::testing::Test {
protected:
    // Reconfigures the same aquisicao each time, so one test can switch models part way through.
    // Rotina "G" selects the generic layout with an 8-character weight string; every other routine
    // uses 6. LIDER marks oscillation with "I" and the other models with "O".
    void escala(const QString& modelo, const QString& rotina = QString()) {
        TParametrizacaoPeriferico p;
        p.TipoRotinaBalanca = rotina;
        p.CaracterInicio = 2;
        p.CaracterFim = 3;
        p.CaracterEstab = QStringLiteral("E");
        p.CaracterOsc = modelo == u"LIDER" ? QStringLiteral("I") : QStringLiteral("O");
        p.NumeroDecimais = 3;
        if (rotina == u"G") {
            p.PosicoesInicioEstab = 2;
            p.PosicoesInicioPeso = 4;
            p.TamanhoString = 8;
        } else {
            p.PosicoesInicioEstab = 2;
            p.PosicoesInicioPeso = 4;
            p.TamanhoString = 6;
        }
        aquisicao.configura(p, modelo);
        aquisicao.ConfiguraObjetoBalanca();
    }

    // Feeds the frames; returns how many automatic confirmations they asked for.
    int confirmacoes(const std::vector<QString>& frames) {
        int n = 0;
        for (const QString& f : frames) {
            // ultima keeps the last reading so a test can inspect the button state after the loop
            // ends.
            ultima = aquisicao.decodifica(f, entrada);
            if (ultima.confirmar) {
                ++n;
                aquisicao.registrou();
            }
        }
        return n;
    }

    // Declared before aquisicao, so it is fully built when aquisicao is constructed from it.
    // Members are initialized in declaration order.
    station::StationState estado = [] {
        station::StationState e;
        e.pesagemAtiva = true;
        e.parametrizado = true;
        e.pesagem.arma();
        e.abreProduto(2, {});
        e.validaPesoMinimoMaximo = true;
        return e;
    }();
    AquisicaoPeso aquisicao{estado};
    // Starts with automatic weighing and a product present; tests clear automatica or temProduto
    // to reach the other branches.
    EntradaPesagem entrada{true, true, 0};
    LeituraPeso ultima;
};

// The text between the last complete start/end pair is returned. In "<a><b" the trailing "<b" has
// no end, so "a" wins. In "x>y<a>" the stray ">" is skipped. "<>" is a pair whose content is
// empty.
TEST(RetornaValorTest, TakesTheLastCompletePair) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"<a>", "a"},  {"<a><b>", "b"}, {"<a><b", "a"},  {"x>y<a>", "a"},
        {"<a>>", "a"}, {"", ""},        {"no pair", ""}, {"<>", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(
            AquisicaoPeso::RetornaValor(QStringLiteral("<"), QStringLiteral(">"), QLatin1String(c.texto)),
            QLatin1String(c.esperado));
    }
}

// Each model's load cycle: the box settles, is confirmed once, stays on the scale without a second
// confirmation, is taken off, and the next box is confirmed again.
TEST_F(AquisicaoPesoTest, EachModelConfirmsOneBoxPerLoad) {
    const struct {
        const char* modelo;
        const char* rotina;
        std::vector<QString> carga;     // settling and settled frames of a 12.345 kg box
        std::vector<QString> descarga;  // the box taken off
    } casos[] = {
        {"QUALQUER",
         "G",
         {generico('O', 5), generico('E', 12.345), generico('E', 12.345), generico('E', 12.345)},
         {generico('O', 3), generico('O', 0), generico('E', 0)}},
        {"TOLEDO",
         "",
         {toledo('O', 5000), toledo('E', 12345), toledo('E', 12345), toledo('E', 12345), toledo('E', 12345)},
         {toledo('O', 3000), toledo('E', 0)}},
        {"LIBRATEK",
         "",
         {libratek('E', 12.345), libratek('E', 12.345), libratek('E', 12.345), libratek('E', 12.345)},
         {libratek('E', 0)}},
        {"DIGITRON",
         "",
         {digitron('O', 5000), digitron('E', 12345), digitron('E', 12345), digitron('E', 12345),
          digitron('E', 12345)},
         {digitron('O', 0), digitron('E', 0)}},
        {"LIDER",
         "",
         {lider(12.345, 'I'), lider(12.345, 'E'), lider(12.345, 'E'), lider(12.345, 'E'), lider(12.345, 'E'),
          lider(12.345, 'E'), lider(12.345, 'E'), lider(12.345, 'E'), lider(12.345, 'E')},
         {lider(0, 'E')}},
    };
    // Rearming and forgetting readings at the start of each case keeps the previous model's
    // readings from counting toward this model's confirmation.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        estado.pesagem.arma();
        estado.pesagem.esqueceLeituras();
        escala(QLatin1String(c.modelo), QLatin1String(c.rotina));
        // LIDER's load needs one "I" frame followed by eight stable frames. The other models
        // settle in a few frames.
        EXPECT_EQ(confirmacoes(c.carga), 1);
        EXPECT_DOUBLE_EQ(estado.Peso_Gravar, 12.345);
        // Feeding the same settled load again gives no second confirmation while the box stays on
        // the scale.
        EXPECT_EQ(confirmacoes(c.carga), 0) << "the same box left on the scale";
        EXPECT_EQ(confirmacoes(c.descarga), 0);
        // Once the load is taken off, Nova_Pesagem reports a new weighing, and the next load
        // confirms again.
        EXPECT_TRUE(estado.pesagem.Nova_Pesagem());
        EXPECT_EQ(confirmacoes(c.carga), 1) << "the next box";
    }
}

// Garbage between good frames of a moving load must never be taken for a settled weight.
TEST_F(AquisicaoPesoTest, GarbageBetweenFramesRegistersNothing) {
    // Cases: a framed non-number, an unframed fragment, an empty string, an empty frame, and
    // delimiters in reverse order.
    const QString lixos[] = {QStringLiteral("\x02garbage\x03"), QStringLiteral("E  12.3"), QString(),
                             QStringLiteral("\x02\x03"), QStringLiteral("\x03\x02")};
    const struct {
        const char* modelo;
        const char* rotina;
        QString movendo;
    } casos[] = {{"X", "G", generico('O', 12.345)},
                 {"TOLEDO", "", toledo('O', 12345)},
                 {"DIGITRON", "", digitron('O', 12345)},
                 {"LIDER", "", lider(12.345, 'I')},
                 {"LIBRATEK", "", libratek('O', 12.345)}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        escala(QLatin1String(c.modelo), QLatin1String(c.rotina));
        std::vector<QString> frames;
        // Four rounds of one oscillating frame, each followed by all five garbage strings. No
        // garbage string may be read as the settled reading that would complete a confirmation.
        for (int i = 0; i < 4; ++i) {
            frames.push_back(c.movendo);
            for (const QString& lixo : lixos)
                frames.push_back(lixo);
        }
        EXPECT_EQ(confirmacoes(frames), 0);
    }
}

// "X" is no known model; the "G" routine still decodes it with the generic layout.
TEST_F(AquisicaoPesoTest, GenericStableZeroKeepsTheButtonAsItWas) {
    escala(QStringLiteral("X"), QStringLiteral("G"));
    estado.p_tara = 0.5;
    const LeituraPeso l = aquisicao.decodifica(generico('E', 0), entrada);
    EXPECT_TRUE(l.mostrar);
    EXPECT_DOUBLE_EQ(l.bruto, 0);
    // Net is gross minus tare: 0 - 0.5 = -0.5.
    EXPECT_DOUBLE_EQ(l.liquido, -0.5);
    EXPECT_EQ(l.botao, Botao::Manter);
    EXPECT_FALSE(l.confirmar);
}

// With automatic weighing off, a stable 4 kg enables the button for the operator instead of
// confirming. The weighing stays open.
TEST_F(AquisicaoPesoTest, ManualWeighingEnablesWithoutConfirming) {
    escala(QStringLiteral("X"), QStringLiteral("G"));
    entrada.automatica = false;
    const LeituraPeso l = aquisicao.decodifica(generico('E', 4), entrada);
    EXPECT_EQ(l.botao, Botao::Habilitar);
    EXPECT_FALSE(l.confirmar);
    EXPECT_TRUE(estado.pesagem.Nova_Pesagem());
}

TEST_F(AquisicaoPesoTest, InactiveWeighingOrUnknownModelDecodesNothing) {
    // An unrecognized model shows nothing even for a well-formed Toledo frame.
    escala(QStringLiteral("BALANCA NOVA"));
    EXPECT_FALSE(aquisicao.decodifica(toledo('E', 12345), entrada).mostrar);
    escala(QStringLiteral("toledo "));  // the model name is trimmed and compared upper-cased
    // The same valid model and frame show nothing while weighing is inactive, and show again once
    // it is reactivated.
    estado.pesagemAtiva = false;
    EXPECT_FALSE(aquisicao.decodifica(toledo('E', 12345), entrada).mostrar);
    estado.pesagemAtiva = true;
    EXPECT_TRUE(aquisicao.decodifica(toledo('E', 12345), entrada).mostrar);
}

TEST_F(AquisicaoPesoTest, LiderTakesTheLastPairAndDoesNotCountOscillation) {
    estado.parametrizado = false;  // STX, ETX and "I" when the scale is not parametrized
    escala(QStringLiteral("LIDER"));
    // Two frames in one string: the last pair "  12.6I" is read, and its "I" marks oscillation,
    // which disables the button and leaves the stable counter at zero.
    const LeituraPeso l = aquisicao.decodifica(
        STX + QStringLiteral("  12.5M") + ETX + STX + QStringLiteral("  12.6I") + ETX, entrada);
    EXPECT_TRUE(l.mostrar);
    EXPECT_TRUE(l.formatoLider);
    EXPECT_DOUBLE_EQ(l.bruto, 12.6);
    EXPECT_EQ(l.botao, Botao::Desabilitar);
    EXPECT_EQ(estado.pesagem.contador1(), 0);
}

// Right after the switch is turned on, a load already on the scale is not taken until it has
// been taken off.
TEST_F(AquisicaoPesoTest, LiderAfterSwitchOnWaitsForAnEmptyScale) {
    escala(QStringLiteral("LIDER"));
    // Liga marks the switch-on. Eight stable frames of a load that was already there do not
    // confirm. A zero reading clears ligou, after which the same load confirms once.
    aquisicao.Liga();
    std::vector<QString> carga(8, lider(12.345, 'E'));
    EXPECT_EQ(confirmacoes(carga), 0);
    EXPECT_EQ(confirmacoes({lider(0, 'E')}), 0);
    EXPECT_FALSE(estado.pesagem.ligou());
    EXPECT_EQ(confirmacoes(carga), 1);
}

TEST_F(AquisicaoPesoTest, ToledoWithoutProductZeroesTheReadings) {
    escala(QStringLiteral("TOLEDO"));
    // 7000 g is held as 7 in nPeso1.
    EXPECT_EQ(confirmacoes({toledo('E', 7000)}), 0);  // one reading of a settling load kept
    EXPECT_EQ(estado.pesagem.nPeso1(), 7);
    entrada.temProduto = false;
    // Without a product the reading is hidden, and the held readings are cleared, so they sum to
    // zero.
    const LeituraPeso l = aquisicao.decodifica(toledo('E', 12345), entrada);
    EXPECT_FALSE(l.mostrar);
    EXPECT_EQ(estado.pesagem.nPeso1() + estado.pesagem.nPeso2() + estado.pesagem.nPeso3(), 0);
}

TEST_F(AquisicaoPesoTest, LightNetWeightIsNotConfirmableWhenLimitsAreEnforced) {
    escala(QStringLiteral("TOLEDO"));
    estado.abreProduto(0.5, {});
    // The Toledo frames of 1000 g give gross 1.0; with tare 0.2 the net is 1.0 - 0.2 = 0.8.
    estado.p_tara = 0.2;  // gross 1.0, net 0.8
    EXPECT_EQ(confirmacoes({toledo('E', 1000), toledo('E', 1000), toledo('E', 1000)}), 0);
    EXPECT_EQ(ultima.botao, Botao::Desabilitar);
    // With the limits no longer enforced, the same weight confirms.
    estado.validaPesoMinimoMaximo = false;
    EXPECT_EQ(confirmacoes({toledo('E', 1000), toledo('E', 1000)}), 1);
}

// The reading is cut between the start and the stop characters wherever the start sits: a frame
// that arrives after noise or a cut earlier frame still reads, and a LibraTek reading must be
// exactly 25 characters.
TEST_F(AquisicaoPesoTest, FramesAreCutBetweenTheirDelimitersWhereverTheStartSits) {
    const struct {
        const char* modelo;
        QString frame;
        // A weight of 0 means the frame must be refused, so mostrar is expected false and the
        // weight is not compared.
        double peso;  // 0: ignored
    } casos[] = {
        {"LIBRATEK", libratek('E', 12.345), 12.345},
        {"LIBRATEK", QStringLiteral("12") + ETX + QStringLiteral("noise") + libratek('E', 12.345), 12.345},
        {"LIBRATEK", libratek('E', 12.345, 16), 0},
        {"LIBRATEK", libratek('E', 12.345, 18), 0},
        {"DIGITRON", digitron('E', 12345), 12.345},
        {"DIGITRON", QStringLiteral("45") + ETX + QStringLiteral("zz") + digitron('E', 12345), 12.345},
        {"TOLEDO", QStringLiteral("00") + ETX + toledo('E', 12345), 12.345},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.frame.toLatin1().toStdString());
        escala(QLatin1String(c.modelo));
        const LeituraPeso l = aquisicao.decodifica(c.frame, entrada);
        EXPECT_EQ(l.mostrar, c.peso != 0);
        if (c.peso != 0) {
            EXPECT_DOUBLE_EQ(l.bruto, c.peso);
        }
    }
}

TEST_F(AquisicaoPesoTest, SimulationFileStabilityAndOneQuantityCheckPerBox) {
    escala(QStringLiteral("LIDER"));
    const struct {
        double leituras[3];
        bool estavel;
    } casos[] = {
        {{10.0, 10.0, 10.0}, true},
        {{10.0, 10.05, 10.1}, true},
        {{10.0, 10.0, 10.2}, false},
    };
    // Each case restarts the switch-on state and clears the loaded-at-switch-on condition. Only
    // the stability of the three file readings is then under test. The file texts are formatted
    // eight wide with three decimals, and "D" is passed as the second argument.
    for (const auto& c : casos) {
        aquisicao.Liga();
        estado.pesagem.descarregouAposLigar();  // no load on the scale when it was switched on
        LeituraPeso l;
        for (double kg : c.leituras)
            l = aquisicao.LeituraArquivo(QStringLiteral("%1").arg(kg, 8, 'f', 3), QStringLiteral("D"));
        EXPECT_EQ(l.estavel, c.estavel) << c.leituras[2];
        // nPeso holds the last reading of the three.
        EXPECT_DOUBLE_EQ(estado.pesagem.nPeso(), c.leituras[2]);
    }
    // The stable box asks for the confirmation on every tick; the quantity is checked once.
    EXPECT_TRUE(aquisicao.verificaQuantidade());
    EXPECT_FALSE(aquisicao.verificaQuantidade());
    aquisicao.registrou();
    EXPECT_TRUE(aquisicao.verificaQuantidade());
}

TEST(ArquivoSimulacaoTest, OnlyAllowedFilesOfTheUserFeedWeights) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("terminal.ini"));
    // The settings file named by this variable is the terminal's own; the test shows that setting
    // the flag there grants nothing.
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(ini));
    const QString arquivo = pasta.filePath(QStringLiteral("peso.txt"));

    settings::setTerminalRights({});
    // A returned value describes why the file is refused; no value means the file may be used.
    EXPECT_TRUE(station::ProblemaArquivoSimulacao(arquivo).has_value()) << "not allowed by default";
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("scale/allowSimulationFile"), true);
    EXPECT_TRUE(station::ProblemaArquivoSimulacao(arquivo).has_value())
        << "the terminal's own file grants nothing";
    settings::TerminalRights direitos;
    direitos.simulationFile = true;
    settings::setTerminalRights(direitos);
    // Once the right is granted, a file that does not exist yet is not refused.
    EXPECT_FALSE(station::ProblemaArquivoSimulacao(arquivo).has_value()) << "not written yet";

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("  12.345\n");
    f.close();
    const struct {
        QFile::Permissions permissoes;
        bool aceito;
    } casos[] = {
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, true},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::WriteGroup, false},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther, false},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(QFile::setPermissions(arquivo, c.permissoes));
        EXPECT_EQ(!station::ProblemaArquivoSimulacao(arquivo).has_value(), c.aceito) << int(c.permissoes);
    }

    const QString link = pasta.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(arquivo, link));
    // A symbolic link to an accepted file is refused.
    EXPECT_TRUE(station::ProblemaArquivoSimulacao(link).has_value()) << "a link is not the user's own file";

    QDir(pasta.path()).mkdir(QStringLiteral("aberta"));
    // A folder that others can write to makes any file inside it refused.
    QFile::setPermissions(pasta.filePath(QStringLiteral("aberta")), QFile::ReadOwner | QFile::WriteOwner |
                                                                        QFile::ExeOwner | QFile::WriteOther |
                                                                        QFile::ExeOther);
    EXPECT_TRUE(
        station::ProblemaArquivoSimulacao(pasta.filePath(QStringLiteral("aberta/peso.txt"))).has_value());
    // Rights and the environment are reset so later tests start without them.
    settings::setTerminalRights({});
    qunsetenv("NORIX_TERMINAL_SETTINGS");
}

TEST(ArquivoSimulacaoTest, TheFileReadIsTheFileCheckedAndItsLinesAreBounded) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("terminal.ini"));
    qputenv("NORIX_TERMINAL_SETTINGS", QFile::encodeName(ini));
    settings::TerminalRights direitos;
    direitos.simulationFile = true;
    settings::setTerminalRights(direitos);
    const QString arquivo = pasta.filePath(QStringLiteral("peso.txt"));
    // The file is removed before it is rewritten, so each case starts from a new file with
    // owner-only permissions.
    const auto escreve = [&](const QByteArray& bytes) {
        QFile::remove(arquivo);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    };
    // A missing file reports existe false.
    EXPECT_FALSE(station::LeArquivoSimulacao(arquivo).existe);

    const QByteArray longa(station::kTamanhoLinhaArquivoSimulacao + 1, '1');
    const struct {
        QByteArray conteudo;
        bool aceito;
        const char* primeira;
    } casos[] = {
        {"  12.345\r\nresto\n", true, "  12.345"},
        {"", true, ""},
        {QByteArray(station::kTamanhoLinhaArquivoSimulacao, '2') + "\n", true, nullptr},
        {longa + "\n", false, ""},
        {QByteArray("1\n").repeated(station::kLinhasArquivoSimulacao), true, "1"},
        {QByteArray("1\n").repeated(station::kLinhasArquivoSimulacao + 1), false, ""},
        {QByteArray(10 * 1024 * 1024, '\n'), false, ""},
    };
    for (const auto& c : casos) {
        escreve(c.conteudo);
        const station::ArquivoSimulacao lido = station::LeArquivoSimulacao(arquivo);
        EXPECT_TRUE(lido.existe);
        EXPECT_EQ(!lido.problema.has_value(), c.aceito) << c.conteudo.left(40).toStdString();
        if (c.aceito) {
            // nullptr stands for the full-length line of '2' characters, which is too long to
            // write inline.
            EXPECT_EQ(lido.primeiraLinha, c.primeira ? QString::fromLatin1(c.primeira)
                                                     : QString(station::kTamanhoLinhaArquivoSimulacao, u'2'));
        }
    }

    // Links, pipes and files others may write are refused on what was opened.
    escreve("  1.000\n");
    const QString link = pasta.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(arquivo, link));
    EXPECT_TRUE(station::LeArquivoSimulacao(link).problema.has_value());
    const QString fifo = pasta.filePath(QStringLiteral("fifo.txt"));
    // The pipe has owner-only permissions, so it is refused for being a pipe and not for its
    // permissions; the call must also return without waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(station::LeArquivoSimulacao(fifo).problema.has_value())
        << "a pipe is not read (nor waited on)";
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther);
    EXPECT_TRUE(station::LeArquivoSimulacao(arquivo).problema.has_value());
    settings::setTerminalRights({});
    qunsetenv("NORIX_TERMINAL_SETTINGS");
}

TEST(CicloPesagemTest, NeverTheCurrentFolderAndRotatedAtItsSize) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString atual = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    // An empty or relative folder is refused, and nothing is written into the current folder.
    EXPECT_FALSE(station::GravaCicloPesagem(QString(), QStringLiteral("h"), QStringLiteral("l")));
    EXPECT_FALSE(
        station::GravaCicloPesagem(QStringLiteral("relativa"), QStringLiteral("h"), QStringLiteral("l")));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    QDir::setCurrent(atual);

    const QString arquivo = pasta.filePath(QStringLiteral("ciclos-pesagem.csv"));
    // 999 characters plus the newline make 1000 bytes; the "cab\n" header adds 4 bytes at the top
    // of each file.
    const QString linha(999, u'x');  // 1000 bytes a line
    EXPECT_TRUE(station::GravaCicloPesagem(pasta.path(), QStringLiteral("cab"), linha));
    const auto conteudo = [](const QString& nome) {
        QFile f(nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(conteudo(arquivo), "cab\n" + linha.toUtf8() + "\n");
    // The file is not readable by group or others.
    EXPECT_EQ(QFile::permissions(arquivo) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The number of 1000-byte lines that fit after the 4-byte header.
    const int porArquivo = int((station::kTamanhoArquivoCiclos - 4) / 1000);
    for (int i = 1; i < porArquivo; ++i)
        ASSERT_TRUE(station::GravaCicloPesagem(pasta.path(), QStringLiteral("cab"), linha));
    // With exactly porArquivo lines written, the file has not rotated yet.
    EXPECT_FALSE(QFile::exists(arquivo + QStringLiteral(".1")));
    // The line that would pass the size begins a new file; the full one is kept beside it.
    const QString outra(999, u'y');
    EXPECT_TRUE(station::GravaCicloPesagem(pasta.path(), QStringLiteral("cab"), outra));
    EXPECT_EQ(conteudo(arquivo), "cab\n" + outra.toUtf8() + "\n");
    // The full file moved to ".1" holds 4 + porArquivo × 1000 bytes.
    EXPECT_EQ(QFileInfo(arquivo + QStringLiteral(".1")).size(), 4 + qint64(porArquivo) * 1000);
    // The next turn replaces the kept one: never more than two files.
    for (int i = 0; i < porArquivo; ++i)
        ASSERT_TRUE(station::GravaCicloPesagem(pasta.path(), QStringLiteral("cab"), linha));
    EXPECT_EQ(QDir(pasta.path()).entryList({QStringLiteral("ciclos-pesagem*")}, QDir::Files).size(), 2);
    EXPECT_TRUE(conteudo(arquivo + QStringLiteral(".1")).startsWith("cab\n" + outra.toUtf8() + "\n"));
    EXPECT_EQ(conteudo(arquivo), "cab\n" + linha.toUtf8() + "\n");
}

}  // namespace
}  // namespace norix::test
