// The viewer control on the offscreen platform: opening, painting, keys and selection.
#include "ErrorOf.h"
#include "PdfControl.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "TestFolder.h"
#include "VexloError.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <functional>

class TestPdfControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void emptyStream();
    void refusedDocument_data();
    void refusedDocument();
    void streamFromItsPosition();
    void openFromFile();
    void showsPageSharp();
    void placeholderThenPage();
    void firstScreenRendersBeforeShow();
    void turnedPage_data();
    void turnedPage();
    void bandsMatchWholePage_data();
    void bandsMatchWholePage();
    void pageDrawnWhole();
    void resizeRendersOnlyShownPage();
    void tileCacheStaysBounded();
    void closeWhileRendering();
    void keys_data();
    void keys();
    void wheelScrolls();
    void selectAndCopy();
};

namespace {

void open(TPdfControl& viewer, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    viewer.OpenPdfFromStream(buffer);
}

void show(TPdfControl& viewer, QSize size)
{
    viewer.resize(size);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
}

QImage shown(TPdfControl& viewer)
{
    return viewer.viewport()->grab().toImage();
}

// What the viewer shows once the bands in view have come from the rendering thread.
QImage rendered(TPdfControl& viewer)
{
    shown(viewer); // asks for the bands in view
    if (!QTest::qWaitFor([&] { return viewer.visiblePartReady(); }, 10000))
        return QImage();
    return shown(viewer);
}

bool allOf(const QImage& image, const QRect& area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff))
                return false;
    return true;
}

const QRgb Grey = qRgb(128, 128, 128);

// A page of two black boxes and lines of text, told apart from itself turned.
QByteArray shapesAndLines()
{
    return paintPdf(QPageSize(QPageSize::A4), QPageLayout::Portrait, [](QPdfWriter&, QPainter& painter) {
        painter.fillRect(QRectF(40, 40, 200, 120), Qt::black);
        painter.fillRect(QRectF(300, 500, 220, 260), Qt::black);
        for (int line = 0; line < 40; ++line)
            painter.drawText(
                QPointF(72, 80 + 18 * line), QStringLiteral("Linha %1 da página virada").arg(line + 1));
    });
}

// The largest difference of a colour channel beyond a few levels, or -1 when the sizes differ.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return largest <= 8 ? 0 : largest;
}
}

void TestPdfControl::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
}

void TestPdfControl::emptyStream()
{
    TPdfControl viewer;
    show(viewer, QSize(300, 200));
    open(viewer, makeNumberedPdf(2));
    QVERIFY(viewer.isOpen());

    // An empty stream closes what was open and shows only the background.
    QBuffer empty;
    QVERIFY(empty.open(QIODevice::ReadOnly));
    viewer.OpenPdfFromStream(empty);
    QVERIFY(!viewer.isOpen());
    QCOMPARE(viewer.pageCount(), 0);
    QCOMPARE(viewer.currentPage(), 0);
    const QImage image = shown(viewer);
    QVERIFY(allOf(image, image.rect(), Grey));
}

void TestPdfControl::refusedDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("not a PDF") << QByteArray("<html>Erro</html>")
                               << QStringLiteral("File is not a PDF document or is corrupted");
    QTest::newRow("password") << runQpdf(makeNumberedPdf(1), { "--encrypt", "user", "owner", "256", "--" })
                              << QStringLiteral("Password required oder invalid password");
}

void TestPdfControl::refusedDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    TPdfControl viewer;
    open(viewer, makeNumberedPdf(3));
    viewer.setCurrentPage(2);
    QCOMPARE(errorOf([&] { open(viewer, bytes); }), expected);
    QVERIFY(!viewer.isOpen());
    QCOMPARE(viewer.currentPage(), 0);
}

