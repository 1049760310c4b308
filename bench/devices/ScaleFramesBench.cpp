// Frames parsed per second by the generic parser, and network frames cut per second, with the
// frames the scale simulator sends.
#include <benchmark/benchmark.h>

#include "ScaleFrames.h"
#include "U_RotinaBalanca.h"

#include <QString>
#include <QStringList>

namespace {

// Builds count frames from the scale simulator. The weights step by 0.125 over 50 values (10.0 up
// to 16.125), and the flag passed is false on every third frame (i = 0, 3, 6 and so on).
QStringList genericFrames(int count) {
    QStringList frames;
    for (int i = 0; i < count; ++i)
        frames << QString::fromLatin1(
            norix::sim::frame(norix::sim::Model::Generic, 10.0 + (i % 50) * 0.125, i % 3 != 0));
    return frames;
}

void configure(norix::TBalanca& balanca) {
    balanca.setPosicaoCaracterEstabilizacao(2);
    balanca.setCaracterPesoEstavel(QStringLiteral("E"));
    balanca.setPosicaoInicioPeso(4);
    balanca.setTamanhoPeso(8);
    balanca.setCasasDecimaisPeso(3);
}

void ParseFramesMarker(benchmark::State& state) {
    const QStringList frames = genericFrames(256);
    norix::TBalanca balanca;
    configure(balanca);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    qsizetype i = 0;
    for (auto _ : state) {
        // Masking with 255 cycles through the 256 frames; this works because 256 is a power of
        // two.
        balanca.processarString(frames[i++ & 255]);
        benchmark::DoNotOptimize(balanca.Peso());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ParseFramesMarker);

void ParseFramesRepetition(benchmark::State& state) {
    const QStringList frames = genericFrames(256);
    norix::TBalanca balanca;
    configure(balanca);
    balanca.setUtilizaEstabilizacaoBalanca(0);
    // Repetition mode: the reading is judged stable after three checks instead of by a marker
    // character.
    balanca.setQuantidadeVerificacoesPeso(3);
    qsizetype i = 0;
    for (auto _ : state) {
        balanca.processarString(frames[i++ & 255]);
        benchmark::DoNotOptimize(balanca.PesoEstavel());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ParseFramesRepetition);

// The network path: a stream in chunks of 7 characters, framed and parsed.
void FrameAndParseStream(benchmark::State& state) {
    // The frames are joined into one continuous stream, which is then cut into frames again.
    const QString stream = genericFrames(256).join(QString());
    norix::TBalanca balanca;
    configure(balanca);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    balanca.setCaracterInicioString(2);
    balanca.setTamanhoBuffer(14);
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setPosicaoInicioPeso(3);
    qsizetype at = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Feeds 7 characters at a time. An empty result means no whole frame is complete yet.
        const QString frame = balanca.geraStringLeitura(stream.mid(at, 7));
        // Wraps to the start of the stream so the benchmark can run any number of iterations.
        at = (at + 7) % stream.size();
        if (!frame.isEmpty()) {
            balanca.processarString(frame);
            ++frames;
        }
    }
    // The rate uses completed frames rather than iterations, because most chunks do not finish a
    // frame.
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(FrameAndParseStream);

}  // namespace
