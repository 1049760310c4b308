// norix-label-preview FILE.prn [-o OUT.png] [--dpi N] [--width DOTS] [--height DOTS]
// Draws every label of a file of ZPL into a PNG (OUT.png, OUT-2.png, ... for the next labels;
// by default FILE.png beside the file), lists the commands it did not draw, and reads every
// barcode back. Exit status: 0 all drawn and read back, 1 a usage or file error, 2 a barcode
// that does not read back as its field asks.
#include "BarcodeCheck.h"
#include "ZplPreview.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

using namespace norix::labels::preview;

namespace {

// Index 0 gets the chosen path itself; each later label keeps its folder and base name with
// -(index+1). So labels 0, 1 and 2 of out/a.png go to out/a.png, out/a-2.png and out/a-3.png,
// always with a .png extension.
QString outputPath(const QString& first, int index) {
    if (index == 0)
        return first;
    const QFileInfo info(first);
    return info.path() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral("-%1.png").arg(index + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets drawing run without a display, unless the caller already chose a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws ZPL labels as the printer prints them."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("a file of ZPL (job-N.prn)"));
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                 QStringLiteral("the PNG of the first label"), QStringLiteral("png"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("203, 300 or 600 (default 203)"),
                                 QStringLiteral("n"), QStringLiteral("203"));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("label width in dots when ^PW is absent"),
                                   QStringLiteral("dots"), QStringLiteral("0"));
    const QCommandLineOption height(
        QStringLiteral("height"),
        QStringLiteral("label length in dots when ^LL is absent (0: what is drawn)"), QStringLiteral("dots"),
        QStringLiteral("0"));
    parser.addOptions({out, dpi, width, height});
    parser.process(app);
    // Exactly one file is taken; none or several print the help and exit with 1.
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 1;
    }
    const QString file = parser.positionalArguments().constFirst();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(in.errorString()));
        return 1;
    }
    PreviewOptions options;
    // A value that is not a number gives 0 from toInt and is refused below like any value other
    // than 203, 300 or 600.
    options.dpi = parser.value(dpi).toInt();
    if (options.dpi != 203 && options.dpi != 300 && options.dpi != 600) {
        std::fprintf(stderr, "--dpi must be 203, 300 or 600\n");
        return 1;
    }
    // 0, the default of both, leaves the size to the label's ^PW and ^LL, and for the height to
    // what is drawn.
    options.widthDots = parser.value(width).toInt();
    options.heightDots = parser.value(height).toInt();
    // By default FILE.png sits beside the input: jobs/job-3.prn gives jobs/job-3.png, since
    // completeBaseName keeps everything before the last dot.
    const QString first = parser.isSet(out) ? parser.value(out)
                                            : QFileInfo(file).path() + QLatin1Char('/') +
                                                  QFileInfo(file).completeBaseName() + QStringLiteral(".png");
    PreviewPrinter printer(options);
    const QList<RenderedLabel> labels = printer.render(in.readAll());
    // Commands outside any label are listed once, before the labels; those inside a label are
    // listed with it.
    for (const NotRendered& n : printer.notRenderedOutside())
        std::printf("not rendered: %s at %lld: %s\n", qPrintable(n.command),
                    static_cast<long long>(n.position), qPrintable(n.reason));
    int status = 0;
    for (int i = 0; i < labels.size(); ++i) {
        const RenderedLabel& label = labels[i];
        const QString path = outputPath(first, i);
        // A PNG that cannot be written ends the run with 1 at once, leaving later labels undrawn
        // and earlier files in place.
        if (!SavePng(label.image, path)) {
            std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
            return 1;
        }
        std::printf("%s: %dx%d dots at %d dpi\n", qPrintable(path), label.image.width(), label.image.height(),
                    label.dpi);
        for (const NotRendered& n : label.notRendered)
            std::printf("not rendered: %s at %lld: %s\n", qPrintable(n.command),
                        static_cast<long long>(n.position), qPrintable(n.reason));
        // Each barcode is decoded from the drawn image; a problem sets status 2 but later barcodes
        // and labels are still written and checked.
        for (const BarcodeReading& r : CheckBarcodes(label)) {
            if (r.problem.isEmpty()) {
                std::printf("barcode %s at %lld reads back \"%s\"\n", qPrintable(r.field.command),
                            static_cast<long long>(r.field.position), qPrintable(r.text));
            } else {
                std::printf("barcode problem: %s\n", qPrintable(r.problem));
                status = 2;
            }
        }
    }
    // A file without labels is not an error: status stays 0.
    if (labels.isEmpty())
        std::printf("no label in %s\n", qPrintable(file));
    return status;
}