void TestPdfControl::streamFromItsPosition()
{
    QByteArray bytes = QByteArray("xyz") + makeNumberedPdf(2);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(3));
    TPdfControl viewer;
    viewer.OpenPdfFromStream(buffer);
    QCOMPARE(viewer.pageCount(), 2);

    // The viewer keeps its own bytes: the caller's stream may go.
    buffer.close();
    bytes.fill('\0');
    QVERIFY(viewer.document()->pageText(1).text.contains(QStringLiteral("Page 2")));
    QVERIFY(!viewer.document()->render(1, QSize(60, 85)).isNull());
}

void TestPdfControl::openFromFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    writeTestFile(path, makeNumberedPdf(3));

    TPdfControl viewer;
    viewer.OpenPdfFromFile(path);
    QCOMPARE(viewer.pageCount(), 3);
    viewer.setCurrentPage(1);
    // A file that is not there changes nothing.
    viewer.OpenPdfFromFile(dir.filePath(QStringLiteral("missing.pdf")));
    QCOMPARE(viewer.pageCount(), 3);
    QCOMPARE(viewer.currentPage(), 1);
}

void TestPdfControl::showsPageSharp()
{
    TPdfControl viewer;
    show(viewer, QSize(500, 400));
    open(viewer,
        makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Portrait,
            { { QPointF(72, 72), QStringLiteral("Sharp text") },
                { QPointF(72, 400), QStringLiteral("Lower") } } } }));

    // Taller than the viewer: fitted to the width left beside the scroll bar.
    QVERIFY(viewer.verticalScrollBar()->isVisible());
    const QSize page = viewer.pagePixelSize();
    QCOMPARE(page.width(), viewer.viewport()->width());
    QVERIFY(page.width() < 500);

    for (const int scroll : { 0, 137, viewer.verticalScrollBar()->maximum() }) {
        viewer.verticalScrollBar()->setValue(scroll);
        const QImage image = rendered(viewer);
        const qreal dpr = image.devicePixelRatio();
        QCOMPARE(dpr, viewer.devicePixelRatioF());
        // Rendered in bands at the screen's own pixels: the page in one part, but for the engine's
        // rounding at a glyph's edge (a blurred or scaled page differs by far more).
        const QSize device(qRound(page.width() * dpr), qRound(page.height() * dpr));
        QImage expected
            = viewer.document()
                  ->renderPart(0, device, QRect(QPoint(0, 0), device), TPdfDocument::RenderMode::Screen)
                  .convertToFormat(image.format());
        expected.setDevicePixelRatio(dpr);
        const QRect area(0, 0, device.width(), image.height());
        QCOMPARE(
            largestDifference(image.copy(area), expected.copy(area.translated(0, qRound(scroll * dpr)))), 0);
    }

    // Shorter than the viewer: the whole width, grey below the page.
    viewer.resize(300, 600);
    QVERIFY(!viewer.verticalScrollBar()->isVisible());
    QCOMPARE(viewer.pagePixelSize().width(), 300);
    const QImage image = rendered(viewer);
    const qreal dpr = image.devicePixelRatio();
    const int below = qCeil(viewer.pagePixelSize().height() * dpr) + 1;
    QVERIFY(allOf(image, QRect(0, below, image.width(), image.height() - below), Grey));
    QCOMPARE(image.pixel(5, 5) & 0xffffff, 0xffffffu);
}

void TestPdfControl::placeholderThenPage()
{
    TPdfControl viewer;
    viewer.setPageColor(QColor(255, 255, 200));
    show(viewer, QSize(300, 600));
    open(viewer, makeNumberedPdf(2));

    // Nothing waits for the engine: the page's place shows its colour, the size of the page.
    const QImage placeholder = shown(viewer);
    const qreal dpr = placeholder.devicePixelRatio();
    const QSize page = viewer.pagePixelSize();
    const QRect pageArea(0, 0, qFloor(page.width() * dpr), qFloor(page.height() * dpr));
    QVERIFY(allOf(placeholder, pageArea, qRgb(255, 255, 200)));
    const int below = qCeil(page.height() * dpr) + 1;
    QVERIFY(allOf(placeholder, QRect(0, below, placeholder.width(), placeholder.height() - below), Grey));

    // Then the page itself, drawn on white.
    const QImage image = rendered(viewer);
    QCOMPARE(image.pixel(5, 5) & 0xffffff, 0xffffffu);
    QVERIFY(!allOf(image, pageArea, qRgb(255, 255, 255)));
}

