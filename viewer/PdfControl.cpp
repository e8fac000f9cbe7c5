#include "PdfControl.h"

#include "PdfEngineModule.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr int ArrowStep = 25;
constexpr int ShiftArrowStep = 50;

// The engine gives a box per character or run; joined into one band per line they cover the
// gaps between words too.
QList<QRectF> lineBands(QList<QRectF> boxes)
{
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) { return a.top() < b.top(); });
    QList<QRectF> lines;
    for (const QRectF& box : std::as_const(boxes)) {
        if (!lines.isEmpty()) {
            QRectF& line = lines.last();
            const double overlap = std::min(line.bottom(), box.bottom()) - std::max(line.top(), box.top());
            if (overlap > 0.5 * std::min(line.height(), box.height())) {
                line = line.united(box);
                continue;
            }
        }
        lines.append(box);
    }
    return lines;
}

QWidget* loadEngineFirst(QWidget* parent)
{
    InitPDFium();
    return parent;
}

}

TPdfControl::TPdfControl(QWidget* parent)
    : QAbstractScrollArea(loadEngineFirst(parent))
    , m_tiles(std::make_unique<TPdfTileRenderer>())
{
    connect(m_tiles.get(), &TPdfTileRenderer::tileReady, this, [this](int page) {
        if (page == m_page)
            viewport()->update();
    });
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(ArrowStep);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
}

TPdfControl::~TPdfControl()
{
    m_tiles->setDocument(nullptr);
}

void TPdfControl::OpenPdfFromStream(QIODevice& stream)
{
    openDocument([&stream] {
        return stream.size() >= 1 ? TPdfDocument::fromStream(stream) : std::unique_ptr<TPdfDocument>();
    });
}

void TPdfControl::OpenPdfFromFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    openDocument([&fileName] { return TPdfDocument::fromFile(fileName); });
}

void TPdfControl::openDocument(const std::function<std::unique_ptr<TPdfDocument>()>& open)
{
    // No new bands of the shown document while the next one opens: the engine draws one thing
    // at a time.
    m_tiles->request({});
    std::unique_ptr<TPdfDocument> opened;
    try {
        opened = open();
    } catch (...) {
        Close();
        throw;
    }
    // What the last document leaves (its bands, the document itself) goes once the new one's
    // first band is under way: the bands here, the document on the rendering thread after that
    // band, or at once when none comes.
    const QList<QImage> leftOver = m_tiles->takeTiles();
    std::unique_ptr<TPdfDocument> replaced = std::exchange(m_document, std::move(opened));
    m_tiles->setDocument(m_document.get());
    m_page = 0;
    goToPage(0, false);
    renderAhead();
    m_tiles->retire(std::move(replaced));
}

void TPdfControl::renderAhead()
{
    // The first screen renders while the window comes up, or, in a window already shown, before
    // the first paint gets its turn; a viewer hidden inside its window (behind a cover) shows
    // nothing, and renders nothing.
    if (!(isHidden() && !isWindow()) && m_tiles->pageError(m_page).isEmpty())
        askForBands(bands());
}

void TPdfControl::Close()
{
    m_tiles->setDocument(nullptr);
    m_document.reset();
    m_page = 0;
    m_pagePoints = QSizeF();
    m_selecting = false;
    m_selection = TPdfText();
    invalidateCache();
    updateLayout();
    viewport()->update();
}

int TPdfControl::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void TPdfControl::setCurrentPage(int page)
{
    goToPage(page, false);
}

void TPdfControl::setPageColor(const QColor& color)
{
    m_pageColor = color;
    viewport()->update();
}

void TPdfControl::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    viewport()->update();
}

void TPdfControl::selectAll()
{
    if (!m_document || pageCount() < 1)
        return;
    setSelection(m_document->pageText(m_page));
}

void TPdfControl::setSelection(TPdfText selection)
{
    selection.rects = lineBands(selection.rects);
    // A little taller than the letters, for the parts of them that the boxes leave out.
    for (QRectF& line : selection.rects)
        line.adjust(0, -0.15 * line.height(), 0, 0.15 * line.height());
    m_selection = std::move(selection);
    viewport()->update();
}

void TPdfControl::clearSelection()
{
    m_selection = TPdfText();
    viewport()->update();
}

void TPdfControl::copyToClipboard() const
{
    if (!m_selection.isEmpty())
        QGuiApplication::clipboard()->setText(m_selection.text);
}

QSize TPdfControl::pagePixelSize() const
{
    if (!m_document || m_pagePoints.isEmpty())
        return QSize();
    const int width = viewportSize().width();
    return QSize(width, int(std::lround(m_pagePoints.height() * width / m_pagePoints.width())));
}

void TPdfControl::goToPage(int page, bool atBottom)
{
    const int count = pageCount();
    const int target = count > 0 ? std::clamp(page, 0, count - 1) : 0;
    const bool changed = target != m_page;
    m_page = target;
    m_pagePoints = count > 0 ? m_document->pageSize(m_page) : QSizeF();
    m_selecting = false;
    m_selection = TPdfText();
    invalidateCache();
    updateLayout();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(atBottom ? bar->maximum() : bar->minimum());
    viewport()->update();
    if (changed)
        emit currentPageChanged(m_page);
}

