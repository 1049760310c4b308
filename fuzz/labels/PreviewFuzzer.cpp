// Fuzzes the label preview: any printer text is read into commands whose positions rise inside
// the text, and drawn into labels no larger than a printer's, however its sizes, counts and
// repeats read; the barcodes drawn are read back.
#include "BarcodeCheck.h"
#include "ZplPreview.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Fontconfig keeps the font patterns Qt asked for in caches it never frees before the process
// ends; they are not the preview's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norix::labels::preview;
    const QByteArray zpl(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype last = -1;
    for (const ZplCommand& command : ParseZpl(zpl)) {
        if (command.position <= last || command.position >= zpl.size())
            std::abort();
        last = command.position;
    }
    PreviewPrinter printer(PreviewOptions{size % 2 ? 300 : 203, 0, 0});
    const QList<RenderedLabel> labels = printer.render(zpl);
    if (labels.size() > PreviewPrinter::kMaxLabels)
        std::abort();
    for (const RenderedLabel& label : labels) {
        if (label.image.width() > PreviewPrinter::kMaxDots || label.image.height() > PreviewPrinter::kMaxDots)
            std::abort();
        if (label.barcodes.size() <= 4)
            CheckBarcodes(label);
    }
    return 0;
}
