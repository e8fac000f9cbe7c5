#include "RepositoryImages.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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

QIcon drawnIcon(const Drawing& draw)
{
    QIcon result;
    result.addPixmap(picture(16, draw));
    QPixmap dense = picture(32, draw);
    dense.setDevicePixelRatio(2.0);
    result.addPixmap(dense);
    return result;
}

// Draws its pictures when they are first asked for, which is when a button first paints: the
// main window shows without waiting for them.
class DrawnOnUseIconEngine : public QIconEngine {
public:
    explicit DrawnOnUseIconEngine(Drawing draw)
        : m_draw(std::move(draw))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return drawn().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine* clone() const override { return new DrawnOnUseIconEngine(*this); }

private:
    const QIcon& drawn()
    {
        if (m_icon.isNull())
            m_icon = drawnIcon(m_draw);
        return m_icon;
    }

    Drawing m_draw;
    QIcon m_icon;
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