void TPdfControl::updateLayout()
{
    QScrollBar* bar = verticalScrollBar();
    if (!m_document || m_pagePoints.isEmpty()) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        bar->setRange(0, 0);
        return;
    }
    // Decided at the full width, so the bar cannot come and go as the width changes with it.
    QSize full = maximumViewportSize();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        full.rwidth() += bar->sizeHint().width();
    const double ratio = m_pagePoints.height() / m_pagePoints.width();
    setVerticalScrollBarPolicy(
        full.width() * ratio > full.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int width = viewportSize().width();
    const int height = int(std::lround(m_pagePoints.height() * width / m_pagePoints.width()));
    bar->setPageStep(std::max(1, full.height()));
    bar->setRange(0, std::max(0, height - full.height()));
}

QSize TPdfControl::viewportSize() const
{
    // A visible viewer has laid out its viewport; a hidden one lays it out on show, at what is
    // left beside the scroll bar when that is on.
    return isVisible() ? viewport()->size() : maximumViewportSize().expandedTo(QSize(0, 0));
}

int TPdfControl::scrollOffset() const
{
    return verticalScrollBar()->value();
}

QPointF TPdfControl::toPagePoints(QPointF viewportPos) const
{
    const QSize page = pagePixelSize();
    if (page.isEmpty())
        return QPointF();
    const double scale = m_pagePoints.width() / page.width();
    return QPointF(viewportPos.x() * scale, (viewportPos.y() + scrollOffset()) * scale);
}

QRectF TPdfControl::toViewport(const QRectF& points) const
{
    const QSize page = pagePixelSize();
    if (page.isEmpty())
        return QRectF();
    const double scale = page.width() / m_pagePoints.width();
    return QRectF(points.x() * scale, points.y() * scale - scrollOffset(), points.width() * scale,
        points.height() * scale);
}

QPointF TPdfControl::snapToText(QPointF points)
{
    if (m_linesPage != m_page) {
        m_lines = lineBands(m_document->pageText(m_page).rects);
        m_linesPage = m_page;
    }
    const QRectF* nearest = nullptr;
    double nearestDistance = 0;
    for (const QRectF& line : std::as_const(m_lines)) {
        const double distance = std::max({ 0.0, line.top() - points.y(), points.y() - line.bottom() });
        if (!nearest || distance < nearestDistance) {
            nearest = &line;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return points;
    const double inset = std::min(0.5, nearest->width() / 2);
    return QPointF(std::clamp(points.x(), nearest->left() + inset, nearest->right() - inset),
        nearestDistance > 0 ? nearest->center().y() : points.y());
}

void TPdfControl::invalidateCache()
{
    m_lines.clear();
    m_linesPage = -1;
}

TPdfControl::Bands TPdfControl::bands() const
{
    Bands result;
    const QSize page = pagePixelSize();
    if (page.isEmpty())
        return result;
    // Device pixels, so that text stays sharp on dense screens; a band is one screen high, so
    // the first screen of a page is one render.
    const qreal dpr = viewport()->devicePixelRatioF();
    const QSize device(int(std::lround(page.width() * dpr)), int(std::lround(page.height() * dpr)));
    result.base.page = m_page;
    result.base.pageSize = device;
    result.base.dprMilli = int(std::lround(dpr * 1000));
    if (m_tiles->drawnWhole(m_page)) {
        result.base.height = device.height();
        result.visible.append(result.base);
        return result;
    }
    const int shownHeight = viewportSize().height();
    const int band = std::max(64, int(std::lround(shownHeight * dpr)));
    const int shownTop = int(std::floor(scrollOffset() * dpr));
    const int shownBottom = std::min(device.height(), int(std::ceil((scrollOffset() + shownHeight) * dpr)));
    const int first = std::clamp(shownTop / band, 0, (device.height() - 1) / band);
    const int last = std::max(first, (shownBottom - 1) / band);
    for (int top = 0, index = 0; top < device.height(); top += band, ++index) {
        TPdfTileKey key = result.base;
        key.top = top;
        key.height = std::min(band, device.height() - top);
        (index >= first && index <= last ? result.visible : result.rest).append(key);
    }
    // The rest of the page from the shown part outwards: downwards first, the usual way.
    std::stable_partition(
        result.rest.begin(), result.rest.end(), [&](const TPdfTileKey& key) { return key.top > shownTop; });
    return result;
}

bool TPdfControl::visiblePartReady() const
{
    const Bands wanted = bands();
    if (wanted.visible.isEmpty() || !m_tiles->pageError(m_page).isEmpty())
        return true;
    for (const TPdfTileKey& key : wanted.visible)
        if (!m_tiles->contains(key))
            return false;
    return true;
}

void TPdfControl::askForBands(const Bands& wanted)
{
    QList<TPdfTileKey> missing;
    for (const TPdfTileKey& key : wanted.visible)
        if (!m_tiles->contains(key))
            missing.append(key);
    if (m_tiles->request(missing + wanted.rest) > 0 && !(m_counted == wanted.base)) {
        m_counted = wanted.base;
        ++m_renderCount;
    }
}

void TPdfControl::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // The viewport has its size now: the page renders while the window comes up.
    if (m_tiles->pageError(m_page).isEmpty())
        askForBands(bands());
}

void TPdfControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QSize page = pagePixelSize();
    if (page.isEmpty()) {
        painter.fillRect(event->rect(), m_backgroundColor);
        return;
    }

    const QRect pageRect(0, -scrollOffset(), page.width(), page.height());
    const Bands wanted = bands();
    const qreal dpr = wanted.base.dprMilli / 1000.0;
    QList<TPdfTileKey> missing;
    struct Drawn {
        QRectF target;
        QImage band;
        bool scaled;
    };
    QList<Drawn> drawn;
    // Bands are opaque: only what they leave uncovered is filled first, with the page colour
    // where a band is not rendered yet and the background beside and below the page.
    QRegion uncovered(event->rect());
    for (const TPdfTileKey& key : wanted.visible) {
        const QImage band = m_tiles->tile(key);
        if (band.isNull()) {
            missing.append(key);
            continue;
        }
        // Drawn whole, at less than full size for a page beyond the engine's pixel limit, it
        // is scaled to the page.
        const bool scaled = key.height == key.pageSize.height() && band.size() != key.pageSize;
        const QRectF target = scaled
            ? QRectF(pageRect)
            : QRectF(QPointF(0, pageRect.top() + key.top / dpr), QSizeF(band.size()) / dpr);
        drawn.append({ target, band, scaled });
        // The whole pixels inside it only: an edge row it covers in part is filled beneath it.
        uncovered -= QRect(QPoint(int(std::ceil(target.left())), int(std::ceil(target.top()))),
            QPoint(int(std::floor(target.right())) - 1, int(std::floor(target.bottom())) - 1));
    }
    for (const QRect& r : uncovered) {
        painter.fillRect(r.intersected(pageRect), m_pageColor);
        for (const QRect& beside : QRegion(r).subtracted(pageRect))
            painter.fillRect(beside, m_backgroundColor);
    }
    for (const Drawn& d : std::as_const(drawn)) {
        if (d.scaled) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(d.target, d.band);
        } else {
            painter.drawImage(d.target.topLeft(), d.band);
        }
    }
    const QString error = m_tiles->pageError(m_page);
    if (!error.isEmpty())
        // No box from inside a paint: the page shows the reason instead.
        painter.drawText(pageRect, Qt::AlignCenter | Qt::TextWordWrap, error);
    else
        askForBands(wanted);

    if (!m_selection.rects.isEmpty()) {
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        const QColor highlight(153, 193, 241);
        for (const QRectF& r : std::as_const(m_selection.rects))
            painter.fillRect(toViewport(r), highlight);
    }
    if (missing.isEmpty() || !error.isEmpty())
        emit visiblePartPainted();
}

void TPdfControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateLayout();
    viewport()->update();
}

void TPdfControl::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TPdfControl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    QScrollBar* bar = verticalScrollBar();
    const bool scrollable = bar->maximum() > bar->minimum();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int step = (mods & Qt::ShiftModifier) ? ShiftArrowStep : ArrowStep;
        bar->setValue(bar->value() + (event->key() == Qt::Key_Up ? -step : step));
        break;
    }
    case Qt::Key_PageUp:
        if (scrollable && bar->value() > bar->minimum())
            bar->setValue(bar->value() - bar->pageStep());
        else if (m_page > 0)
            goToPage(m_page - 1, true);
        break;
    case Qt::Key_PageDown:
        if (scrollable && bar->value() < bar->maximum())
            bar->setValue(bar->value() + bar->pageStep());
        else if (m_page + 1 < pageCount())
            goToPage(m_page + 1, false);
        break;
    case Qt::Key_Home:
        if (ctrl)
            goToPage(0, false);
        else
            bar->setValue(bar->minimum());
        break;
    case Qt::Key_End:
        if (ctrl)
            goToPage(pageCount() - 1, false);
        else
            bar->setValue(bar->maximum());
        break;
    case Qt::Key_C:
    case Qt::Key_Insert:
        if (!ctrl)
            return QAbstractScrollArea::keyPressEvent(event);
        copyToClipboard();
        break;
    case Qt::Key_A:
        if (!ctrl)
            return QAbstractScrollArea::keyPressEvent(event);
        selectAll();
        break;
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
    event->accept();
}

void TPdfControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_document || pageCount() < 1)
        return QAbstractScrollArea::mousePressEvent(event);
    m_selecting = true;
    m_anchor = snapToText(toPagePoints(event->position()));
    clearSelection();
}

void TPdfControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    setSelection(m_document->textBetween(m_page, m_anchor, snapToText(toPagePoints(event->position()))));
}

void TPdfControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_selecting || event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_selecting = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!m_selection.isEmpty() && clipboard->supportsSelection())
        clipboard->setText(m_selection.text, QClipboard::Selection);
}
