#include "PdfTileRenderer.h"

#include "PdfDocument.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sys/mman.h>
#include <utility>

namespace {

// Every band is drawn into a fresh image of its size. Memory that large is normally mapped anew
// for each allocation, and on a virtual machine memory touched for the first time costs about as
// much as drawing the band: a fault per page, then a page-table walk per page. Freeing one
// mapped block raises the allocator's threshold for mapping to its size (glibc adapts it so
// after the first such free anyway), so images of the band's size come from this thread's heap
// instead. Room there for two of them (the band in view and the next) is made present in one
// go, on large pages where the system allows them; the heap keeps it for the bands after.
// Returns whether it did.
bool prepareHeap(qint64 imageBytes)
{
    constexpr qint64 Largest = 32 * 1024 * 1024; // the threshold goes no higher
    constexpr uintptr_t Page = 4096;
    constexpr uintptr_t LargePage = 2 * 1024 * 1024;
    // Two images, each with its header and some slack. The threshold goes a little above the
    // room, so that the room comes from the heap; the heap gives memory back only beyond twice
    // the threshold, so it keeps the room once freed.
    const qint64 room = 2 * (imageBytes + 16 * qint64(Page));
    if (imageBytes <= 0 || room + 2 * qint64(Page) > Largest)
        return false;
    void* volatile raise = std::malloc(size_t(room) + 2 * Page);
    std::free(raise);
    void* const block = std::malloc(size_t(room));
    if (!block)
        return false;
    const auto from = reinterpret_cast<uintptr_t>(block);
    const uintptr_t largeStart = (from + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t largeEnd = (from + uintptr_t(room)) & ~(LargePage - 1);
    if (largeEnd > largeStart)
        ::madvise(reinterpret_cast<void*>(largeStart), largeEnd - largeStart, MADV_HUGEPAGE);
    // In steps, as each call holds the process's memory map, which the window's thread may be
    // waiting for. Without MADV_POPULATE_WRITE (before Linux 5.14) pages come as they are touched.
    const uintptr_t start = (from + Page - 1) & ~(Page - 1);
    const uintptr_t end = (from + uintptr_t(room)) & ~(Page - 1);
    for (uintptr_t step = start; step < end; step += LargePage)
        if (::madvise(reinterpret_cast<void*>(step), std::min(LargePage, end - step), MADV_POPULATE_WRITE)
            != 0)
            break;
    std::free(block);
    return true;
}

}

size_t qHash(const TPdfTileKey& key, size_t seed)
{
    return qHashMulti(
        seed, key.page, key.pageSize.width(), key.pageSize.height(), key.dprMilli, key.top, key.height);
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

void TPdfTileRenderer::retire(std::unique_ptr<const TPdfDocument> document)
{
    std::unique_ptr<const TPdfDocument> closeNow;
    {
        std::lock_guard lock(m_mutex);
        // Only while a tile is coming, after which the thread closes it.
        if (m_thread.joinable() && !m_stopping && (m_busy || !m_queue.empty()))
            closeNow = std::exchange(m_retired, std::move(document));
        else
            closeNow = std::move(document);
    }
}

QList<QImage> TPdfTileRenderer::takeTiles()
{
    QList<QImage> images;
    images.reserve(m_cache.size());
    for (Entry& entry : m_cache)
        images.append(std::move(entry.image));
    m_cache.clear();
    m_order.clear();
    m_cacheBytes = 0;
    return images;
}

bool TPdfTileRenderer::drawnWhole(int page) const
{
    std::lock_guard lock(m_mutex);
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
    // At the window's own priority: the band in view is what the user waits for, and a thread
    // set below it could never come back up for it (only a privileged one may raise its
    // priority). On a busy machine a lowered thread took twice as long over the first screen.
    std::unique_lock lock(m_mutex);
    qint64 prepared = 0; // bytes of the largest tile the heap was made ready for
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        const Job job = m_queue.front();
        m_queue.pop_front();
        const TPdfDocument* document = m_document;
        m_busy = true;
        m_underWay = job.key;
        // Whether the page is drawn whole, decided from its size before its first band, so that
        // a page is drawn once: in bands, or whole.
        bool drawnWhole = m_whole.value(job.key.page, false);
        if (!m_whole.contains(job.key.page)) {
            lock.unlock();
            try {
                drawnWhole = !document->drawsInBands(job.key.page);
            } catch (const std::exception&) {
                drawnWhole = false; // the band itself then tells what fails
            }
            lock.lock();
            if (job.generation != m_generation) {
                m_busy = false;
                m_wake.notify_all();
                continue;
            }
            m_whole.insert(job.key.page, drawnWhole);
        }
        if (drawnWhole && job.key.top > 0) {
            // The page's first band brings the whole page.
            m_busy = false;
            m_wake.notify_all();
            continue;
        }
        lock.unlock();

        if (const qint64 bytes = qint64(job.key.pageSize.width()) * job.key.height * 4;
            bytes > prepared && prepareHeap(bytes))
            prepared = bytes;
        QImage image;
        QString error;
        TPdfTileKey key = job.key;
        try {
            if (drawnWhole) {
                key.top = 0;
                key.height = key.pageSize.height();
                image = document->render(key.page, TPdfDocument::boundedRenderSize(key.pageSize));
            } else {
                image = document->renderPart(key.page, key.pageSize,
                    QRect(0, key.top, key.pageSize.width(), key.height), TPdfDocument::RenderMode::Screen);
            }
        } catch (const std::exception& failure) {
            image = QImage();
            error = QString::fromUtf8(failure.what());
        }
        QMetaObject::invokeMethod(
            this,
            [this, key, image = std::move(image), error, generation = job.generation]() mutable {
                if (generation == m_generation)
                    delivered(key, std::move(image), error);
            },
            Qt::QueuedConnection);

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
        if (m_retired) {
            std::unique_ptr<const TPdfDocument> closing = std::move(m_retired);
            lock.unlock();
            closing.reset();
            lock.lock();
        }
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
        if (key.height == key.pageSize.height() && drawnWhole(key.page))
            forgetBands(key.page);
        trimCache();
    }
    emit tileReady(key.page);
}

void TPdfTileRenderer::forgetBands(int page)
{
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (it->page == page && it->height != it->pageSize.height()) {
            m_cacheBytes -= m_cache.value(*it).image.sizeInBytes();
            m_cache.remove(*it);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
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
