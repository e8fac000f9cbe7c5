#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>

class QFile;
class QPainter;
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
class TPdfDocument {
public:
    enum class RenderMode { Screen, Print };

    // Opens a document from memory with no password; throws VexloError with the engine's text.
    explicit TPdfDocument(QByteArray bytes);
    // Opens a file mapped into memory; same errors.
    static std::unique_ptr<TPdfDocument> fromFile(const QString& path);
    ~TPdfDocument();
    TPdfDocument(const TPdfDocument&) = delete;
    TPdfDocument& operator=(const TPdfDocument&) = delete;

    int pageCount() const;
    // Size in points; a page that does not exist throws.
    QSizeF pageSize(int page) const;
    // The page scaled to pixelSize, drawn on white with its annotations.
    QImage render(int page, QSize pixelSize, RenderMode mode = RenderMode::Screen) const;
    // Draws the page into target (in the painter's coordinates, which are device pixels of
    // a printer) without rotation. Targets above MaxRenderPixels are rendered at a lower
    // resolution and scaled up, so a page never takes more than that.
    void drawPage(
        QPainter& painter, int page, const QRect& target, RenderMode mode = RenderMode::Print) const;

    static constexpr qint64 MaxRenderPixels = 40 * 1024 * 1024;
    // pixelSize made to fit MaxRenderPixels, aspect kept.
    static QSize boundedRenderSize(QSize pixelSize);

    // Text from the character nearest a to the one nearest b (points).
    TPdfText textBetween(int page, QPointF a, QPointF b) const;
    TPdfText textRange(int page, int start, int count) const;
    TPdfText pageText(int page) const;

private:
    TPdfDocument(std::unique_ptr<QFile> file, const uchar* data, qint64 size);
    void open(const void* data, qint64 size);

    QByteArray m_bytes;
    std::unique_ptr<QFile> m_file;
    vxpdf_document* m_doc = nullptr;
};
