// The label preview: the printer text read into commands, each command family drawn where the
// printer draws it, barcodes read back from the image, and what it does not draw listed.
#include <gtest/gtest.h>

#include "BarcodeCheck.h"
#include "PreviewImages.h"
#include "PrinterCapture.h"
#include "TestSupport.h"
#include "ZplPreview.h"

#include <QFile>
#include <QTcpSocket>

namespace norix::labels::preview {
namespace {

using test::preview::inkBands;
using test::preview::inkBounds;
using test::preview::matchesGolden;
using test::preview::matchesOracle;
using test::preview::oracleImage;

RenderedLabel renderOne(const QByteArray& zpl, PreviewOptions options = {}) {
    const QList<RenderedLabel> labels = RenderZpl(zpl, options);
    EXPECT_EQ(labels.size(), 1) << zpl.toStdString();
    return labels.value(0);
}

TEST(ZplParse, CommandsWithTheirPositions) {
    struct Case {
        QByteArray zpl;
        QStringList names;
        QList<QByteArray> parameters;
        QList<qsizetype> positions;
    };
    const Case cases[] = {
        {"^XA^FO10,20^FDAB^FS^XZ",
         {"^XA", "^FO", "^FD", "^FS", "^XZ"},
         {"", "10,20", "AB", "", ""},
         {0, 3, 11, 16, 19}},
        // Line ends between and inside commands are not part of them; text before the first is.
        {"junk\r\n^XA\r\n^FO1,\r\n2^FS", {"^XA", "^FO", "^FS"}, {"", "1,2", ""}, {6, 11, 19}},
        // A font: its name is the first character of the parameters; ^A@ is a command of its own.
        {"^A0N,30,20^ABR^A@N,10,10,E:X.TTF",
         {"^A", "^A", "^A@"},
         {"0N,30,20", "BR", "N,10,10,E:X.TTF"},
         {0, 10, 14}},
        // The prefixes may change: "+" is the caret from there on, a "^" is plain text.
        {"^CC++FD^a+FS~CT!!DGR:A,1,1,FF",
         {"^CC", "^FD", "^FS", "~CT", "~DG"},
         {"+", "^a", "", "!", "R:A,1,1,FF"},
         {0, 4, 9, 12, 16}},
        {"~DGR:LOGO.GRF,8,1,FF818181818181FF\r\n^XA^XGR:LOGO.GRF,1,1^FS^XZ",
         {"~DG", "^XA", "^XG", "^FS", "^XZ"},
         {"R:LOGO.GRF,8,1,FF818181818181FF", "", "R:LOGO.GRF,1,1", "", ""},
         {0, 36, 39, 56, 59}},
    };
    for (const Case& c : cases) {
        const QList<ZplCommand> commands = ParseZpl(c.zpl);
        QStringList names;
        QList<QByteArray> parameters;
        QList<qsizetype> positions;
        for (const ZplCommand& command : commands) {
            names << command.name;
            parameters << command.parameters;
            positions << command.position;
        }
        EXPECT_EQ(names, c.names) << c.zpl.toStdString();
        EXPECT_EQ(parameters, c.parameters) << c.zpl.toStdString();
        EXPECT_EQ(positions, c.positions) << c.zpl.toStdString();
    }
}

TEST(ZplPreview, CommandsNotUnderstoodAreListedWithTheirPosition) {
    PreviewPrinter printer;
    const QByteArray zpl = "^MUd^XA^FO10,10^A0N,30,30^FDA^FS^ZZ9^GE50,50,2^FS^FO10,50^A0N,30,30^FDB^FS^XZ";
    const QList<RenderedLabel> labels = printer.render(zpl);
    ASSERT_EQ(labels.size(), 1);
    ASSERT_EQ(printer.notRenderedOutside().size(), 1);
    EXPECT_EQ(printer.notRenderedOutside()[0].command, QStringLiteral("^MU"));
    EXPECT_EQ(printer.notRenderedOutside()[0].position, 0);
    QStringList listed;
    for (const NotRendered& n : labels[0].notRendered)
        listed << QStringLiteral("%1@%2").arg(n.command).arg(n.position);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("^ZZ@32"), QStringLiteral("^GE@36")}));
    // What follows an unknown command is still drawn: both texts are on the label.
    EXPECT_EQ(inkBands(labels[0].image).size(), 2);
}

