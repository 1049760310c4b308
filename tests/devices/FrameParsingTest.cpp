// The scale-frame parser as the station feeds it: tables of frames and the weight, stability and
// "processed" flag expected after each one.
#include <gtest/gtest.h>

#include "SomenteNumeros.h"
#include "U_RotinaBalanca.h"

#include <QString>
#include <vector>

using norix::TBalanca;

namespace {

// Parser options for one case, handed to the TBalanca setters by configure. The defaults describe
// kFrame's layout: the stability marker at position 1, '+' meaning stable, a 6-character weight
// field from position 4, 3 decimals, and marker-based stability.
struct Settings {
    int posicaoEstab = 1;
    QString caracterEstavel = QStringLiteral("+");
    int posicaoPeso = 4;
    int tamanhoPeso = 6;
    int decimais = 3;
    int utilizaEstabilizacao = 1;
    // With utilizaEstabilizacao 0, the cases expect stability after verificacoes + 1 equal frames,
    // for example the fourth for 3; with 0 the weight is never stable.
    int verificacoes = 0;
    bool prt1 = false;
    int protocolo = 0;
    int tamanhoBuffer = 0;
    int formaEnvio = 0;
    int posicaoIndicador = 0;
};

// The expected state after one frame: the weight, its stability, and whether the frame was read. A
// frame that is not read leaves the earlier weight in place.
struct Step {
    QString frame;
    double peso;
    bool estavel;
    bool processada;
};

struct FrameCase {
    const char* name;
    Settings settings;
    std::vector<Step> steps;
};

// Every field is forwarded, so each case differs from the defaults only where its helper changed
// them.
void configure(TBalanca& b, const Settings& s) {
    b.setPosicaoCaracterEstabilizacao(s.posicaoEstab);
    b.setCaracterPesoEstavel(s.caracterEstavel);
    b.setPosicaoInicioPeso(s.posicaoPeso);
    b.setTamanhoPeso(s.tamanhoPeso);
    b.setCasasDecimaisPeso(s.decimais);
    b.setUtilizaEstabilizacaoBalanca(s.utilizaEstabilizacao);
    b.setQuantidadeVerificacoesPeso(s.verificacoes);
    b.setUtilizaProtocoloPrt1(s.prt1);
    b.setProtocoloCapturaPeso(s.protocolo);
    b.setTamanhoBuffer(s.tamanhoBuffer);
    b.setFormaEnvioPeso(s.formaEnvio);
    b.setPosicaoInicioIndicadorPesagem(s.posicaoIndicador);
}

// Repetition stability ignores the marker. Mode 2 is one the cases expect never to be stable, and
// prt1 (weight on demand) makes every read frame stable, even in that mode.
Settings repetition(int verificacoes, int utiliza = 0, bool prt1 = false) {
    Settings s;
    s.utilizaEstabilizacao = utiliza;
    s.verificacoes = verificacoes;
    s.prt1 = prt1;
    return s;
}

// Frames are cut to 20 characters, and shorter ones are ignored. After '+' and 13 blanks the field
// starts at 15, so '001234XY' is cut to '001234' and reads 1.234.
Settings fixedLength() {
    Settings s;
    s.tamanhoBuffer = 20;
    s.posicaoPeso = 15;
    s.tamanhoPeso = 8;
    return s;
}

// In a weighing sequence, the indicator starts at position 3 and a 7-character weight follows it.
// In 'S 0001 012.345' the indicator is '0001 ' and the weight '012.345', which reads 12.345. The
// first frame of a new indicator reads 0, and the next equal one gives the weight.
Settings sequence(int verificacoes) {
    Settings s;
    s.formaEnvio = 1;
    s.posicaoIndicador = 3;
    s.tamanhoPeso = 7;
    s.utilizaEstabilizacao = 0;
    s.verificacoes = verificacoes;
    return s;
}

// Protocol 2 reads the number between brackets. The cases expect three equal frames before a
// weight is given, and a leading U for a moving weight.
Settings bracketed() {
    Settings s;
    s.protocolo = 2;
    return s;
}

const QString kFrame = QStringLiteral("+  012.345 kg");  // the field is "012.34": 1.234 kg
const QString kMoving = QStringLiteral("M  012.345 kg");
const QString kOther = QStringLiteral("M  002.000 kg");  // 0.2 kg
// Its field '1-234 ' is not a number, so the cases expect the frame to stay unread, with weight
// and stability left as they were.
const QString kBad = QStringLiteral("+  1-234   kg");

// Worked fields with the default layout: '+  12,345 kg' gives '12,345'; removing the comma leaves
// 12345, which with 3 decimals is 12.345. '+ 1,234.5kg' gives ',234.5'; removing both separators
// leaves 2345, or 2.345. '+     1.2 kg' gives '   1.2'; dropping blanks and the point leaves 12,
// or 0.012.
const FrameCase kCases[] = {
    {"MarkerDecidesStability", {}, {{kFrame, 1.234, true, true}, {kMoving, 1.234, false, true}}},
    {"CarriageReturnsDoNotCount", {}, {{QStringLiteral("\r\n+  012.345 kg\r\n"), 1.234, true, true}}},
    {"CommaAndPointAreRemovedOnce",
     {},
     {{QStringLiteral("+  12,345 kg"), 12.345, true, true},
      {QStringLiteral("+ 1,234.5kg"), 2.345, true, true}}},
    {"BlanksInFrontOfTheField", {}, {{QStringLiteral("+     1.2 kg"), 0.012, true, true}}},
    {"RepetitionDecidesOnTheFourthEqualFrame",
     repetition(3),
     {{kFrame, 1.234, false, true},
      {kFrame, 1.234, false, true},
      {kFrame, 1.234, false, true},
      {kFrame, 1.234, true, true},
      {kOther, 0.2, false, true}}},
    {"RepetitionWithoutCountIsNeverStable",
     repetition(0),
     {{kFrame, 1.234, false, true}, {kFrame, 1.234, false, true}}},
    {"WeightOnDemandIsAlwaysStable", repetition(0, 0, true), {{kFrame, 1.234, true, true}}},
    {"UnknownStabilityModeIsNeverStable",
     repetition(3, 2),
     {{kFrame, 1.234, false, true}, {kFrame, 1.234, false, true}}},
    {"UnknownStabilityModeWithWeightOnDemand", repetition(3, 2, true), {{kMoving, 1.234, true, true}}},
    {"UnreadableFieldKeepsTheReading",
     {},
     {{kFrame, 1.234, true, true},
      {kBad, 1.234, true, false},
      {kMoving, 1.234, false, true},
      {kBad, 1.234, false, false}}},
    // An unreadable frame is no repetition: a run of them cannot make a stale weight stable.
    {"UnreadableFramesDoNotCountAsRepetitions",
     repetition(3),
     {{kFrame, 1.234, false, true},
      {kFrame, 1.234, false, true},
      {kBad, 1.234, false, false},
      {kBad, 1.234, false, false},
      {kBad, 1.234, false, false},
      {kFrame, 1.234, false, true},
      {kFrame, 1.234, true, true}}},
    {"FieldOfBlanksOrSecondPointIsUnreadable",
     {},
     {{QStringLiteral("+        kg"), 0, false, false}, {QStringLiteral("+  1.2.3.4kg"), 0, false, false}}},
    {"FieldOutsideTheFrameIsUnreadable", {}, {{QStringLiteral("+ "), 0, false, false}}},
    {"FixedLengthIgnoresShortFramesAndCutsLongOnes",
     fixedLength(),
     {{QStringLiteral("+             00123"), 0, false, false},  // 19 characters
      {QStringLiteral("+             001234XYZWVUTSRQP"), 1.234, true, true},
      {QStringLiteral("M             00999"), 1.234, true, false}}},
    {"SequenceStartsEachWeighingAtZero",
     sequence(1),
     {{QStringLiteral("S 0001 012.345"), 0, true, true},
      {QStringLiteral("S 0001 012.345"), 12.345, true, true},
      {QStringLiteral("S 0001 012.500"), 12.5, true, true},
      {QStringLiteral("S 0002 003.000"), 0, true, true},
      {QStringLiteral("S 0002 003.000"), 3.0, true, true}}},
    {"SequenceWithoutStabilitySettingsIsNotStable",
     sequence(0),
     {{QStringLiteral("S 0007 001.000"), 0, true, true},
      {QStringLiteral("S 0007 001.000"), 1.0, false, true}}},
    {"SequenceUnreadableIndicatorKeepsTheWeighing",
     sequence(1),
     {{QStringLiteral("S 0001 001.000"), 0, true, true},
      {QStringLiteral("S 00X1 001.000"), 1.0, true, true},
      {QStringLiteral("S 0001 0X1.000"), 1.0, true, false}}},
    {"BracketedNeedsThreeEqualFrames",
     bracketed(),
     {{QStringLiteral("[012.345]"), 0, true, false},
      {QStringLiteral("[012.345]"), 0, true, false},
      {QStringLiteral("[012.345]"), 12.345, true, true},
      {QStringLiteral("[012.345]"), 12.345, true, true}}},
    {"BracketedMarksMovingWeightsWithU",
     bracketed(),
     {{QStringLiteral("[U12.5]"), 0, false, false},
      {QStringLiteral("[U12.5]"), 0, false, false},
      {QStringLiteral("[U12.5]"), 12.5, false, true}}},
    // After a reading the previous raw weight lags behind: a malformed frame must not bring it back.
    {"BracketedMalformedFrameKeepsTheReading",
     bracketed(),
     {{QStringLiteral("[012.345]"), 0, true, false},
      {QStringLiteral("[012.345]"), 0, true, false},
      {QStringLiteral("[012.345]"), 12.345, true, true},
      {QStringLiteral("[1.2.3]"), 12.345, true, false},
      {QStringLiteral("[012.345]"), 12.345, true, true}}},
    {"BracketedRejectsMalformedFrames",
     bracketed(),
     {{QStringLiteral("[1.2.3]"), 0, false, false},
      {QStringLiteral("[12U.3]"), 0, false, false},
      {QStringLiteral("[[12]]"), 0, false, false},
      {QStringLiteral("[UU12]"), 0, false, false},
      {QStringLiteral("[abc]"), 0, false, false}}},
};

class FrameParsing : public ::testing::TestWithParam<FrameCase> {};

// Each case starts from a fresh parser, so no weight or repetition count carries over between
// cases. The trace names the frame's index and text for any failing expectation.
TEST_P(FrameParsing, FramesGiveTheExpectedReadings) {
    TBalanca balanca;
    configure(balanca, GetParam().settings);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        balanca.processarString(step.frame);
        SCOPED_TRACE(::testing::Message() << "frame " << index++ << " '" << step.frame.toStdString() << "'");
        EXPECT_DOUBLE_EQ(balanca.Peso(), step.peso);
        EXPECT_EQ(balanca.PesoEstavel(), step.estavel);
        EXPECT_EQ(balanca.StringProcessada(), step.processada);
    }
}

