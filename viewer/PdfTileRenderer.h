#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TPdfDocument;

// One rendered piece of a page: a band of rows of the page scaled to pageSize device pixels
// (zoom and pixel ratio together), or the whole page when the page cannot be drawn in parts.
struct TPdfTileKey {
    int page = -1;
    QSize pageSize; // device pixels
    int dprMilli = 1000;
    int top = 0; // first row of the band, device pixels
    int height = 0;

    friend bool operator==(const TPdfTileKey&, const TPdfTileKey&) = default;
};
size_t qHash(const TPdfTileKey& key, size_t seed = 0);

// Renders tiles of one document on a thread of its own, in the order of the last request, and
// keeps the rendered ones in a cache bounded in bytes (the least recently drawn go first). The
// thread never outlives the document: setDocument and the destructor wait for the tile under
// way and drop the rest.
class TPdfTileRenderer : public QObject {
    Q_OBJECT

public:
    explicit TPdfTileRenderer(QObject* parent = nullptr);
    ~TPdfTileRenderer() override;

    // The document to render from, or null; empties the cache and the queue.
    void setDocument(const TPdfDocument* document);
    // A document no longer rendered from, to be closed by the thread once it has drawn the tile
    // it is on or the next: closing takes the engine for a while, which the next document's
    // first screen should not wait for. Given while no tile is coming, it is closed at once, as
    // is one given before that is still open; one left at the end goes with the renderer.
    void retire(std::unique_ptr<const TPdfDocument> document);

    // Empties the cache, handing its images over to be dropped when it suits the caller.
    QList<QImage> takeTiles();

    // The tiles wanted now, most urgent first; replaces what was still waiting. Tiles already
    // cached or under way are not rendered again. Returns how many went to the queue.
    int request(const QList<TPdfTileKey>& tiles);
    // A cached tile (marked as just used), or a null image.
    QImage tile(const TPdfTileKey& key);
    bool contains(const TPdfTileKey& key) const { return m_cache.contains(key); }
    int cachedTiles() const { return int(m_cache.size()); }
    // The error met rendering the page, or empty.
    QString pageError(int page) const { return m_errors.value(page); }
    // Whether the page is drawn whole rather than in bands; unknown pages count as bands.
    bool drawnWhole(int page) const;

    qint64 cacheBytes() const { return m_cacheBytes; }
    qint64 cacheLimit() const { return m_cacheLimit; }
    void setCacheLimit(qint64 bytes);
    static constexpr qint64 DefaultCacheLimit = 96 * 1024 * 1024;

signals:
    // A tile (or a page's error) has arrived from the thread.
    void tileReady(int page);

private:
    struct Job {
        TPdfTileKey key;
        quint64 generation = 0;
    };
    void run();
    void stopWorker();
    void delivered(const TPdfTileKey& key, QImage image, const QString& error);
    void trimCache();
    // A page found to be drawn whole has arrived so: its bands, which stood in until then, go.
    void forgetBands(int page);

    // Shared with the thread, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    const TPdfDocument* m_document = nullptr;
    quint64 m_generation = 0;
    bool m_stopping = false;
    bool m_busy = false;
    TPdfTileKey m_underWay;
    QHash<int, bool> m_whole; // page -> drawn whole
    std::unique_ptr<const TPdfDocument> m_retired;
    std::thread m_thread;

    // GUI thread only.
    std::list<TPdfTileKey> m_order; // most recently used first
    struct Entry {
        QImage image;
        std::list<TPdfTileKey>::iterator order;
    };
    QHash<TPdfTileKey, Entry> m_cache;
    QHash<int, QString> m_errors;
    qint64 m_cacheBytes = 0;
    qint64 m_cacheLimit = DefaultCacheLimit;
};