void TestPdfControl::firstScreenRendersBeforeShow()
{
    // Opened before it shows, the viewer renders its first screen at the size it will show
    // with, so that showing it asks for nothing more.
    TPdfControl viewer;
    viewer.resize(400, 300);
    open(viewer, makeNumberedPdf(3));
    QCOMPARE(viewer.renderCount(), 1);
    QVERIFY(QTest::qWaitFor([&] { return viewer.visiblePartReady(); }, 10000));

    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.verticalScrollBar()->isVisible());
    QCOMPARE(viewer.pagePixelSize().width(), viewer.viewport()->width());
    const QImage image = rendered(viewer);
    QCOMPARE(viewer.renderCount(), 1);
    QCOMPARE(image.pixel(5, 5) & 0xffffff, 0xffffffu);

    // A viewer hidden inside its window renders nothing.
    QWidget window;
    TPdfControl covered(&window);
    covered.hide();
    open(covered, makeNumberedPdf(1));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(covered.renderCount(), 0);
    QCOMPARE(covered.tiles().cachedTiles(), 0);
}

void TestPdfControl::turnedPage_data()
{
    QTest::addColumn<QString>("rotation");
    QTest::newRow("quarter turn") << QStringLiteral("--rotate=+90");
    QTest::newRow("half turn") << QStringLiteral("--rotate=+180");
}

