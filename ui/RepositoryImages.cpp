#include "RepositoryImages.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <functional>
#include <utility>

TdmRepository* dmRepository = nullptr;

namespace {

// Draws on a 16 x 16 grid of units, whatever the pixel size.
using Drawing = std::function<void(QPainter&)>;

QPixmap picture(int pixels, const Drawing& draw)
{
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels / 16.0, pixels / 16.0);
    draw(painter);
    return pixmap;
}

// Draws its pictures when they are first asked for, which is when a button first paints: the
// main window shows without waiting for them. Each is drawn at the pixel size and density it is
// shown at, so that on a dense screen it is as sharp as the text beside it.
class DrawnOnUseIconEngine : public QIconEngine {
public:
    explicit DrawnOnUseIconEngine(Drawing draw)
        : m_draw(std::move(draw))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        drawn(rect.size(), scale).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn(size, 1.0).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return drawn(size, scale).pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return { QSize(16, 16), QSize(32, 32) };
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnOnUseIconEngine(*this); }

private:
    // The pictures drawn so far, with one of that logical size at that density among them.
    const QIcon& drawn(const QSize& size, qreal scale)
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        const int pixels = qMax(1, qCeil(side * scale));
        if (!m_drawnSizes.contains(pixels)) {
            // A button shows a few sizes; a long list means sizes asked once and not again.
            if (m_drawnSizes.size() > 16) {
                m_icon = QIcon();
                m_drawnSizes.clear();
            }
            QPixmap dense = picture(pixels, m_draw);
            dense.setDevicePixelRatio(scale);
            m_icon.addPixmap(dense);
            m_drawnSizes.append(pixels);
        }
        return m_icon;
    }

    Drawing m_draw;
    QIcon m_icon;
    QList<int> m_drawnSizes;
};

QIcon icon(Drawing draw)
{
    return QIcon(new DrawnOnUseIconEngine(std::move(draw)));
}

QPen pen(const QColor& color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A red disc with a white cross.
void drawCancela(QPainter& p)
{
    p.setPen(pen(QColor(150, 20, 20), 1));
    p.setBrush(QColor(215, 40, 40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(pen(Qt::white, 2));
    p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

// An open door with an arrow going out of it: leave the program.
void drawFechar(QPainter& p)
{
    p.setPen(pen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(200, 160, 110));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(QColor(150, 100, 50));
    QPolygonF leaf { QPointF(2.5, 1.5), QPointF(6.5, 3), QPointF(6.5, 15), QPointF(2.5, 14.5) };
    p.drawPolygon(leaf);
    p.setPen(pen(QColor(200, 30, 30), 2));
    p.drawLine(QPointF(8, 8), QPointF(14, 8));
    p.drawLine(QPointF(11.5, 5.5), QPointF(14, 8));
    p.drawLine(QPointF(11.5, 10.5), QPointF(14, 8));
}

// A printer: paper going in at the top, the body, a printed sheet coming out.
void drawImprimir(QPainter& p)
{
    p.setPen(pen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(120, 130, 145));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4.5));
    p.setPen(pen(QColor(60, 60, 60), 0.8));
    p.drawLine(QPointF(6, 12.5), QPointF(10, 12.5));
    p.drawLine(QPointF(6, 14), QPointF(9, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 60));
    p.drawEllipse(QRectF(11.5, 8, 1.6, 1.6));
}

// A green check mark.
void drawOK(QPainter& p)
{
    p.setPen(pen(QColor(20, 120, 30), 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.drawPath(tick);
}

// A door frame with an arrow going into it (in), or out of it (out).
void drawDoorArrow(QPainter& p, bool in)
{
    p.setPen(pen(QColor(70, 70, 90), 1.5));
    p.setBrush(Qt::NoBrush);
    QPainterPath frame;
    frame.moveTo(9, 2);
    frame.lineTo(14, 2);
    frame.lineTo(14, 14);
    frame.lineTo(9, 14);
    p.drawPath(frame);
    const QColor color = in ? QColor(30, 140, 40) : QColor(210, 90, 20);
    p.setPen(pen(color, 2.2));
    if (in) {
        p.drawLine(QPointF(1.5, 8), QPointF(10.5, 8));
        p.drawLine(QPointF(7.5, 5), QPointF(10.5, 8));
        p.drawLine(QPointF(7.5, 11), QPointF(10.5, 8));
    } else {
        p.drawLine(QPointF(11, 8), QPointF(2, 8));
        p.drawLine(QPointF(5, 5), QPointF(2, 8));
        p.drawLine(QPointF(5, 11), QPointF(2, 8));
    }
}

} // namespace

TdmRepository::TdmRepository()
{
    FImgAtivas.insert(kImgCancela, icon(drawCancela));
    FImgAtivas.insert(kImgFechar, icon(drawFechar));
    FImgAtivas.insert(kImgImprimir, icon(drawImprimir));
    FImgAtivas.insert(kImgOK, icon(drawOK));
    FImgAtivas.insert(kImgLogin, icon([](QPainter& p) { drawDoorArrow(p, true); }));
    FImgAtivas.insert(kImgLogOff, icon([](QPainter& p) { drawDoorArrow(p, false); }));
    dmRepository = this;
}

TdmRepository::~TdmRepository()
{
    if (dmRepository == this)
        dmRepository = nullptr;
}

QIcon ImagemAtiva(int index)
{
    return dmRepository ? dmRepository->imgAtivas(index) : QIcon();
}

const TGridStyles& EstilosGrid()
{
    static const TGridStyles designed;
    return dmRepository ? dmRepository->EstilosGrid() : designed;
}
