/*
 * Checks label images from the preview against stored golden PNGs and against an image from an
 * external node ZPL renderer. Every comparison first converts to 8-bit gray and counts a dot as
 * ink when its value is below 128, so colour and grey shading reduce to ink or blank. inkBounds
 * and inkBands reduce an image to rectangles of ink. matchesOracle compares those bands and the
 * bar edges of linear barcodes, while matchesGolden counts dots that differ. On a mismatch,
 * writeFailure saves our image, theirs and a coloured difference, and the assertion message points
 * there.
 */
#include "PreviewImages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <climits>
#include <cstdlib>

namespace norix::test::preview {

namespace {

QImage gray(const QImage& image) {
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Reads the byte straight from the scan line, so the image must already be Grayscale8 and x, y
// must lie inside it; callers check the bounds first.
bool inkAt(const QImage& grayImage, int x, int y) {
    return grayImage.constScanLine(y)[x] < 128;
}

// Black where both have ink, red where only ours has, blue where only theirs has.
QImage difference(const QImage& ours, const QImage& theirs) {
    const QImage a = gray(ours);
    const QImage b = gray(theirs);
    // The difference takes the larger of both sizes, so a size mismatch still shows. Dots past one
    // image's edge count as blank for that image.
    QImage diff(std::max(a.width(), b.width()), std::max(a.height(), b.height()), QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < diff.height(); ++y)
        for (int x = 0; x < diff.width(); ++x) {
            const bool inA = x < a.width() && y < a.height() && inkAt(a, x, y);
            const bool inB = x < b.width() && y < b.height() && inkAt(b, x, y);
            if (inA && inB)
                diff.setPixel(x, y, qRgb(0, 0, 0));
            else if (inA)
                diff.setPixel(x, y, qRgb(220, 0, 0));
            else if (inB)
                diff.setPixel(x, y, qRgb(0, 0, 220));
        }
    return diff;
}

}  // namespace

QRect inkBounds(const QImage& image, QRect area) {
    const QImage g = gray(image);
    // A null area means the whole image, and any other area is clipped to it. For example,
    // QRect(-10,-10,50,50) spans -10..39 and becomes QRect(0,0,40,40).
    area = area.isNull() ? g.rect() : area.intersected(g.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inkAt(g, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // right stays -1 when no dot had ink, which gives a null rectangle. The corners are inclusive,
    // so ink in columns 10..41 gives width 32.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QList<QRect> inkBands(const QImage& image, int gap) {
    const QImage g = gray(image);
    QList<QRect> bands;
    // blank starts at gap so the first inked row opens a band. With gap 4, ink in rows 0–9 and 13
    // is one band, because only three rows were blank. Ink in rows 0–9 and 14 is two bands. Blank
    // rows after the last ink are dropped.
    int blank = gap;
    for (int y = 0; y < g.height(); ++y) {
        int left = INT_MAX, right = -1;
        for (int x = 0; x < g.width(); ++x)
            if (inkAt(g, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right < 0) {
            ++blank;
            continue;
        }
        if (blank >= gap || bands.isEmpty())
            bands.append(QRect(QPoint(left, y), QPoint(right, y)));
        else
            bands.last() = bands.last().united(QRect(QPoint(left, y), QPoint(right, y)));
        blank = 0;
    }
    return bands;
}

QString writeFailure(const QString& name, const QImage& ours, const QImage& theirs) {
    const QString folder = QStringLiteral(NORIX_PREVIEW_FAILURES);
    // The folder is fixed at compile time and created if missing. Save errors are not reported.
    QDir().mkpath(folder);
    ours.save(folder + QLatin1Char('/') + name + QStringLiteral("-ours.png"));
    theirs.save(folder + QLatin1Char('/') + name + QStringLiteral("-theirs.png"));
    difference(ours, theirs).save(folder + QLatin1Char('/') + name + QStringLiteral("-difference.png"));
    // The returned text is a brace pattern naming the three files, not a path that exists.
    return folder + QLatin1Char('/') + name + QStringLiteral("-{ours,theirs,difference}.png");
}

::testing::AssertionResult matchesGolden(const QImage& image, const QString& name, double tolerance) {
    const QString path =
        QStringLiteral(NORIX_PREVIEW_GOLDEN) + QLatin1Char('/') + name + QStringLiteral(".png");
    // Only the exact value "1" switches to writing. The image is saved and the assertion succeeds
    // without any comparison.
    if (qgetenv("NORIX_UPDATE_GOLDEN") == "1") {
        if (!labels::preview::SavePng(image, path))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess() << "written";
    }
    const QImage golden(path);
    if (golden.isNull())
        return ::testing::AssertionFailure()
               << "no golden image " << path.toStdString() << " (NORIX_UPDATE_GOLDEN=1 writes it)";
    // Sizes must match before counting, because the loop below indexes both images with the first
    // one's bounds.
    if (golden.size() != image.size())
        return ::testing::AssertionFailure()
               << name.toStdString() << ": " << image.width() << "x" << image.height()
               << " dots, the golden image " << golden.width() << "x" << golden.height() << "; see "
               << writeFailure(name, image, golden).toStdString();
    const QImage a = gray(image);
    const QImage b = gray(golden);
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += inkAt(a, x, y) != inkAt(b, x, y);
    // The share is taken over all dots of the label. At the default tolerance of 0.002, a 400×300
    // label (120000 dots) passes with up to 240 differing dots and fails at 241.
    const double share = double(differing) / (double(a.width()) * a.height());
    if (share > tolerance)
        return ::testing::AssertionFailure()
               << name.toStdString() << ": " << differing << " dots differ from the golden image; see "
               << writeFailure(name, image, golden).toStdString();
    return ::testing::AssertionSuccess();
}

QImage oracleImage(const QByteArray& zpl, QSize dots, int dpi, bool utf8, QString* why) {
    const QString modules = QStringLiteral(NORIX_ZPL_ORACLE_DIR) + QStringLiteral("/node_modules");
    // The renderer counts as installed only when its package.json is in the node_modules folder
    // fixed at compile time.
    if (!QFile::exists(modules + QStringLiteral("/zpl-renderer-js/package.json"))) {
        *why =
            QStringLiteral("zpl-renderer-js is not installed in %1 (scripts/test installs it)").arg(modules);
        return QImage();
    }
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("label.prn")));
    // A short write counts as a failure, so the renderer never reads a truncated label.
    if (!in.open(QIODevice::WriteOnly) || in.write(zpl) != zpl.size()) {
        *why = QStringLiteral("cannot write the label for the renderer");
        return QImage();
    }
    in.close();
    // Dots per millimetre: 600 dpi gives 24, 300 gives 12, and any other dpi gives 8. The script
    // gets the size in millimetres, so 600×400 dots at 8 become 75×50.
    const double dpmm = dpi == 600 ? 24 : dpi == 300 ? 12 : 8;
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // NODE_PATH lets the script load the renderer from the oracle folder.
    env.insert(QStringLiteral("NODE_PATH"), modules);
    node.setProcessEnvironment(env);
    const QString out = dir.filePath(QStringLiteral("label.png"));
    node.start(QStringLiteral("node"),
               {QStringLiteral(NORIX_ZPL_ORACLE_SCRIPT), in.fileName(), out,
                QString::number(dots.width() / dpmm), QString::number(dots.height() / dpmm),
                QString::number(dpmm), utf8 ? QStringLiteral("utf8") : QStringLiteral("latin1")});
    // The renderer has two minutes. A timeout, a node that cannot start, or a nonzero exit all
    // return a null image with the renderer's stderr in why.
    if (!node.waitForFinished(120000) || node.exitCode() != 0) {
        *why = QStringLiteral("the renderer failed: %1")
                   .arg(QString::fromLocal8Bit(node.readAllStandardError()));
        return QImage();
    }
    // The PNG is loaded here, before the temporary directory is removed on return.
    return QImage(out);
}

::testing::AssertionResult matchesOracle(const labels::preview::RenderedLabel& label, const QImage& oracle,
                                         const QString& name, int dots, double widthShare) {
    const QImage& ours = label.image;
    // Each failure writes the three images and names them in the message.
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << name.toStdString() << ": " << what << "; see "
                                             << writeFailure(name, ours, oracle).toStdString();
    };
    const QList<QRect> a = inkBands(ours);
    const QList<QRect> b = inkBands(oracle);
    // Bands are paired by index, so their counts must match before any positions are compared.
    if (a.size() != b.size())
        return fail(std::to_string(a.size()) + " bands of ink, the renderer's " + std::to_string(b.size()));
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Vertical ends allow dots; horizontal ends also allow a share of the wider band. With the
        // defaults and band widths 300 and 290, the slack is 4 + int(0.08·300) = 28 dots.
        const int slack = dots + int(widthShare * std::max(a[i].width(), b[i].width()));
        if (std::abs(a[i].top() - b[i].top()) > dots || std::abs(a[i].bottom() - b[i].bottom()) > dots ||
            std::abs(a[i].left() - b[i].left()) > slack || std::abs(a[i].right() - b[i].right()) > slack)
            return fail("band " + std::to_string(i) + " at (" + std::to_string(a[i].left()) + "," +
                        std::to_string(a[i].top()) + ")-(" + std::to_string(a[i].right()) + "," +
                        std::to_string(a[i].bottom()) + "), the renderer's at (" +
                        std::to_string(b[i].left()) + "," + std::to_string(b[i].top()) + ")-(" +
                        std::to_string(b[i].right()) + "," + std::to_string(b[i].bottom()) + ")");
    }
    const QImage ga = gray(ours);
    const QImage gb = gray(oracle);
    for (const labels::preview::BarcodeField& barcode : label.barcodes) {
        // QR and Data Matrix symbols are two-dimensional, so a single row gives no bar sequence to
        // compare; they are skipped.
        if (barcode.command == QStringLiteral("^BQ") || barcode.command == QStringLiteral("^BX"))
            continue;
        // Both images are scanned on the row two dots below the barcode area's top. Only the
        // renderer's height is checked against that row.
        const int y = barcode.area.top() + 2;
        if (y >= gb.height())
            return fail("no bars at row " + std::to_string(y));
        // An edge is a column whose ink differs from the column to its left. A bar spanning 10..13
        // gives edges 10 and 14, which is why the message halves the count to report bars.
        auto edges = [&](const QImage& g) {
            QList<int> list;
            for (int x = barcode.area.left() + 1; x <= barcode.area.right() && x < g.width(); ++x)
                if (inkAt(g, x, y) != inkAt(g, x - 1, y))
                    list << x;
            return list;
        };
        const QList<int> ea = edges(ga);
        const QList<int> eb = edges(gb);
        if (ea.size() != eb.size())
            return fail(barcode.command.toStdString() + ": " + std::to_string(ea.size() / 2) +
                        " bars, the renderer's " + std::to_string(eb.size() / 2));
        // Edges are paired in order and must lie within one dot of each other.
        for (qsizetype i = 0; i < ea.size(); ++i)
            if (std::abs(ea[i] - eb[i]) > 1)
                return fail(barcode.command.toStdString() + ": a bar edge at " + std::to_string(ea[i]) +
                            ", the renderer's at " + std::to_string(eb[i]));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace norix::test::preview
