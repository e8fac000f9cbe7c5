// Documents in the PDF engine module: opening, pages, rendering and text.
#include "ErrorOf.h"
#include "PdfDocument.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "TestFolder.h"
#include "VexloError.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

class TestPdfDocument : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opens();
    void refused_data();
    void refused();
    void errorTexts_data();
    void errorTexts();
    void pageThatDoesNotExist();
    void rendersOnWhite();
    void rotatedPage();
    void drawPage_data();
    void drawPage();
    void partsOnRules_data();
    void partsOnRules();
    void printerBandsOnRules();
    void pageUnderAPoint();
    void boundedRenderSize_data();
    void boundedRenderSize();
    void text();
    void textOfMixedScripts();
    void fromFile();
};

namespace {

// Largest difference of one colour channel between two images of the same size.
int maxDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({ worst, std::abs(qRed(p[col]) - qRed(q[col])),
                std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col])) });
        }
    }
    return worst;
}

// An A4 page of black bars at uneven heights and widths.
QByteArray barsPdf()
{
    return paintPdf(QPageSize(QPageSize::A4), QPageLayout::Portrait, [](QPdfWriter&, QPainter& painter) {
        for (int bar = 0; bar < 40; ++bar)
            painter.fillRect(QRectF(30 + bar % 7, 10 + bar * 20.7, 100 + bar * 11.3, 4.4), Qt::black);
    });
}

bool hasInk(const QImage& image)
{
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col)
            if (qGray(image.pixel(col, row)) < 128)
                return true;
    return false;
}

QByteArray threeSizes()
{
    return makePdf({
        { QPageSize(QPageSize::A4), QPageLayout::Portrait, { { QPointF(72, 72), QStringLiteral("First") } } },
        { QPageSize(QPageSize::Letter), QPageLayout::Landscape,
            { { QPointF(72, 72), QStringLiteral("Second") } } },
        { QPageSize(QSizeF(200, 100), QPageSize::Point), QPageLayout::Portrait,
            { { QPointF(20, 40), QStringLiteral("Third") } } },
    });
}

// An A4 page (not whole points) of rules across it, unevenly spaced so that a shift of a few
// rows cannot land one rule on another.
constexpr double A4Width = 595.28;
constexpr double A4Height = 841.89;
QList<double> ruleTops()
{
    QList<double> tops;
    for (double top = 13.3; top < A4Height - 10; top += 21.7 + tops.size() % 5)
        tops << top;
    return tops;
}
QByteArray rulesPage()
{
    QList<double> heights;
    for (const double top : ruleTops())
        heights << A4Height - top;
    return onePagePdf("/MediaBox [0 0 595.28 841.89]", rulesContent(20, A4Width - 20, heights));
}

// Every rule found lies within a pixel of a rule of the page, at scale pixels per point.
void rulesInPlace(const QList<double>& found, double scale)
{
    for (const double middle : found) {
        double nearest = 1e9;
        for (const double top : ruleTops())
            if (std::abs(top * scale - 0.5 - middle) < std::abs(nearest))
                nearest = top * scale - 0.5 - middle;
        QVERIFY2(std::abs(nearest) <= 1.0,
            qPrintable(QStringLiteral("rule at row %1 is %2 rows off").arg(middle).arg(nearest)));
    }
}

}

void TestPdfDocument::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    InitPDFium();
}

void TestPdfDocument::opens()
{
    TPdfDocument document(threeSizes());
    QCOMPARE(document.pageCount(), 3);
    const QSizeF a4 = document.pageSize(0);
    QVERIFY2(
        qAbs(a4.width() - 595) < 1 && qAbs(a4.height() - 842) < 1, qPrintable(QString::number(a4.width())));
    const QSizeF letter = document.pageSize(1);
    QVERIFY(qAbs(letter.width() - 792) < 1 && qAbs(letter.height() - 612) < 1);
    QCOMPARE(document.pageSize(2), QSizeF(200, 100));
}

void TestPdfDocument::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const QString notPdf = QStringLiteral("File is not a PDF document or is corrupted");
    QTest::newRow("error page") << QByteArray("<html><body>Erro interno</body></html>") << notPdf;
    QTest::newRow("no bytes") << QByteArray() << notPdf;
    QTest::newRow("header only") << QByteArray("%PDF-1.7\n") << notPdf;
    QTest::newRow("password") << runQpdf(makeNumberedPdf(1), { "--encrypt", "user", "owner", "256", "--" })
                              << QStringLiteral("Password required oder invalid password");
}

