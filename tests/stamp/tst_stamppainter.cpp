// The stamp drawn over a page on a painter: along the bottom edge of the page's rectangle,
// centred, and the watermark light over the page.
#include "StampPainter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

class TestStampPainter : public QObject {
    Q_OBJECT
private slots:
    void drawn_data();
    void drawn();
    void nothingToDraw();
};

namespace {

// The box of the pixels darker than the threshold in rect.
QRect inkIn(const QImage& image, const QRect& rect, int threshold)
{
    QRect ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < threshold)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

}

void TestStampPainter::drawn_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<QSizeF>("page");

    QTest::newRow("A4 at a pixel a point") << QSize(595, 842) << QRectF(0, 0, 595, 842) << QSizeF(595, 842);
    QTest::newRow("A4 twice the size, off the corner")
        << QSize(1400, 1800) << QRectF(100, 50, 1190, 1684) << QSizeF(595, 842);
    QTest::newRow("landscape") << QSize(842, 595) << QRectF(0, 0, 842, 595) << QSizeF(842, 595);
}

void TestStampPainter::drawn()
{
    QFETCH(QSize, canvas);
    QFETCH(QRectF, target);
    QFETCH(QSizeF, page);

    QImage image(canvas, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        DrawPrintStamp(painter, target, page,
            { QStringLiteral("Cópia controlada nº 1 de 2 - impressa por Ana em 01/03/2026 10:05 - "
                             "0b7e4c1a-58f2-4d0e-9c61-3a2f8e9d7b40"),
                QStringLiteral("CÓPIA CONTROLADA") });
    }
    const QRect box = target.toRect();
    const double k = target.width() / page.width();
    // The line: dark, within the lowest 20 points of the page, centred on it.
    const QRect band(box.left(), box.bottom() - int(24 * k), box.width(), int(24 * k));
    const QRect line = inkIn(image, band, 128);
    QVERIFY(line.width() > box.width() / 3);
    QVERIFY2(line.top() > box.bottom() - 20 * k && line.bottom() < box.bottom() - 6 * k,
        qPrintable(QStringLiteral("%1..%2").arg(line.top()).arg(line.bottom())));
    QVERIFY(std::abs(line.center().x() - box.center().x()) <= 2 * k);
    // Nothing dark elsewhere; the watermark is light and crosses the page's centre.
    QVERIFY(inkIn(image, QRect(0, 0, canvas.width(), band.top()), 128).isEmpty());
    const QRect watermark = inkIn(image, QRect(0, 0, canvas.width(), band.top()), 250);
    QVERIFY(watermark.contains(box.center()));
    QVERIFY(box.contains(watermark));
    QVERIFY(watermark.width() > box.width() / 2);
}

void TestStampPainter::nothingToDraw()
{
    QImage image(QSize(100, 100), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QImage before = image;
    {
        QPainter painter(&image);
        DrawPrintStamp(painter, QRectF(0, 0, 100, 100), QSizeF(100, 100), {});
        DrawPrintStamp(painter, QRectF(), QSizeF(100, 100), { QStringLiteral("x"), QStringLiteral("y") });
    }
    QCOMPARE(image, before);
}

QTEST_MAIN(TestStampPainter)
#include "tst_stamppainter.moc"