void TestPdfControl::turnedPage()
{
    // A page turned by its own rotation shows turned, as the engine draws it whole.
    QFETCH(QString, rotation);
    TPdfControl viewer;
    show(viewer, QSize(500, 200));
    open(viewer, runQpdf(shapesAndLines(), { rotation }));
    QVERIFY(viewer.verticalScrollBar()->isVisible());

    const QImage image = rendered(viewer);
    const qreal dpr = image.devicePixelRatio();
    const QSize page = viewer.pagePixelSize();
    const QSize device(qRound(page.width() * dpr), qRound(page.height() * dpr));
    const QImage expected = viewer.document()->render(0, device).convertToFormat(image.format());
    const QRect area(0, 0, device.width(), image.height());
    // Glyphs fall a fraction of a pixel apart in bands; the page's shapes and lines of text must
    // be where they are on the page drawn whole.
    const auto coarse = [&](const QImage& picture) {
        return picture.copy(area).scaled(area.size() / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    QVERIFY(largestDifference(coarse(image), coarse(expected)) <= 48);
}

void TestPdfControl::bandsMatchWholePage_data()
{
    QTest::addColumn<QByteArray>("pdf");
    // Rules both ways, a filled box and lines of text on an A4 page of no whole points, placed
    // from the MediaBox's corner (x, y).
    const auto content = [](double x, double y, double width, double height) {
        QList<double> heights;
        for (double h = 15.5; h < height - 10; h += 23.3 + heights.size() % 4)
            heights << h;
        QByteArray c = "1 0 0 1 " + QByteArray::number(x) + ' ' + QByteArray::number(y) + " cm\n"
            + rulesContent(12, width - 12, heights);
        for (double across = 20.25; across < width - 10; across += 41.7)
            c += QByteArray::number(across, 'f', 2) + " 8 0.6 " + QByteArray::number(height - 16) + " re f\n";
        c += "0.2 0.4 0.8 rg 300 420 140 90 re f 0 0 0 rg\n";
        for (int line = 0; line < 12; ++line)
            c += "BT /F1 11 Tf 60 " + QByteArray::number(height - 90 - 47 * line) + " Td (Linha "
                + QByteArray::number(line + 1) + " de texto da pagina de prova) Tj ET\n";
        return c;
    };
    const QByteArray a4 = "/MediaBox [0 0 595.28 841.89]";
    const QByteArray upright = onePagePdf(a4, content(0, 0, 595.28, 841.89));
    QTest::newRow("upright") << upright;
    QTest::newRow("/Rotate 90") << runQpdf(upright, { "--rotate=+90" });
    QTest::newRow("/Rotate 180") << runQpdf(upright, { "--rotate=+180" });
    QTest::newRow("/Rotate 270") << runQpdf(upright, { "--rotate=+270" });
    QTest::newRow("offset MediaBox") << onePagePdf(
        "/MediaBox [100.4 200.7 695.68 1042.59]", content(100.4, 200.7, 595.28, 841.89));
    QTest::newRow("CropBox") << onePagePdf(
        a4 + " /CropBox [30.5 40.2 500.3 800.7]", content(0, 0, 595.28, 841.89));
    QTest::newRow("landscape") << onePagePdf("/MediaBox [0 0 841.89 595.28]", content(0, 0, 841.89, 595.28));
    QTest::newRow("image") << paintPdf(
        QPageSize(QPageSize::A4), QPageLayout::Portrait, [](QPdfWriter&, QPainter& painter) {
            QImage picture(64, 96, QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(20, 30, 40) : qRgb(240, 200, 90));
            painter.drawImage(QRectF(50.3, 60.6, 480, 720), picture);
        });
    // A frame, a heading and 60 small lines, as a report's page is.
    QTest::newRow("dense text and a frame")
        << paintPdf(QPageSize(QPageSize::A4), QPageLayout::Portrait, [](QPdfWriter&, QPainter& painter) {
               QFont font = painter.font();
               font.setPixelSize(18);
               font.setBold(true);
               painter.setFont(font);
               painter.drawText(QPointF(56, 70), QStringLiteral("Relatório 1"));
               font.setPixelSize(10);
               font.setBold(false);
               painter.setFont(font);
               for (int line = 0; line < 60; ++line)
                   painter.drawText(QPointF(56, 100 + 12 * line),
                       QStringLiteral("Documento liberado para impressão controlada, linha %1 da página 1.")
                           .arg(line + 1));
               painter.drawRect(QRectF(40, 40, 515, 762));
               painter.fillRect(QRectF(420, 50, 120, 30), QColor(200, 220, 255));
           });
}

void TestPdfControl::bandsMatchWholePage()
{
    // Each kind of page is shown in bands only, drawn once, and what shows at the top, in the
    // middle and at the bottom of the page is the page drawn whole, within a pixel.
    QFETCH(QByteArray, pdf);
    TPdfControl viewer;
    show(viewer, QSize(500, 300));
    open(viewer, pdf);
    QScrollBar* bar = viewer.verticalScrollBar();
    const qreal dpr = viewer.viewport()->devicePixelRatioF();
    const QSize page = viewer.pagePixelSize();
    const QSize device(qRound(page.width() * dpr), qRound(page.height() * dpr));
    const QImage whole = viewer.document()->render(0, device);
    for (const int at : { bar->minimum(), (bar->minimum() + bar->maximum()) / 2 + 7, bar->maximum() }) {
        bar->setValue(at);
        const QImage image = rendered(viewer);
        QVERIFY(!image.isNull());
        const QImage expected
            = whole.copy(QRect(0, qRound(bar->value() * dpr), device.width(), image.height()));
        const QImage onPage = image.copy(QRect(QPoint(0, 0), expected.size()));
        QCOMPARE(beyondAPixel(onPage, expected), QPoint(-1, -1));
        QCOMPARE(beyondAPixel(expected, onPage), QPoint(-1, -1));
    }
    QVERIFY(!viewer.tiles().drawnWhole(0));
    QCOMPARE(viewer.renderCount(), 1);
    TPdfTileKey wholeKey;
    wholeKey.page = 0;
    wholeKey.pageSize = device;
    wholeKey.dprMilli = qRound(dpr * 1000);
    wholeKey.height = device.height();
    QVERIFY(!viewer.tiles().contains(wholeKey));
}

void TestPdfControl::pageDrawnWhole()
{
    // A page under a point across cannot be drawn in bands: it is drawn whole once, and shown so.
    TPdfControl viewer;
    show(viewer, QSize(300, 200));
    open(viewer, onePagePdf("/MediaBox [0 0 0.8 0.5]", "0 0 0 rg 0.1 0.2 0.6 0.1 re f"));
    const QImage image = rendered(viewer);
    QVERIFY(!image.isNull());
    const qreal dpr = image.devicePixelRatio();
    const QSize page = viewer.pagePixelSize();
    const QSize device(qRound(page.width() * dpr), qRound(page.height() * dpr));
    const QImage expected = viewer.document()->render(0, device).copy(
        QRect(0, 0, device.width(), std::min(device.height(), image.height())));
    QCOMPARE(beyondAPixel(image.copy(QRect(QPoint(0, 0), expected.size())), expected), QPoint(-1, -1));
    QVERIFY(viewer.tiles().drawnWhole(0));
    QCOMPARE(viewer.tiles().cachedTiles(), 1);
    QCOMPARE(viewer.renderCount(), 1);
}

void TestPdfControl::resizeRendersOnlyShownPage()
{
    TPdfControl viewer;
    show(viewer, QSize(400, 300));
    open(viewer, makeNumberedPdf(20));
    rendered(viewer);
    const int first = viewer.renderCount();
    QVERIFY(first >= 1);

    // Repaints and scrolling reuse the rendered page.
    rendered(viewer);
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_PageDown);
    rendered(viewer);
    QCOMPARE(viewer.renderCount(), first);

    // A new size renders the shown page once, whatever the number of pages.
    viewer.resize(450, 320);
    rendered(viewer);
    rendered(viewer);
    QCOMPARE(viewer.renderCount(), first + 1);

    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    rendered(viewer);
    QCOMPARE(viewer.renderCount(), first + 2);
}

void TestPdfControl::tileCacheStaysBounded()
{
    TPdfControl viewer;
    show(viewer, QSize(400, 300));
    open(viewer, makeNumberedPdf(12));
    rendered(viewer);
    const QSize page = viewer.pagePixelSize();
    const qreal dpr = viewer.devicePixelRatioF();
    // Room for about two pages' bands.
    const qint64 limit = qint64(2 * page.width() * page.height() * dpr * dpr * 4);
    viewer.tiles().setCacheLimit(limit);

    const QImage first = rendered(viewer);
    while (viewer.currentPage() + 1 < viewer.pageCount()) {
        QTest::keyClick(&viewer, Qt::Key_PageDown);
        QVERIFY(!rendered(viewer).isNull());
        QVERIFY2(viewer.tiles().cacheBytes() <= limit,
            qPrintable(QStringLiteral("%1 > %2").arg(viewer.tiles().cacheBytes()).arg(limit)));
    }
    // The first page has left the cache and comes back as it was.
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(rendered(viewer), first);
}

void TestPdfControl::closeWhileRendering()
{
    // The rendering thread never reads a document that has gone (the sanitizer build sees it).
    const QByteArray bytes = makeNumberedPdf(6);
    auto viewer = std::make_unique<TPdfControl>();
    show(*viewer, QSize(500, 300));
    for (int i = 0; i < 4; ++i) {
        open(*viewer, bytes);
        shown(*viewer);
        QTest::keyClick(viewer.get(), Qt::Key_End, Qt::ControlModifier);
        shown(*viewer);
        viewer->Close();
        QVERIFY(!viewer->isOpen());
    }
    open(*viewer, bytes);
    QVERIFY(!rendered(*viewer).isNull());
    // Replaced again and again before anything is drawn: each document replaced is closed, by
    // the thread after its next band or at once, and the last one shows.
    for (int pages = 2; pages <= 4; ++pages)
        open(*viewer, makeNumberedPdf(pages));
    QCOMPARE(viewer->pageCount(), 4);
    QVERIFY(!rendered(*viewer).isNull());
    open(*viewer, makeNumberedPdf(2));
    shown(*viewer);
    // Gone with one replaced document still to close.
    viewer.reset();
}

void TestPdfControl::keys_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("startPage");
    QTest::addColumn<bool>("startAtBottom");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("page");
    // Scroll position afterwards: a number, "max" or "max-N".
    QTest::addColumn<QString>("scroll");

    const QSize tall(700, 250); // page more than two screens taller than the viewer
    const QSize shortPage(300, 600); // page fits: no scroll bar
    const Qt::KeyboardModifiers none;
    QTest::newRow("down") << tall << 0 << false << int(Qt::Key_Down) << none << 0 << "25";
    QTest::newRow("shift down") << tall << 0 << false << int(Qt::Key_Down)
                                << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << "50";
    QTest::newRow("up at top") << tall << 1 << false << int(Qt::Key_Up) << none << 1 << "0";
    QTest::newRow("up") << tall << 1 << true << int(Qt::Key_Up) << none << 1 << "max-25";
    QTest::newRow("shift up") << tall << 1 << true << int(Qt::Key_Up)
                              << Qt::KeyboardModifiers(Qt::ShiftModifier) << 1 << "max-50";
    QTest::newRow("page down") << tall << 0 << false << int(Qt::Key_PageDown) << none << 0 << "250";
    QTest::newRow("page down at bottom") << tall << 0 << true << int(Qt::Key_PageDown) << none << 1 << "0";
    QTest::newRow("page down at end") << tall << 2 << true << int(Qt::Key_PageDown) << none << 2 << "max";
    QTest::newRow("page up") << tall << 1 << true << int(Qt::Key_PageUp) << none << 1 << "max-250";
    QTest::newRow("page up at top") << tall << 1 << false << int(Qt::Key_PageUp) << none << 0 << "max";
    QTest::newRow("page up at start") << tall << 0 << false << int(Qt::Key_PageUp) << none << 0 << "0";
    QTest::newRow("home") << tall << 1 << true << int(Qt::Key_Home) << none << 1 << "0";
    QTest::newRow("end") << tall << 1 << false << int(Qt::Key_End) << none << 1 << "max";
    QTest::newRow("ctrl end") << tall << 0 << false << int(Qt::Key_End)
                              << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << "0";
    QTest::newRow("ctrl home") << tall << 2 << true << int(Qt::Key_Home)
                               << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << "0";
    QTest::newRow("page down, no bar")
        << shortPage << 0 << false << int(Qt::Key_PageDown) << none << 1 << "0";
    QTest::newRow("page up, no bar") << shortPage << 2 << false << int(Qt::Key_PageUp) << none << 1 << "0";
    QTest::newRow("down, no bar") << shortPage << 0 << false << int(Qt::Key_Down) << none << 0 << "0";
}

