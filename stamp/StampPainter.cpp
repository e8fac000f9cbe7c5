#include "StampPainter.h"

#include "StampLayout.h"
#include "StampText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>

namespace {

// Fonts are measured and drawn at this pixel size and scaled, so any size is exact.
constexpr double FontPixels = 100;

// The dark modules as one path, a rectangle per run along a row: vector squares, no image, and
// no seams between neighbours when the path is filled.
QPainterPath symbolPath(const TQrSymbol& symbol)
{
    QPainterPath path;
    const int n = symbol.width;
    for (int row = 0; row < n; ++row) {
        const char* modules = symbol.modules.constData() + qsizetype(row) * n;
        for (int col = 0; col < n;) {
            if (!modules[col]) {
                ++col;
                continue;
            }
            const int start = col;
            while (col < n && modules[col])
                ++col;
            path.addRect(QRectF(start, row, col - start, 1));
        }
    }
    return path;
}

// The line's glyphs one for one with its characters, side by side: no shaping, so no ligature
// takes two letters into one and the job's text reads back as written. width: its advance.
QGlyphRun lineGlyphs(const QFont& font, const QString& text, double& width)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    width = 0;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) {
        positions.append(QPointF(width, 0));
        width += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}
}

void DrawPrintStamp(QPainter& painter, const QRectF& target, QSizeF pagePoints, const TPrintStamp& stamp)
{
    if (stamp.isEmpty() || target.isEmpty() || pagePoints.isEmpty())
        return;
    const double k = target.width() / pagePoints.width();
    const double width = pagePoints.width();
    const double height = pagePoints.height();
    const QFont font = StampFont(int(FontPixels));
    const QFontMetricsF metrics(font);
    const QString line = StampPrintableText(stamp.line);
    const QString watermark = StampPrintableText(stamp.watermark);
    // From the page's points (origin bottom left, y up) to the painter's coordinates.
    const auto at
        = [&](double x, double y) { return QPointF(target.left() + x * k, target.bottom() - y * k); };

    painter.save();
    painter.setFont(font);
    if (!watermark.isEmpty()) {
        const stamp::WatermarkLayout w
            = stamp::layoutWatermark(width, height, metrics.horizontalAdvance(watermark) / FontPixels);
        QPainterPath outline;
        outline.addText(QPointF(0, 0), font, watermark);
        painter.save();
        painter.translate(target.center());
        painter.rotate(-w.angle * 180 / M_PI);
        painter.translate(w.x * k, -w.y * k);
        painter.scale(w.fontSize * k / FontPixels, w.fontSize * k / FontPixels);
        const double stroke = FontPixels * stamp::WatermarkStroke;
        painter.strokePath(outline, QPen(Qt::white, stroke * stamp::WatermarkHalo));
        painter.strokePath(outline,
            QPen(QColor::fromRgbF(stamp::WatermarkGrey, stamp::WatermarkGrey, stamp::WatermarkGrey), stroke));
        painter.restore();
    }
    const stamp::QrLayout qr = stamp::layoutQr(width, height, stamp.symbol.isNull() ? 0 : stamp.symbol.width);
    double advance = 0;
    const QGlyphRun glyphs = line.isEmpty() ? QGlyphRun() : lineGlyphs(font, line, advance);
    const stamp::LineLayout l = stamp::layoutLine(width, height, advance / FontPixels, qr);
    // The plate: the line's backing and the code's square, each with its margin, in one fill.
    const auto pageRect = [&](double x, double y, double w, double h) {
        const double m = stamp::PlateMargin;
        return QRectF(at(x - m, y + h + m), QSizeF((w + 2 * m) * k, (h + 2 * m) * k));
    };
    QPainterPath plate;
    if (qr.side > 0)
        plate.addRect(pageRect(qr.x, qr.y, qr.side, qr.side));
    if (!line.isEmpty())
        plate.addRect(pageRect(l.boxX, l.boxY, l.boxWidth, l.boxHeight));
    plate.setFillRule(Qt::WindingFill);
    painter.fillPath(plate, Qt::white);
    if (qr.side > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(at(qr.symbolX(), qr.symbolTop()));
        painter.scale(qr.module * k, qr.module * k);
        painter.fillPath(symbolPath(stamp.symbol), Qt::black);
        painter.restore();
    }
    if (!line.isEmpty()) {
        painter.setPen(Qt::black);
        painter.translate(at(l.x, l.baseline));
        painter.scale(l.fontSize * k / FontPixels, l.fontSize * k / FontPixels);
        painter.drawGlyphRun(QPointF(0, 0), glyphs);
    }
    painter.restore();
}
