#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <mutex>

class QFile;
class QIODevice;
class QPainter;
struct vxpdf_bitmap;
struct vxpdf_document;

// Text found on a page, with the rectangles (in points) that cover it.
struct TPdfText {
    QString text;
    QList<QRectF> rects;
    int start = -1;
    int end = -1;
    bool isEmpty() const { return text.isEmpty(); }
};

// One document open in the PDF engine module. The engine reads the bytes in place, so they
// are owned here for as long as the document is open.
// Threads: any, at once (see vxpdf.h); opened and destroyed by its owner's.
class TPdfDocument {
public:
    enum class RenderMode { Screen, Print };

    // Opens a document from memory with no password; throws VexloError with the engine's text.
    explicit TPdfDocument(QByteArray bytes);
    // Opens a file mapped into memory; same errors.
    static std::unique_ptr<TPdfDocument> fromFile(const QString& path);
    // Opens the size() bytes from the stream's position, copying nothing where it can: a file
    // at its start is mapped (and stays mapped after the stream is closed), a buffer at its
    // start shares its bytes; anything else is read. Same errors.
    static std::unique_ptr<TPdfDocument> fromStream(QIODevice& stream);
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    // The document's bytes as opened (in memory or mapped from the file).
    QByteArrayView bytes() const { return QByteArrayView(m_data, m_size); }
    int pageCount() const;
    // Size in points; a page that does not exist throws. Kept once asked for, so that a thread
    // need not wait for the engine while another renders.
    QSizeF pageSize(int page) const;
    // The page scaled to pixelSize, drawn on white with its annotations.
    QImage render(int page, QSize pixelSize, RenderMode mode = RenderMode::Screen) const;
    // The part of the page scaled to pageSize, drawn on white.
    QImage renderPart(int page, QSize pageSize, const QRect& part, RenderMode mode) const;
    // Draws the page into target (in the painter's coordinates, which are device pixels of
    // a printer) without rotation, at the target's full resolution. It is rendered in bands
    // of at most BandPixels, so a page at printer resolution never sits whole in memory; a page
    // that cannot be drawn in bands is rendered whole, up to MaxRenderPixels.
    void drawPage(
        QPainter& painter, int page, const QRect& target, RenderMode mode = RenderMode::Print) const;
    static constexpr qint64 BandPixels = 4 * 1024 * 1024;

    static constexpr qint64 MaxRenderPixels = 40 * 1024 * 1024;
    // pixelSize made to fit MaxRenderPixels, aspect kept.
    static QSize boundedRenderSize(QSize pixelSize);

    // Text from the character nearest a to the one nearest b (points).
    TPdfText textBetween(int page, QPointF a, QPointF b) const;
    TPdfText textRange(int page, int start, int count) const;
    TPdfText pageText(int page) const;

    // Whether the page may be drawn in bands: renderPart puts every part where render does,
    // except on a page under one point wide or high, which is drawn whole (and shown so) instead.
    // Read from the page's size, without drawing anything.
    bool drawsInBands(int page) const;

private:
    TPdfDocument(std::unique_ptr<QFile> file, const uchar* data, qint64 size);
    // Takes over a mapping made with mmap.
    TPdfDocument(void* mapped, qint64 size);
    void open(const void* data, qint64 size);
    static int renderFlags(RenderMode mode);
    // The engine's picture as an image that hands it back when the image goes; an engine error
    // (code) throws VexloError.
    static QImage takeBitmap(int page, int code, vxpdf_bitmap* bitmap);

    QByteArray m_bytes;
    std::unique_ptr<QFile> m_file;
    void* m_mapped = nullptr; // unmapped when the document closes
    const char* m_data = nullptr;
    qint64 m_size = 0;
    vxpdf_document* m_doc = nullptr;
    mutable std::mutex m_sizesMutex;
    mutable QHash<int, QSizeF> m_sizes;
};