void TestPdfControl::keys()
{
    QFETCH(QSize, size);
    QFETCH(int, startPage);
    QFETCH(bool, startAtBottom);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, page);
    QFETCH(QString, scroll);

    TPdfControl viewer;
    show(viewer, size);
    open(viewer, makeNumberedPdf(3));
    viewer.setCurrentPage(startPage);
    QScrollBar* bar = viewer.verticalScrollBar();
    if (startAtBottom)
        bar->setValue(bar->maximum());
    QSignalSpy pageChanges(&viewer, &TPdfControl::currentPageChanged);

    QTest::keyClick(&viewer, Qt::Key(key), modifiers);

    QCOMPARE(viewer.currentPage(), page);
    QCOMPARE(pageChanges.size(), page == startPage ? 0 : 1);
    int expected = 0;
    if (scroll.startsWith(QStringLiteral("max")))
        expected = bar->maximum() - scroll.mid(4).toInt();
    else
        expected = scroll.toInt();
    QCOMPARE(bar->value(), expected);
    if (size == QSize(700, 250))
        QVERIFY(bar->maximum() > 500);
    else
        QVERIFY(!bar->isVisible());
}

void TestPdfControl::wheelScrolls()
{
    TPdfControl viewer;
    show(viewer, QSize(400, 300));
    open(viewer, makeNumberedPdf(2));
    const QPointF at(100, 100);
    QWheelEvent wheel(at, viewer.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.viewport(), &wheel);
    QVERIFY(viewer.verticalScrollBar()->value() > 0);
    QCOMPARE(viewer.currentPage(), 0);
}