TEST(ZplPreview, LabelSizeAndResolution) {
    struct Case {
        QByteArray zpl;
        PreviewOptions options;
        QSize size;
    };
    const Case cases[] = {
        {"^XA^PW400^LL300^FO0,0^GB10,10,10^FS^XZ", {}, {400, 300}},
        // Without ^LL: as long as what is drawn and an eighth of an inch, at least an inch.
        {"^XA^FO0,0^GB10,10,10^FS^XZ", {}, {812, 203}},
        {"^XA^FO0,500^GB10,10,10^FS^XZ", {}, {812, 535}},
        {"^XA^FO0,0^GB10,10,10^FS^XZ", {300, 0, 0}, {1200, 300}},
        {"^XA^FO0,0^GB10,10,10^FS^XZ", {203, 640, 480}, {640, 480}},
        // Sizes beyond any printer are clamped.
        {"^XA^PW999999^LL999999^XZ", {}, {PreviewPrinter::kMaxDots, PreviewPrinter::kMaxDots}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderOne(c.zpl, c.options).image.size(), c.size) << c.zpl.toStdString();
}

// Every family of commands drawn as a golden image, and where the independent renderer draws the
// same label, ours must stand where its ink stands.
TEST(ZplPreview, CommandFamiliesAgainstGoldenImages) {
    struct Case {
        const char* name;
        QByteArray zpl;
        bool oracle;  // the independent renderer draws this family as the printer does
    };
    const Case cases[] = {
        {"text",
         "^XA^PW600^LL400^CI28"
         "^FO20,20^A0N,40,40^FDFrigorífico Ação^FS"
         "^FO20,80^A0N,30,20^FDPeso liquido: 12.345 kg^FS"
         "^CFA,30^FO20,130^FDFONTE PADRAO^FS"
         "^FT20,230^A0N,40,40^FDBase 230^FS^XZ",
         true},
        {"rotated",
         "^XA^PW600^LL400"
         "^FO20,20^A0R,40,40^FDDIREITA^FS"
         "^FO120,20^A0I,40,40^FDINVERTIDO^FS"
         "^FO400,20^A0B,40,40^FDBAIXO^FS"
         "^FWR^FO500,20^A0,30,30^FDPADRAO^FS^XZ",
         true},
        {"block",
         "^XA^PW600^LL400"
         "^FO20,20^FB300,4,5,L^A0N,30,30^FDPicanha bovina resfriada embalada a vacuo^FS"
         "^FO20,200^FB300,2,0,C^A0N,30,30^FDCentro\\&Linha dois^FS"
         "^FO20,300^FB560,1,0,R^A0N,30,30^FDA direita^FS^XZ",
         true},
        {"boxes",
         "^XA^PW600^LL400"
         "^FO10,10^GB580,380,4^FS"
         "^FO30,30^GB200,100,100^FS"
         "^FO40,40^GB100,50,50,W^FS"
         "^FO260,30^GB200,100,6,B,4^FS"
         "^FO30,160^GC120,6^FS"
         "^FO200,160^GD120,120,6,B,R^FS"
         "^FO350,160^GD120,120,6,B,L^FS"
         "^FO30,320^GB540,50,50^FS^FO40,325^FR^A0N,40,40^FDINVERSO^FS^XZ",
         true},
        {"barcodes",
         "^XA^PW800^LL900^BY2"
         "^FO20,20^BCN,80,Y,N,N^FD123456789012^FS"
         "^FO20,150^BCN,80,Y,N,N,A^FDCX-0042^FS"
         "^FO20,420^BEN,80,Y,N^FD789123456789^FS"
         "^FO20,560^B2N,80,Y,N,N^FD12345678^FS"
         "^FO20,700^BQN,2,5^FDQA,NORIX 123^FS"
         "^FO300,700^BXN,6,200^FDLOTE 42^FS^XZ",
         true},
        // GS1-128: the independent renderer drops what follows a change of code set, so its image
        // is not a reference here.
        {"gs1",
         "^XA^PW800^LL300^BY2"
         "^FO20,20^BCN,80,Y,N,N^FD>;>80107891234567895>810LOTE1^FS"
         "^FO20,160^BCN,80,Y,N,N,D^FD(01)07891234567895(3103)020350^FS^XZ",
         false},
        {"graphics",
         "~DGR:QUADRO.GRF,32,4,FFFFFFFFC0000003C0000003FFFFFFFF\r\n"
         "~DGR:MEIO.GRF,24,3,hFJ,FFF000!\r\n"
         "^XA^PW400^LL200^FO20,20^XGR:QUADRO.GRF,2,2^FS^FO200,20^XGR:MEIO.GRF,3,3^FS^XZ",
         true},
        // Recalled without its device and extension, as the printer allows.
        {"graphics-default-name",
         "~DGR:MEIO.GRF,24,3,hFJ,FFF000!\r\n^XA^PW400^LL200^FO20,20^XGMEIO,3,3^FS^XZ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedLabel label = renderOne(c.zpl);
        EXPECT_TRUE(label.notRendered.isEmpty()) << label.notRendered.value(0).command.toStdString();
        EXPECT_TRUE(matchesGolden(label.image, QStringLiteral("family-%1").arg(QLatin1String(c.name))));
        if (!c.oracle)
            continue;
        QString why;
        const QImage oracle = oracleImage(c.zpl, label.image.size(), label.dpi, true, &why);
        if (oracle.isNull())
            GTEST_SKIP() << why.toStdString();
        EXPECT_TRUE(matchesOracle(label, oracle, QStringLiteral("family-%1").arg(QLatin1String(c.name))));
    }
}

TEST(ZplPreview, RotatedFieldsStandWhereTheirOriginIs) {
    // A 40-dot text of some width: upright it is wider than tall, turned it is taller than wide,
    // and with ^FO its turned box begins at the origin.
    for (const char orientation : {'N', 'R', 'I', 'B'}) {
        SCOPED_TRACE(orientation);
        const QByteArray zpl =
            QByteArray("^XA^PW600^LL600^FO100,100^A0") + orientation + ",40,40^FDROTACAO^FS^XZ";
        const QRect ink = inkBounds(renderOne(zpl).image);
        const bool upright = orientation == 'N' || orientation == 'I';
        EXPECT_EQ(ink.width() > ink.height(), upright) << ink.width() << "x" << ink.height();
        EXPECT_NEAR(ink.left(), 100, 8);
        EXPECT_NEAR(ink.top(), 100, 12);
    }
    // ^FW turns the fields that give no orientation; barcodes turn too and still read back.
    const RenderedLabel label = renderOne("^XA^PW600^LL600^FWR^FO100,50^BY2^BC,80^FD4242^FS^XZ");
    const QRect bars = inkBounds(label.image);
    EXPECT_GT(bars.height(), bars.width());
    EXPECT_TRUE(BarcodeProblems(label).isEmpty()) << BarcodeProblems(label).join(u'\n').toStdString();
}

TEST(ZplPreview, FieldBlockWrapsWithinItsWidth) {
    const RenderedLabel label = renderOne(
        "^XA^PW600^LL400^FO50,20^FB250,5,4,L^A0N,30,30^FDCarne bovina desossada resfriada a vacuo^FS^XZ");
    const QList<QRect> lines = inkBands(label.image);
    EXPECT_GE(lines.size(), 3) << "one line a band";
    for (const QRect& line : lines) {
        EXPECT_GE(line.left(), 50);
        EXPECT_LE(line.right(), 50 + 250);
    }
    // More lines than the block holds: the rest is printed over its last line, never below.
    const RenderedLabel full = renderOne(
        "^XA^PW600^LL400^FO50,20^FB250,2,0,L^A0N,30,30^FDCarne bovina desossada resfriada a vacuo^FS^XZ");
    EXPECT_LE(inkBounds(full.image).bottom(), 20 + 2 * 30);
}

TEST(ZplPreview, EncodingsAndHexEscapes) {
    // The same text as UTF-8 under ^CI28, as Windows-1252 without it, and through ^FH escapes.
    const QByteArray texts[] = {
        "^XA^CI28^FO20,20^A0N,40,40^FD\xc3\x87"
        "A\xc3\x87\xc3\x83O 2\xc2\xaa VIA \xe2\x82\xac^FS^XZ",
        "^XA^CI27^FO20,20^A0N,40,40^FD\xc7"
        "A\xc7\xc3O 2\xaa VIA \x80^FS^XZ",
        "^XA^FO20,20^A0N,40,40^FH^FD_C7A_C7_C3O 2_AA VIA _80^FS^XZ",
        "^XA^CI28^FO20,20^A0N,40,40^FH\\^FD\\C3\\87A\\C3\\87\\C3\\83O 2\\C2\\AA VIA \\E2\\82\\AC^FS^XZ",
    };
    const QImage first = renderOne(texts[0]).image;
    for (const QByteArray& zpl : texts)
        EXPECT_EQ(renderOne(zpl).image, first) << zpl.toStdString();
    // ^CI stays with the printer for the labels after it.
    PreviewPrinter printer;
    printer.render("^XA^CI28^XZ");
    EXPECT_EQ(printer
                  .render("^XA^FO20,20^A0N,40,40^FD\xc3\x87"
                          "A\xc3\x87\xc3\x83O 2\xc2\xaa VIA \xe2\x82\xac^FS^XZ")
                  .value(0)
                  .image,
              first);
}

TEST(ZplPreview, StoredGraphics) {
    // Compressed and plain data give the same dots; a graphic stays stored for later texts.
    PreviewPrinter printer;
    printer.render("~DGR:A.GRF,6,2,FFFF00000000FFFF00\r\n~DGR:B.GRF,6,2,JF,:\r\n");
    ASSERT_TRUE(printer.notRenderedOutside().isEmpty());
    EXPECT_EQ(printer.graphics()[QStringLiteral("B.GRF")].bits, QByteArray::fromHex("FFFF00000000"));
    EXPECT_EQ(printer.graphics()[QStringLiteral("A.GRF")].bits, QByteArray::fromHex("FFFF00000000"));
    // Base64 data, plain or deflated, with the checksum that follows it.
    const QByteArray bits = QByteArray::fromHex("FFFF00000000");
    printer.render("~DGR:C.GRF,6,2,:B64:" + bits.toBase64() +
                   ":1A2B\r\n~DGR:D.GRF,6,2,:Z64:" + qCompress(bits).mid(4).toBase64() + ":1A2B\r\n");
    EXPECT_EQ(printer.graphics()[QStringLiteral("C.GRF")].bits, bits);
    EXPECT_EQ(printer.graphics()[QStringLiteral("D.GRF")].bits, bits);
    const RenderedLabel label = printer.render("^XA^PW200^LL100^FO10,20^XGR:A.GRF,2,3^FS^XZ").value(0);
    EXPECT_EQ(inkBounds(label.image), QRect(10, 20, 32, 3));
    // Stored inside a label, recalled after it.
    const RenderedLabel inside =
        printer.render("^XA^PW200^LL100~DGR:E.GRF,2,1,FF00^FO10,20^XGR:E.GRF,1,1^FS^XZ").value(0);
    EXPECT_TRUE(inside.notRendered.isEmpty());
    EXPECT_EQ(inkBounds(inside.image), QRect(10, 20, 8, 1));
    // Recalled but never stored: listed, nothing drawn.
    const RenderedLabel missing = printer.render("^XA^PW200^LL100^FO10,20^XGR:NADA.GRF,1,1^FS^XZ").value(0);
    ASSERT_EQ(missing.notRendered.size(), 1);
    EXPECT_EQ(missing.notRendered[0].command, QStringLiteral("^XG"));
    EXPECT_TRUE(inkBounds(missing.image).isNull());
}

TEST(ZplPreview, BarcodesReadBackAsTheirFieldsAsk) {
    struct Case {
        QByteArray field;
        QString data;
        QString humanReadable;
    };
    const Case cases[] = {
        {"^BCN,80,Y,N,N^FD000000012345", "000000012345", "000000012345"},
        {"^BCN,80,N,N,N^FD>;1234>6AB", "1234AB", ""},
        {"^BCN,80,Y,N,N,A^FDCX-0042", "CX-0042", "CX-0042"},
        {"^BCN,80,Y,N,N^FH^FDNORIX_3E<1", "NORIX>1", "NORIX>1"},
        {"^BCN,80,Y,N,N^FD>;>80107891234567895>810LOTE1", "(01)07891234567895(10)LOTE1",
         "(01)07891234567895(10)LOTE1"},
        {"^BCN,80,Y,N,N,D^FD(01)07891234567895(3103)012345", "(01)07891234567895(3103)012345",
         "(01)07891234567895(3103)012345"},
        {"^BEN,80,Y,N^FD789123456789", "7891234567895", "7891234567895"},
        {"^B2N,80,Y,N,N^FD1234567", "01234567", "01234567"},
        {"^B2N,80,Y,N,Y^FD1234567", "12345670", "12345670"},
        {"^BQN,2,4^FDQA,Frigorífico 42", "Frigorífico 42", ""},
        {"^BQN,2,4^FDHM,ANORIX", "NORIX", ""},
        {"^BXN,6,200^FDLOTE 42", "LOTE 42", ""},
        {"^BCR,80,Y,N,N^FD98765", "98765", "98765"},
        {"^BCI,80,Y,N,N^FD98765", "98765", "98765"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const RenderedLabel label = renderOne("^XA^CI28^PW800^LL600^BY2^FO50,50" + c.field + "^FS^XZ");
        ASSERT_EQ(label.barcodes.size(), 1);
        EXPECT_EQ(label.barcodes[0].data, c.data);
        EXPECT_EQ(label.barcodes[0].humanReadable, c.humanReadable);
        const QList<BarcodeReading> readings = CheckBarcodes(label);
        ASSERT_EQ(readings.size(), 1);
        EXPECT_TRUE(readings[0].decoded);
        EXPECT_EQ(readings[0].problem, QString());
    }
}

TEST(ZplPreview, BarcodeCheckReportsWhatDoesNotReadBack) {
    struct Case {
        const char* what;
        QByteArray zpl;
        const char* problem;
    };
    const Case cases[] = {
        // A field of the layout printed over the bars.
        {"covered", "^XA^PW800^LL400^BY2^FO50,50^BCN,80,Y,N,N^FD12345678^FS^FO40,40^GB400,100,100^FS^XZ",
         "does not read back"},
        // An EAN-13 whose field carries a wrong check digit: the printer prints its own.
        {"check digit", "^XA^PW800^LL400^BY2^FO50,50^BEN,80,Y,N^FD7891234567890^FS^XZ",
         "where the field gives"},
        // A barcode cut by the label's edge.
        {"cut", "^XA^PW300^LL400^BY2^FO50,50^BCN,80,Y,N,N^FD1234567890ABCDEF^FS^XZ", "does not read back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList problems = BarcodeProblems(renderOne(c.zpl));
        ASSERT_EQ(problems.size(), 1);
        EXPECT_TRUE(problems[0].contains(QLatin1String(c.problem))) << problems[0].toStdString();
    }
}

TEST(ZplPreview, HostileInputStaysBounded) {
    // Sizes, counts and repeats far beyond a printer's are clamped, and nothing is drawn outside
    // the label.
    const QByteArray inputs[] = {
        "^XA^FO0,0^GB99999999,99999999,99999999^FS^XZ",
        "^XA^FO0,0^A0N,99999,99999^FDXXXXXXXX^FS^XZ",
        "^XA^FO10,10^FB1,99999,99999^A0N,20,20^FDa b c d e f g h i j k l m n o p^FS^XZ",
        "~DGR:X.GRF,99999999999,1,zzzzzzzzzzzzzzzzzzF\r\n^XA^FO0,0^XGR:X.GRF,99,99^FS^XZ",
        "^XA^BY999,999,999^FO0,0^BQN,2,99^FDQA," + QByteArray(5000, '9') + "^FS^XZ",
        "^XA^FO-5,-5^A0N,-20,-20^FD^FS^FO^FS^XZ^XA",
        QByteArray(20000, '^'),
    };
    for (const QByteArray& zpl : inputs) {
        const QList<RenderedLabel> labels = RenderZpl(zpl);
        for (const RenderedLabel& label : labels) {
            EXPECT_LE(label.image.width(), PreviewPrinter::kMaxDots);
            EXPECT_LE(label.image.height(), PreviewPrinter::kMaxDots);
        }
    }
}

TEST(ZplPreview, PrinterCaptureDrawsEachJobBesideIt) {
    // The graphics package and then a label that recalls it, each its own connection, as the
    // station sends them: the label's image carries the graphic the printer kept.
    const QString folder = test::temporaryFolder();
    tools::PrinterCapture capture(0, folder);
    capture.setPreviewDpi(203);
    const QByteArray graphics = "~DGR:LOGO.GRF,8,1,FF818181818181FF\r\n";
    const QByteArray label = "^XA^PW200^LL100^FO10,10^XGR:LOGO.GRF,4,4^FS^FO60,10^A0N,30,30^FDCX^FS^XZ\r\n";
    for (const QByteArray& job : {graphics, label}) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), capture.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(job);
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
        socket.disconnectFromHost();
    }
    ASSERT_TRUE(capture.waitForJobs(2));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/job-1.prn")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/job-1.png")))
        << "a job without a label has no image";
    const QImage image(folder + QStringLiteral("/job-2.png"));
    ASSERT_FALSE(image.isNull());
    PreviewPrinter printer;
    printer.render(graphics);
    const QImage expected = printer.render(label).value(0).image;
    EXPECT_EQ(image.convertToFormat(QImage::Format_Grayscale8), expected);
    EXPECT_EQ(inkBounds(image, QRect(0, 0, 50, 50)), QRect(10, 10, 32, 32))
        << "the 8-dot frame, four times as large";
}

}  // namespace
}  // namespace norix::labels::preview