void TestPdfDocument::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(errorOf([&] { TPdfDocument document(bytes); }), expected);
}

void TestPdfDocument::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "No error";
    QTest::newRow("1") << 1 << "Unknown error";
    QTest::newRow("2") << 2 << "File not found or can't be opened";
    QTest::newRow("3") << 3 << "File is not a PDF document or is corrupted";
    QTest::newRow("4") << 4 << "Password required oder invalid password";
    QTest::newRow("5") << 5 << "Security schema is not support";
    QTest::newRow("6") << 6 << "Page does not exist or data error";
    QTest::newRow("7") << 7 << "Unknown error";
    QTest::newRow("-1") << -1 << "Unknown error";
}

void TestPdfDocument::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(pdfiumErrorText(code), text);
}

void TestPdfDocument::pageThatDoesNotExist()
{
    TPdfDocument document(makeNumberedPdf(2));
    const QString pageError = QStringLiteral("Page does not exist or data error");
    QCOMPARE(errorOf([&] { document.pageSize(2); }), pageError);
    QCOMPARE(errorOf([&] { document.pageSize(-1); }), pageError);
    QCOMPARE(errorOf([&] { document.render(2, QSize(100, 141)); }), pageError);
    QVERIFY(document.pageText(5).isEmpty());
}

void TestPdfDocument::rendersOnWhite()
{
    // QPdfWriter draws no page background, so the engine alone decides what lies under it.
    TPdfDocument document(makePdf({ FixturePage() }));
    const QImage image = document.render(0, QSize(119, 168));
    QCOMPARE(image.size(), QSize(119, 168));
    for (const QPoint at : { QPoint(0, 0), QPoint(60, 80), QPoint(118, 167) })
        QCOMPARE(image.pixel(at), qRgb(255, 255, 255));
    // The engine's own picture, kept past the document and handed back with its last copy.
    const QImage part
        = TPdfDocument(makeNumberedPdf(1))
              .renderPart(0, QSize(119, 168), QRect(0, 100, 119, 68), TPdfDocument::RenderMode::Screen);
    QCOMPARE(part.size(), QSize(119, 68));
    QCOMPARE(part.pixel(0, 67), qRgb(255, 255, 255));
}

void TestPdfDocument::rotatedPage()
{
    // A page turned by its own /Rotate shows turned: wider than tall, text running down.
    const QByteArray upright = makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Portrait,
        { { QPointF(72, 72), QStringLiteral("Turned") } } } });
    TPdfDocument document(runQpdf(upright, { "--rotate=+90" }));
    const QSizeF size = document.pageSize(0);
    QVERIFY(qAbs(size.width() - 842) < 1 && qAbs(size.height() - 595) < 1);
    const QImage image = document.render(0, QSize(842, 595));
    // The text sat near the top left; turned clockwise it is near the top right.
    QVERIFY(hasInk(image.copy(842 - 100, 60, 40, 120)));
    QVERIFY(!hasInk(image.copy(0, 0, 200, 200)));
}

void TestPdfDocument::drawPage_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QSize>("size");
    // Bars down the whole page (the engine draws shapes alike whole or in parts, unlike glyphs),
    // so that a band out of place or a seam shows.
    const QByteArray upright = barsPdf();
    QTest::newRow("one band") << upright << QSize(300, 424);
    // Taller than one band: the bands must meet without a seam or a shift.
    const int width = 2000;
    const QSize banded(width, int(3.5 * TPdfDocument::BandPixels / width));
    QTest::newRow("bands") << upright << banded;
    QTest::newRow("bands of a turned page") << runQpdf(upright, { "--rotate=+90" }) << banded.transposed();
}

