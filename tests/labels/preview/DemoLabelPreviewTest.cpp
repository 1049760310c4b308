// The demo plant's labels as the station sends them (its layouts filled with a box's row, UTF-8,
// and its printer graphics package): drawn as golden images, every barcode read back, and placed
// where the independent renderer places them.
#include <gtest/gtest.h>

#include "BarcodeCheck.h"
#include "DemoPlant.h"
#include "PreencheModelo.h"
#include "PreviewImages.h"
#include "TestDatabase.h"
#include "ZplPreview.h"

namespace norix::labels::preview {
namespace {

using test::preview::matchesGolden;
using test::preview::matchesOracle;
using test::preview::oracleImage;

// TEST_P runs each test through NORIX_INSTANTIATE_BACKENDS. SetUp must build the demo plant first,
// because the layouts, the product and the graphic files below are read from its tables.
class DemoLabelPreviewTest : public test::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped())
            return;
        suite::DemoOptions options;
        options.password = QStringLiteral("demo-senha");
        options.terminal = QStringLiteral("BALANCA01");
        options.userPrefix = QStringLiteral("preview_");
        // ASSERT_TRUE stops the test here when the plant was not created, so no test body runs
        // against empty tables.
        ASSERT_TRUE(suite::createDemoPlant(db(), options).created);
    }

    // The layout's 203 dpi template filled as the station fills it, and sent as it sends it.
    QByteArray label(int layout, const QStringList& names, const QStringList& values) {
        // boxLabel passes layout 1 and PalletLabel layout 2. The template is read exactly as the
        // plant stored it.
        const QString model =
            db().scalar(QStringLiteral(
                            "SELECT LAYOUT_ETIQUETA FROM NORIX_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID"),
                        {{QStringLiteral("ID"), layout}})
                .toString();
        EXPECT_FALSE(model.isEmpty());
        // The trailing CRLF and the UTF-8 bytes are part of the job. check asks the renderer for
        // UTF-8 to match.
        return (PreencheModelo(model, names, values) + QStringLiteral("\r\n")).toUtf8();
    }

    // secondCopy fills SEGUNDA_VIA. It is empty in BoxLabel and "2ª VIA" in SecondCopyLabel, so
    // their inputs differ only by that field.
    QByteArray boxLabel(const QString& secondCopy) {
        const QString description =
            db().scalar(QStringLiteral("SELECT DESCRICAO FROM NORIX_VEN.PRODUTO WHERE CODIGO_PRODUTO = :C"),
                        {{QStringLiteral("C"), QStringLiteral("10101")}})
                .toString();
        return label(1,
                     {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("DESCRICAO"),
                      QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO"), QStringLiteral("SEGUNDA_VIA")},
                     {QStringLiteral("10101"), description, QStringLiteral("1000000042"),
                      QStringLiteral("20.350"), secondCopy});
    }

    // Golden image, every barcode read back with its line, and the independent renderer's image.
    void check(const QByteArray& zpl, const QString& name, PreviewPrinter& printer) {
        // One job must give exactly one label; the assertion stops before labels[0] is read.
        const QList<RenderedLabel> labels = printer.render(zpl);
        ASSERT_EQ(labels.size(), 1);
        const RenderedLabel& rendered = labels[0];
        EXPECT_TRUE(rendered.notRendered.isEmpty()) << rendered.notRendered.value(0).command.toStdString();
        EXPECT_TRUE(matchesGolden(rendered.image, name));
        // Without this check, the loop below would pass while checking nothing.
        ASSERT_FALSE(rendered.barcodes.isEmpty());
        for (const BarcodeReading& reading : CheckBarcodes(rendered)) {
            // Each reading must decode, report no problem, and its field must carry a
            // human-readable line.
            EXPECT_TRUE(reading.decoded) << reading.problem.toStdString();
            EXPECT_EQ(reading.problem, QString());
            EXPECT_FALSE(reading.field.humanReadable.isEmpty());
        }
        QString why;
        // The renderer is asked for our image's size and dpi, with UTF-8 as label() encodes, so
        // the bands line up dot for dot.
        const QImage oracle = oracleImage(zpl, rendered.image.size(), rendered.dpi, true, &why);
        // Without node or the installed renderer, the test is skipped only after the golden and
        // barcode checks have run.
        if (oracle.isNull())
            GTEST_SKIP() << why.toStdString();
        EXPECT_TRUE(matchesOracle(rendered, oracle, name));
    }
};

TEST_P(DemoLabelPreviewTest, BoxLabel) {
    PreviewPrinter printer;
    check(boxLabel(QString()), QStringLiteral("demo-box"), printer);
}

TEST_P(DemoLabelPreviewTest, SecondCopyLabel) {
    PreviewPrinter printer;
    check(boxLabel(QStringLiteral("2ª VIA")), QStringLiteral("demo-second-copy"), printer);
}

TEST_P(DemoLabelPreviewTest, PalletLabel) {
    PreviewPrinter printer;
    check(label(2, {QStringLiteral("ID_PALLET")}, {QStringLiteral("17")}), QStringLiteral("demo-pallet"),
          printer);
}

TEST_P(DemoLabelPreviewTest, GraphicsPackageIsStoredAndRecalled) {
    // The package "&Carregar GRF" sends: every file stored in the printer, recalled by a label.
    PreviewPrinter printer;
    // Rows 1 and 2 are joined into one job.
    const QString files =
        db().scalar(QStringLiteral("SELECT ARQUIVO FROM NORIX_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = 1"))
            .toString() +
        db().scalar(QStringLiteral("SELECT ARQUIVO FROM NORIX_PCP.ARQUIVOS_GRF WHERE ID_ARQUIVOS_GRF = 2"))
            .toString();
    // Downloads alone yield no label, and every command outside a label must be recognised.
    EXPECT_TRUE(printer.render(files.toUtf8()).isEmpty());
    EXPECT_TRUE(printer.notRenderedOutside().isEmpty());
    EXPECT_TRUE(printer.graphics().contains(QStringLiteral("LOGO.GRF")));
    EXPECT_TRUE(printer.graphics().contains(QStringLiteral("SIF.GRF")));
    // ^XG recalls each stored graphic by name, four times larger in both directions. value(0)
    // gives an empty label if none comes back.
    const RenderedLabel label =
        printer.render("^XA^PW200^LL100^FO10,10^XGR:LOGO.GRF,4,4^FS^FO60,10^XGR:SIF.GRF,4,4^FS^XZ").value(0);
    EXPECT_TRUE(label.notRendered.isEmpty());
    EXPECT_TRUE(matchesGolden(label.image, QStringLiteral("demo-graphics")));
}

NORIX_INSTANTIATE_BACKENDS(DemoLabelPreviewTest);

}  // namespace
}  // namespace norix::labels::preview