// Test names come from the case names, which must stay unique and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Tables, FrameParsing, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FrameParsingSequence, IndicatorLengthMovesTheWeightField) {
    TBalanca balanca;
    Settings s = sequence(1);
    configure(balanca, s);
    // The indicator '12 ' starts at 3 and is 3 long with its blank, so the weight field moves to 3
    // + 3 = 6 instead of the configured 4.
    balanca.processarString(QStringLiteral("S 12 0001.50"));
    EXPECT_EQ(balanca.TamanhoIndicadorPesagem(), 3);  // "12 " with its blank
    EXPECT_EQ(balanca.PosicaoInicioPeso(), 6);
}

TEST(FrameParsingVariant, NullFrameIsUnreadable) {
    TBalanca balanca;
    // A null QVariant is not a frame: it stays unread, and the weight keeps its initial 0.
    balanca.processarString(QVariant());
    EXPECT_FALSE(balanca.StringProcessada());
    EXPECT_EQ(balanca.Peso(), 0);
}

// The network scale's byte stream: frames are the TamanhoBuffer (25 when 0) characters after a
// start character, however the stream was cut into chunks.
class NetworkFraming : public ::testing::Test {
protected:
    // Character 2 (STX) starts every frame these tests build.
    void SetUp() override { balanca.setCaracterInicioString(2); }
    TBalanca balanca;
    const QString body = QStringLiteral("E  0012.345 kg 0000.000 X");  // 25 characters
    const QChar stx = QChar(2);
};