void TestPdfDocument::drawPage()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QSize, size);
    TPdfDocument document(pdf);
    QImage drawn(size + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        document.drawPage(painter, 0, QRect(QPoint(10, 10), size));
    }
    const QImage page = drawn.copy(QRect(QPoint(10, 10), size));
    // Parts are drawn through the engine's clipped path, whose edges may fall a pixel off the
    // whole page's; seen at an eighth of the size the two agree unless a band is out of place.
    const auto eighth = [&](const QImage& image) {
        return image.scaled(size / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const int difference
        = maxDifference(eighth(drawn.copy(QRect(QPoint(10, 10), size))), eighth(document.render(0, size)));
    QVERIFY2(difference <= 40, qPrintable(QString::number(difference)));
    QCOMPARE(drawn.pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(drawn.pixel(10 + size.width(), 10 + size.height()), qRgb(0, 0, 0));
}

void TestPdfDocument::partsOnRules_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("offset");
    QTest::newRow("thin parts far down") << 1000 << 40 << 700;
    QTest::newRow("a screen high") << 1000 << 300 << 0;
    QTest::newRow("odd height and offset") << 1000 << 157 << 333;
    QTest::newRow("dense screen") << 2000 << 600 << 11;
    QTest::newRow("the printer's bands at 600 dpi") << 4961 << int(TPdfDocument::BandPixels / 4961) << 0;
}

void TestPdfDocument::partsOnRules()
{
    // Each part of a page of rules, one after another from an offset, puts the rules on the rows
    // where the whole page has them.
    QFETCH(int, width);
    QFETCH(int, band);
    QFETCH(int, offset);
    TPdfDocument document(rulesPage());
    const double scale = width / A4Width;
    const QSize size(width, int(std::lround(A4Height * scale)));
    const QList<double> whole = ruleMiddles(document.render(0, size));
    QCOMPARE(whole.size(), ruleTops().size());
    rulesInPlace(whole, scale);
    for (int top = offset; top < size.height(); top += band) {
        const QRect part(0, top, width, std::min(band, size.height() - top));
        QList<double> found
            = ruleMiddles(document.renderPart(0, size, part, TPdfDocument::RenderMode::Screen));
        for (double& middle : found)
            middle += top;
        rulesInPlace(found, scale);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("in the part at row %1").arg(top)));
    }
}

void TestPdfDocument::printerBandsOnRules()
{
    // An A4 page at 600 dpi, drawn in the printer's bands: every rule where the page has it, none
    // lost or split at a band's edge.
    TPdfDocument document(rulesPage());
    const QSize size(4961, 7016);
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        document.drawPage(painter, 0, QRect(QPoint(0, 0), size));
    }
    const QList<double> found = ruleMiddles(drawn);
    QCOMPARE(found.size(), ruleTops().size());
    rulesInPlace(found, size.width() / A4Width);
}

void TestPdfDocument::pageUnderAPoint()
{
    // The engine's clipped path cannot lay out a page under a point across: such a page is drawn
    // whole, and its parts are still cut where the whole page has them.
    TPdfDocument document(onePagePdf("/MediaBox [0 0 0.8 0.8]", "0 0 0 rg 0 0.3 0.8 0.1 re f"));
    QVERIFY(!document.drawsInBands(0));
    QVERIFY(TPdfDocument(rulesPage()).drawsInBands(0));
    const QSize size(400, 400);
    const QImage whole = document.render(0, size);
    QVERIFY(hasInk(whole));
    const QRect part(0, 200, 400, 150);
    const QImage band = document.renderPart(0, size, part, TPdfDocument::RenderMode::Screen);
    QCOMPARE(beyondAPixel(band, whole.copy(part)), QPoint(-1, -1));
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        document.drawPage(painter, 0, QRect(QPoint(0, 0), size));
    }
    QCOMPARE(beyondAPixel(drawn, whole), QPoint(-1, -1));
}

void TestPdfDocument::boundedRenderSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("same");
    QTest::newRow("screen page") << QSize(1000, 1414) << true;
    QTest::newRow("A4 at 600 dpi") << QSize(4961, 7016) << true;
    QTest::newRow("A0 at 600 dpi") << QSize(19866, 28087) << false;
    QTest::newRow("very long page") << QSize(2000, 400000) << false;
}

void TestPdfDocument::boundedRenderSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, same);
    const QSize bounded = TPdfDocument::boundedRenderSize(size);
    QVERIFY(qint64(bounded.width()) * bounded.height() <= TPdfDocument::MaxRenderPixels);
    if (same) {
        QCOMPARE(bounded, size);
    } else {
        QVERIFY(qAbs(double(bounded.height()) / bounded.width() - double(size.height()) / size.width())
            < 0.01 * size.height() / size.width());
        QVERIFY(qint64(bounded.width()) * bounded.height() > TPdfDocument::MaxRenderPixels * 0.99);
    }
}

