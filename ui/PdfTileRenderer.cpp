#include "PdfTileRenderer.h"

#include "PdfDocument.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

size_t qHash(const TPdfTileKey& key, size_t seed)
{
    return qHashMulti(
        seed, key.page, key.pageSize.width(), key.pageSize.height(), key.dprMilli, key.top, key.height);
}

namespace {

// The engine draws a band through a path that ignores the page's own rotation. Told apart by a
// small picture of the whole page: the band, shrunk to its scale, must look like its part of it.
// One small render, rather than two, as the band is there already.
bool bandMatchesPage(const TPdfDocument& document, const TPdfTileKey& key, const QImage& band)
{
    constexpr int ProbeWidth = 64;
    const double scale = double(ProbeWidth) / key.pageSize.width();
    const QSize probeSize(ProbeWidth, std::max(1, int(std::lround(key.pageSize.height() * scale))));
    const QImage probe = document.render(key.page, probeSize, TPdfDocument::RenderMode::Screen);
    const QRect area = QRect(0, int(key.top * scale), ProbeWidth, std::max(1, int(key.height * scale)))
                           .intersected(probe.rect());
    if (area.isEmpty())
        return true;
    const QImage shrunk = band.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Shrunk and small pictures differ a little everywhere; a band of a turned page differs
    // much, where its shapes and lines fall elsewhere.
    qint64 difference = 0;
    qint64 far = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const int d = std::abs(qGray(probe.pixel(x, area.top() + y)) - qGray(shrunk.pixel(x, y)));
            difference += d;
            far += d > 64;
        }
    const qint64 pixels = qint64(area.width()) * area.height();
    return difference <= 16 * pixels && far * 100 <= pixels;
}

}

TPdfTileRenderer::TPdfTileRenderer(QObject* parent)
    : QObject(parent)
{
}

TPdfTileRenderer::~TPdfTileRenderer()
{
    stopWorker();
}

void TPdfTileRenderer::stopWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TPdfTileRenderer::setDocument(const TPdfDocument* document)
{
    {
        std::unique_lock lock(m_mutex);
        m_queue.clear();
        ++m_generation;
        // The tile under way reads the old document: let it finish before that goes.
        m_wake.wait(lock, [this] { return !m_busy; });
        m_document = document;
        m_whole.clear();
    }
    m_cache.clear();
    m_order.clear();
    m_errors.clear();
    m_cacheBytes = 0;
}

bool TPdfTileRenderer::drawnWhole(int page) const
{
    std::lock_guard lock(const_cast<std::mutex&>(m_mutex));
    return m_whole.value(page, false);
}

int TPdfTileRenderer::request(const QList<TPdfTileKey>& tiles)
{
    int queued = 0;
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        if (!m_document)
            return 0;
        for (const TPdfTileKey& key : tiles) {
            if (m_cache.contains(key) || m_errors.contains(key.page) || (m_busy && m_underWay == key))
                continue;
            m_queue.push_back({ key, m_generation });
            ++queued;
        }
        if (queued > 0 && !m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    if (queued > 0)
        m_wake.notify_all();
    return queued;
}

QImage TPdfTileRenderer::tile(const TPdfTileKey& key)
{
    const auto found = m_cache.find(key);
    if (found == m_cache.end())
        return QImage();
    m_order.splice(m_order.begin(), m_order, found->order);
    return found->image;
}

void TPdfTileRenderer::setCacheLimit(qint64 bytes)
{
    m_cacheLimit = bytes;
    trimCache();
}

void TPdfTileRenderer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        const Job job = m_queue.front();
        m_queue.pop_front();
        const TPdfDocument* document = m_document;
        const auto known = m_whole.constFind(job.key.page);
        if (known != m_whole.constEnd() && *known && job.key.top > 0)
            continue; // the page's first band brings the whole page
        m_busy = true;
        m_underWay = job.key;
        lock.unlock();

        QImage image;
        QString error;
        bool whole = false;
        TPdfTileKey key = job.key;
        try {
            whole = known != m_whole.constEnd() && *known;
            if (!whole) {
                image = document->renderPart(key.page, key.pageSize,
                    QRect(0, key.top, key.pageSize.width(), key.height), TPdfDocument::RenderMode::Screen);
                // A page turned by its own rotation cannot be drawn in parts: it comes whole.
                whole = known == m_whole.constEnd() && !bandMatchesPage(*document, key, image);
            }
            if (whole) {
                key.top = 0;
                key.height = key.pageSize.height();
                image = document->render(key.page, TPdfDocument::boundedRenderSize(key.pageSize));
            }
        } catch (const std::exception& failure) {
            image = QImage();
            error = QString::fromUtf8(failure.what());
        }
        // The next page's size too, so that paging on finds it without waiting for the engine;
        // a page that fails says so when it is shown.
        try {
            if (key.page + 1 < document->pageCount())
                document->pageSize(key.page + 1);
        } catch (const std::exception&) {
        }

        lock.lock();
        m_busy = false;
        m_wake.notify_all();
        if (job.generation != m_generation)
            continue;
        if (error.isEmpty())
            m_whole.insert(key.page, whole);
        QMetaObject::invokeMethod(
            this,
            [this, key, image = std::move(image), error, generation = job.generation]() mutable {
                if (generation == m_generation)
                    delivered(key, std::move(image), error);
            },
            Qt::QueuedConnection);
    }
}

void TPdfTileRenderer::delivered(const TPdfTileKey& key, QImage image, const QString& error)
{
    if (!error.isEmpty()) {
        m_errors.insert(key.page, error);
    } else if (!m_cache.contains(key)) {
        // Set while the image is not shared: later it would be copied.
        image.setDevicePixelRatio(key.dprMilli / 1000.0);
        m_order.push_front(key);
        m_cacheBytes += image.sizeInBytes();
        m_cache.insert(key, Entry { std::move(image), m_order.begin() });
        trimCache();
    }
    emit tileReady(key.page);
}

void TPdfTileRenderer::trimCache()
{
    // The tile just drawn or delivered stays, even alone above the limit.
    while (m_cacheBytes > m_cacheLimit && m_order.size() > 1) {
        const TPdfTileKey oldest = m_order.back();
        m_order.pop_back();
        m_cacheBytes -= m_cache.value(oldest).image.sizeInBytes();
        m_cache.remove(oldest);
    }
}