TEST_F(NetworkFraming, FrameInTwoChunksOfFourteen) {
    const QString stream = QStringLiteral("ab") + stx + body;
    // The stream is 28 characters. The first 14 hold the noise, the start and 11 body characters,
    // too few for a frame; the rest completes all 25.
    EXPECT_EQ(balanca.geraStringLeitura(stream.left(14)), QString());
    EXPECT_EQ(balanca.geraStringLeitura(stream.mid(14)), body);
    EXPECT_EQ(balanca.tamanhoFluxoPendente(), 0);
}

TEST_F(NetworkFraming, WhatFollowsAFrameWaitsForTheNextCall) {
    // One call returns at most one frame. The second stays buffered for a call with no new data,
    // and the trailing 'zz', with no start, is left pending.
    EXPECT_EQ(balanca.geraStringLeitura(stx + body + stx + body + QStringLiteral("zz")), body);
    EXPECT_EQ(balanca.geraStringLeitura(QString()), body);
    EXPECT_EQ(balanca.geraStringLeitura(QString()), QString());
    EXPECT_EQ(balanca.tamanhoFluxoPendente(), 2);
}

TEST_F(NetworkFraming, FixedFrameLength) {
    balanca.setTamanhoBuffer(5);
    EXPECT_EQ(balanca.geraStringLeitura(stx + QStringLiteral("12345") + stx + QStringLiteral("678")),
              "12345");
    // With TamanhoBuffer 5, the second frame's '678' waits until '90' completes it.
    EXPECT_EQ(balanca.geraStringLeitura(QStringLiteral("90")), "67890");
}