void TestPdfDocument::text()
{
    TPdfDocument document(makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Portrait,
        { { QPointF(72, 100), QStringLiteral("Alpha beta gamma") },
            { QPointF(72, 200), QStringLiteral("Second line") } } } }));

    const TPdfText all = document.pageText(0);
    QVERIFY2(all.text.contains(QStringLiteral("Alpha beta gamma")), qPrintable(all.text));
    QVERIFY(all.text.contains(QStringLiteral("Second line")));
    QVERIFY(!all.rects.isEmpty());

    // The baseline is at y 100; the text sits just above it.
    const TPdfText between = document.textBetween(0, QPointF(73, 95), QPointF(125, 95));
    QVERIFY2(between.text.startsWith(QStringLiteral("Alpha b")), qPrintable(between.text));
    QVERIFY(!between.text.contains(QStringLiteral("Second")));
    QVERIFY(!between.rects.isEmpty());
    for (const QRectF& r : between.rects)
        QVERIFY2(r.top() > 80 && r.bottom() < 105, qPrintable(QString::number(r.top())));

    const TPdfText range = document.textRange(0, 6, 4);
    QCOMPARE(range.text, QStringLiteral("beta"));
    QCOMPARE(range.start, 6);

    QVERIFY(document.textBetween(0, QPointF(500, 800), QPointF(550, 820)).isEmpty());
}

void TestPdfDocument::textOfMixedScripts()
{
    // Latin, Greek, Cyrillic, Hebrew, Chinese and characters beyond the Basic Multilingual Plane,
    // drawn with a font whose text map gives them, then a word broken by a hyphen at a line's end.
    // Hebrew is drawn right to left, so its letters come in the file in the order seen.
    const QString mixed = QStringLiteral("Ação Ελλάδα Москва שלום 東京 𝐀😀 fim");
    QString drawn = mixed;
    const qsizetype hebrew = drawn.indexOf(QStringLiteral("שלום"));
    std::reverse(drawn.begin() + hebrew, drawn.begin() + hebrew + 4);
    QByteArray codes;
    QByteArray map;
    int mapped = 0;
    for (int i = 0, code = 0x21; i < drawn.size(); ++i) {
        const bool pair = drawn[i].isHighSurrogate();
        const QString character = drawn.mid(i, pair ? 2 : 1);
        i += pair ? 1 : 0;
        if (character == u" ") {
            codes += "20";
            continue;
        }
        const QByteArray hex = QByteArray::number(code, 16);
        codes += hex;
        map += '<' + hex + "> <";
        for (const QChar unit : character)
            map += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0');
        map += ">\n";
        ++code;
        ++mapped;
    }
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                            "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                            "1 begincodespacerange <00> <FF> endcodespacerange\n"
        + QByteArray::number(mapped) + " beginbfchar\n" + map
        + "endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end";
    const QByteArray content = "BT /F2 14 Tf 72 700 Td <" + codes
        + "> Tj ET\nBT /F1 14 Tf 72 650 Td (Separa-) Tj 0 -16 Td (cao final) Tj ET";
    TPdfDocument document(
        rawPdf({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
            "/Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
            "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>",
            "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream" }));

    const TPdfText page = document.pageText(0);
    QVERIFY2(page.text.startsWith(mixed), qPrintable(page.text));
    QVERIFY2(page.text.endsWith(QStringLiteral("cao final")), qPrintable(page.text));
    // The hyphen the page shows where the word breaks stays, as a soft hyphen.
    const qsizetype hyphen = page.text.indexOf(QStringLiteral("Separa"));
    QVERIFY2(hyphen > 0 && page.text.mid(hyphen + 6, 1) == QStringLiteral("\u00ad"), qPrintable(page.text));
    // Cut anywhere, the two ranges read back the page's text: nothing lost or swapped at a cut,
    // however the characters before it are written.
    const int characters = page.end - page.start;
    QVERIFY(characters > 0);
    for (int cut = 0; cut <= characters; ++cut) {
        const QString joined
            = document.textRange(0, 0, cut).text + document.textRange(0, cut, characters - cut).text;
        QVERIFY2(joined == page.text, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(joined)));
    }
}

void TestPdfDocument::fromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    writeTestFile(path, makeNumberedPdf(4));
    const auto document = TPdfDocument::fromFile(path);
    QCOMPARE(document->pageCount(), 4);
    QVERIFY(document->pageText(3).text.contains(QStringLiteral("Page 4")));
}

QTEST_MAIN(TestPdfDocument)
#include "tst_pdfdocument.moc"