void TestPdfControl::selectAndCopy()
{
    TPdfControl viewer;
    show(viewer, QSize(600, 400));
    open(viewer,
        makePdf({ { QPageSize(QPageSize::A4), QPageLayout::Portrait,
            { { QPointF(72, 100), QStringLiteral("Hello selection world") },
                { QPointF(72, 160), QStringLiteral("Another line") } } } }));

    // Drag across the first line, from its first letter to its last.
    const TPdfText line = viewer.document()->textRange(0, 0, 21);
    QCOMPARE(line.text, QStringLiteral("Hello selection world"));
    QRectF box;
    for (const QRectF& r : line.rects)
        box = box.united(r);
    const double scale = viewer.pagePixelSize().width() / viewer.document()->pageSize(0).width();
    const QPoint from((box.left() + 2) * scale, box.center().y() * scale);
    const QPoint to((box.right() - 2) * scale, box.center().y() * scale);
    QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewer.viewport(), (from + to) / 2);
    QTest::mouseMove(viewer.viewport(), to);
    QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(viewer.selectedText(), QStringLiteral("Hello selection world"));
    // The selection shows as a band over the line: the paper under it takes the highlight
    // colour, the gaps between words included.
    const QImage tinted = rendered(viewer);
    const qreal dpr = tinted.devicePixelRatio();
    const QRect selected
        = QRectF(box.topLeft() * scale * dpr, box.bottomRight() * scale * dpr).toAlignedRect();
    const auto highlighted = [&](const QImage& image) {
        int count = 0;
        for (int y = selected.top(); y <= selected.bottom(); ++y)
            for (int x = selected.left(); x <= selected.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += qAbs(c.red() - 153) <= 2 && qAbs(c.green() - 193) <= 2 && qAbs(c.blue() - 241) <= 2;
            }
        return count;
    };
    QVERIFY(highlighted(tinted) > selected.width() * selected.height() / 4);

    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("Hello selection world"));
    clipboard->clear();
    QTest::keyClick(&viewer, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("Hello selection world"));

    // Ctrl+A takes the whole page.
    QTest::keyClick(&viewer, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(
        clipboard->text().contains(QStringLiteral("Hello selection world")), qPrintable(clipboard->text()));
    QVERIFY(clipboard->text().contains(QStringLiteral("Another line")));
    QCOMPARE(viewer.selectedText(), viewer.document()->pageText(0).text);

    // A drag may start and end in the margins beside the lines.
    const auto drag = [&](QPointF fromPoints, QPointF toPoints) {
        const QPoint a = (fromPoints * scale).toPoint();
        const QPoint b = (toPoints * scale).toPoint();
        QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, a);
        QTest::mouseMove(viewer.viewport(), b);
        QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, b);
        return viewer.selectedText();
    };
    QCOMPARE(drag(QPointF(10, box.center().y()), QPointF(500, box.center().y())),
        QStringLiteral("Hello selection world"));
    const QString both = drag(QPointF(10, box.top() - 20), QPointF(500, 200));
    QVERIFY2(both.startsWith(QStringLiteral("Hello")) && both.endsWith(QStringLiteral("Another line")),
        qPrintable(both));

    // A click without a drag clears it.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(viewer.selectedText().isEmpty());
    QCOMPARE(highlighted(shown(viewer)), 0);
}

QTEST_MAIN(TestPdfControl)
#include "tst_pdfcontrol.moc"