TEST_F(NetworkFraming, StreamWithoutStartIsBounded) {
    for (int i = 0; i < 50; ++i) {
        // 1850 characters arrive with no start in all. The pending stream stays at most 200, yet
        // the next start is still found.
        EXPECT_EQ(balanca.geraStringLeitura(QString(37, u'x')), QString());
        EXPECT_LE(balanca.tamanhoFluxoPendente(), 200);
    }
    EXPECT_EQ(balanca.geraStringLeitura(stx + body), body);
}

// A frame longer than the usual bound is still read, however it arrives.
TEST_F(NetworkFraming, FramesOf200OrMoreCharactersAreRead) {
    for (const int tamanho : {200, 250, 400}) {
        TBalanca longa;
        longa.setCaracterInicioString(2);
        longa.setTamanhoBuffer(tamanho);
        const QString frame = QString(tamanho - 1, u'0') + u'7';
        // Noise, the start and most of the frame: the stream is cut while the frame is incomplete.
        EXPECT_EQ(longa.geraStringLeitura(QString(60, u'x') + stx + frame.left(tamanho - 50)), QString())
            << tamanho;
        EXPECT_EQ(longa.geraStringLeitura(frame.mid(tamanho - 50)), frame) << tamanho;
        // The pending bound grows with the frame to max(200, tamanho + 1), for example 401 for
        // 400.
        EXPECT_LE(longa.tamanhoFluxoPendente(), std::max(200, tamanho + 1)) << tamanho;
    }
}

TEST_F(NetworkFraming, AnyChunkSizeGivesTheSameFrames) {
    const QString stream = QStringLiteral("noise") + stx + body + QStringLiteral("\r\n") + stx + body +
                           QStringLiteral("--") + stx + body;
    // A fresh parser is used for each chunk size, from 1 to the whole 87-character stream. The
    // inner loop drains buffered frames with empty calls, since each call yields at most one.
    for (int chunk = 1; chunk <= stream.size(); ++chunk) {
        TBalanca fresh;
        fresh.setCaracterInicioString(2);
        QStringList frames;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            for (QString f = fresh.geraStringLeitura(stream.mid(at, chunk)); !f.isEmpty();
                 f = fresh.geraStringLeitura(QString()))
                frames << f;
        }
        EXPECT_EQ(frames, QStringList({body, body, body})) << "chunk size " << chunk;
    }
}

TEST_F(NetworkFraming, FramesFeedTheParser) {
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(4);
    balanca.setTamanhoPeso(8);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    // The framed body goes to the parser: 'E' at position 1 means stable, and '0012.345' from
    // position 4 reads 12.345.
    balanca.processarString(balanca.geraStringLeitura(stx + body));
    EXPECT_TRUE(balanca.StringProcessada());
    EXPECT_DOUBLE_EQ(balanca.Peso(), 12.345);
    EXPECT_TRUE(balanca.PesoEstavel());
}

// Every non-digit is dropped, including blanks, signs, points and accented letters. Empty input
// stays empty.
TEST(SomenteNumeros, KeepsOnlyDigits) {
    EXPECT_EQ(norix::SomenteNumeros(QStringLiteral("a1 2.3-4é5")), QStringLiteral("12345"));
    EXPECT_EQ(norix::SomenteNumeros(QString()), QString());
    EXPECT_EQ(norix::SomenteNumeros(QStringLiteral("٣")), QString());  // other scripts' digits are not ours
}

// A value is given only for a whole decimal number. Surrounding blanks, a sign, a leading or
// trailing point and an exponent are accepted. Blanks inside, infinities, NaN, hex, a bare
// exponent, doubled signs, overflow such as 1e999 and a decimal comma give no value.
TEST(ConverteNumero, AcceptsPlainNumbersOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{" 12.5 ", 12.5}, {"-3", -3.0}, {"+4.", 4.0},  {".5", 0.5},  {"1e3", 1000.0}, {"", {}},
                 {"  ", {}},       {".", {}},    {"1 2", {}},   {"inf", {}},  {"nan", {}},     {"0x10", {}},
                 {"1e", {}},       {"+-1", {}},  {"1e999", {}}, {"12,5", {}}, {"--1", {}}};
    for (const auto& c : cases)
        EXPECT_EQ(norix::converteNumero(QString::fromLatin1(c.text)), c.value) << c.text;
}

}  // namespace
