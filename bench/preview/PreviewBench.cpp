// The demo box label drawn at 203, 300 and 600 dpi (the time column is the time per label), and the
// cost of reading its barcode back.
#include <benchmark/benchmark.h>

#include "BarcodeCheck.h"
#include "ZplPreview.h"

#include <QGuiApplication>

namespace {

using namespace norix::labels::preview;

// The demo plant's box layout as the station fills and sends it.
const QByteArray kBoxLabel =
    "^XA^CI28\n"
    "^FO40,30^A0N,36,36^FDPERNIL SU\xc3\x8dNO SEM OSSO RESFRIADO CX 20KG^FS\n"
    "^FO40,80^A0N,30,30^FDProduto: 10101^FS\n"
    "^FO40,120^A0N,30,30^FDPeso liquido: 20.350 kg^FS\n"
    "^FO40,170^BY2^BCN,90,Y,N,N^FD1000000042^FS\n"
    "^FO40,300^A0N,36,36^FD2\xc2\xaa VIA^FS\n"
    "^XZ\n\r\n";

void RenderBoxLabel(benchmark::State& state) {
    PreviewPrinter printer(PreviewOptions{int(state.range(0)), 0, 0});
    for (auto _ : state) {
        QList<RenderedLabel> labels = printer.render(kBoxLabel);
        benchmark::DoNotOptimize(labels);
    }
    state.counters["labels/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(RenderBoxLabel)->Arg(203)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void CheckBoxLabelBarcode(benchmark::State& state) {
    const RenderedLabel label = RenderZpl(kBoxLabel).value(0);
    for (auto _ : state) {
        QList<BarcodeReading> readings = CheckBarcodes(label);
        if (readings.size() != 1 || !readings[0].problem.isEmpty())
            state.SkipWithError("the box label's barcode does not read back");
        benchmark::DoNotOptimize(readings);
    }
}
BENCHMARK(CheckBoxLabelBarcode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
