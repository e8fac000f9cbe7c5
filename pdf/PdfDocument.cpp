/*
 * Opens a PDF through the engine behind pdfium() and gives out its page sizes, pictures and text.
 * The bytes come from a byte array, a mapped QFile or a mapping of the document's own, and each
 * constructor passes them to open(), which obtains the handle the other methods use. Those bytes
 * have to stay in place until the destructor has closed the handle. Pictures pass through
 * takeBitmap() and text through takeText(), which settle who frees the engine's memory. Engine
 * error codes for opening, page sizes and pictures become a VexloError.
 */
#include "PdfDocument.h"

#include "PdfEngineModule.h"
#include "VexloError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <sys/mman.h>

namespace {

// Takes ownership of found: text and rectangles are copied out before it is freed, so the result
// does not depend on engine memory. A null pointer gives an empty result, not an error.
TPdfText takeText(vxpdf_text* found)
{
    TPdfText result;
    if (!found)
        return result;
    result.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(found->chars), found->length);
    for (int i = 0; i < found->rect_count; ++i) {
        const vxpdf_rect& r = found->rects[i];
        // Top may be the larger number, which would give a negative height. With top 700 and
        // bottom 690, normalized() turns a height of -10 at 700 into 10 at 690.
        result.rects.append(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)).normalized());
    }
    result.start = found->start;
    result.end = found->end;
    pdfium().textFree(found);
    return result;
}

}

TPdfDocument::TPdfDocument(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    // Reads from the member, since the parameter has been moved from by now.
    open(m_bytes.constData(), m_bytes.size());
}

// The document keeps the QFile because its mapping ends when the QFile is destroyed.
TPdfDocument::TPdfDocument(std::unique_ptr<QFile> file, const uchar* data, qint64 size)
    : m_file(std::move(file))
{
    open(data, size);
}

TPdfDocument::TPdfDocument(void* mapped, qint64 size)
    : m_mapped(mapped)
{
    // A constructor that throws gets no destructor call, so the mapping has to be released here.
    try {
        open(mapped, size);
    } catch (...) {
        ::munmap(m_mapped, size_t(size));
        throw;
    }
}

std::unique_ptr<TPdfDocument> TPdfDocument::fromStream(QIODevice& stream)
{
    const qint64 size = stream.size();
    // A mapping or a shared buffer covers the content from its first byte, so both shortcuts need
    // a stream that stands at its start. Otherwise the read at the end takes what follows the
    // current position.
    if (stream.pos() == 0 && size > 0) {
        if (auto* file = qobject_cast<QFileDevice*>(&stream); file && file->handle() >= 0) {
            // Bytes still in the QFile's own buffer are not yet visible through the descriptor
            // that mmap uses.
            if (file->isWritable())
                file->flush();
            // A mapping of its own, so that it outlives the stream; the kernel pages it in as
            // the engine reads, and nothing is copied.
            void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, file->handle(), 0);
            if (mapped != MAP_FAILED)
                return std::unique_ptr<TPdfDocument>(new TPdfDocument(mapped, size));
        }
        // QByteArray shares its data, so this copies no bytes; if the buffer is written to later,
        // it detaches and the document keeps the old content.
        if (auto* buffer = qobject_cast<QBuffer*>(&stream); buffer && buffer->data().size() == size)
            return std::make_unique<TPdfDocument>(buffer->data());
    }
    return std::make_unique<TPdfDocument>(stream.read(size));
}

std::unique_ptr<TPdfDocument> TPdfDocument::fromFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw VexloError(pdfiumErrorText(VXPDF_ERR_FILE));
    const qint64 size = file->size();
    if (const uchar* mapped = size > 0 ? file->map(0, size) : nullptr)
        return std::unique_ptr<TPdfDocument>(new TPdfDocument(std::move(file), mapped, size));
    // Not mappable (an empty or special file): read it instead.
    return std::make_unique<TPdfDocument>(file->readAll());
}

void TPdfDocument::open(const void* data, qint64 size)
{
    const PdfiumApi& api = pdfium();
    m_data = static_cast<const char*>(data);
    // The destructor unmaps with this size, so it has to stay the length that was mapped.
    m_size = std::max<qint64>(size, 0);
    const int code = api.open(data, size_t(std::max<qint64>(size, 0)), &m_doc);
    // Success without a handle counts as a failure too, and is reported as an unknown error.
    if (code != VXPDF_ERR_SUCCESS || !m_doc) {
        m_doc = nullptr;
        throw VexloError(pdfiumErrorText(code == VXPDF_ERR_SUCCESS ? VXPDF_ERR_UNKNOWN : code));
    }
}

TPdfDocument::~TPdfDocument()
{
    // Close before the bytes or the mapping go away.
    if (m_doc)
        pdfium().close(m_doc);
    // The mapping is the one source released by hand; m_file and m_bytes are destroyed after this
    // body, when the handle is already closed.
    if (m_mapped)
        ::munmap(m_mapped, size_t(m_size));
}

int TPdfDocument::pageCount() const
{
    return pdfium().pageCount(m_doc);
}

QSizeF TPdfDocument::pageSize(int page) const
{
    {
        // The lock covers only the cache, not the engine call below. Two threads may therefore
        // both ask for the same page, and the second insert just replaces an equal entry. Failures
        // are not remembered.
        std::lock_guard lock(m_sizesMutex);
        if (const auto known = m_sizes.constFind(page); known != m_sizes.constEnd())
            return *known;
    }
    double width = 0;
    double height = 0;
    const int code = pdfium().pageSize(m_doc, page, &width, &height);
    if (code != VXPDF_ERR_SUCCESS)
        throw VexloError(pdfiumErrorText(code));
    std::lock_guard lock(m_sizesMutex);
    m_sizes.insert(page, QSizeF(width, height));
    return QSizeF(width, height);
}

QImage TPdfDocument::render(int page, QSize pixelSize, RenderMode mode) const
{
    if (pixelSize.isEmpty())
        return QImage();
    vxpdf_bitmap* bitmap = nullptr;
    const int code
        = pdfium().render(m_doc, page, pixelSize.width(), pixelSize.height(), renderFlags(mode), &bitmap);
    return takeBitmap(page, code, bitmap);
}

int TPdfDocument::renderFlags(RenderMode mode)
{
    return VXPDF_RENDER_ANNOTATIONS | (mode == RenderMode::Print ? VXPDF_RENDER_PRINT : 0);
}

QImage TPdfDocument::takeBitmap(int page, int code, vxpdf_bitmap* bitmap)
{
    // Pages count from 0 in the code and from 1 in the message, so page 0 is reported as page 1.
    if (code == VXPDF_ERR_MEMORY)
        throw VexloError(
            QCoreApplication::translate("PdfDocument", "Not enough memory to draw page %1").arg(page + 1));
    if (code != VXPDF_ERR_SUCCESS || !bitmap)
        throw VexloError(pdfiumErrorText(code == VXPDF_ERR_SUCCESS ? VXPDF_ERR_UNKNOWN : code));
    // The image reads the engine's own pixels, which go back to it with the image's last copy.
    // Every pixel is opaque: drawn as such, the picture is copied rather than blended.
    const auto release = [](void* drawn) { pdfium().bitmapFree(static_cast<vxpdf_bitmap*>(drawn)); };
    return QImage(
        bitmap->pixels, bitmap->width, bitmap->height, bitmap->stride, QImage::Format_RGB32, release, bitmap);
}

// Shrinks both sides by the square root of the area ratio, which keeps the proportions. A size
// with four times the allowed pixels gets the factor 0.5, so each side is halved.
QSize TPdfDocument::boundedRenderSize(QSize pixelSize)
{
    // Widened before multiplying: 100000 by 100000 pixels would overflow an int.
    const qint64 pixels = qint64(pixelSize.width()) * pixelSize.height();
    if (pixels <= MaxRenderPixels)
        return pixelSize;
    const double factor = std::sqrt(double(MaxRenderPixels) / double(pixels));
    // Keeps a very thin size from being cut to 0, which render() would answer with a null image.
    return QSize(std::max(1, int(pixelSize.width() * factor)), std::max(1, int(pixelSize.height() * factor)));
}

// pageSize is the whole page in pixels and sets the scale; part is the rectangle to draw, measured
// within that page.
QImage TPdfDocument::renderPart(int page, QSize pageSize, const QRect& part, RenderMode mode) const
{
    if (part.isEmpty())
        return QImage();
    vxpdf_bitmap* bitmap = nullptr;
    const int code = pdfium().renderPart(m_doc, page, pageSize.width(), pageSize.height(), part.x(), part.y(),
        part.width(), part.height(), renderFlags(mode), &bitmap);
    return takeBitmap(page, code, bitmap);
}

bool TPdfDocument::drawsInBands(int page) const
{
    // Decided by the page's size (its boxes, turned by its /Rotate), which the engine's clipped
    // path lays out on whole points: under one point across it has nothing to lay out on.
    const QSizeF points = pageSize(page);
    return points.width() >= 1 && points.height() >= 1;
}

// Draws the page in horizontal strips, so that a large target, such as a printer page, needs no
// bitmap of its full size.
void TPdfDocument::drawPage(QPainter& painter, int page, const QRect& target, RenderMode mode) const
{
    if (target.isEmpty())
        return;
    if (!drawsInBands(page)) {
        // A page this narrow is drawn whole at a bounded size, and drawImage stretches the picture
        // to the target.
        const QImage image = render(page, boundedRenderSize(target.size()), mode);
        painter.drawImage(target, image);
        return;
    }
    // As many rows as fit into BandPixels at this width. At least one, or the loop below would not
    // advance, and no more than the target has.
    const int bandHeight = int(std::clamp<qint64>(BandPixels / target.width(), 1, target.height()));
    for (int y = 0; y < target.height(); y += bandHeight) {
        // The last band takes what is left: a height of 2500 in bands of 1000 gives 1000, 1000 and
        // 500.
        const QRect band(0, y, target.width(), std::min(bandHeight, target.height() - y));
        // Bands are measured from the page's corner, so the target's corner is added only for
        // painting. With a target at (50, 20), the band at y 1000 lands at (50, 1020).
        painter.drawImage(target.topLeft() + band.topLeft(), renderPart(page, target.size(), band, mode));
    }
}

TPdfText TPdfDocument::textBetween(int page, QPointF a, QPointF b) const
{
    return takeText(pdfium().textBetween(m_doc, page, a.x(), a.y(), b.x(), b.y()));
}

TPdfText TPdfDocument::textRange(int page, int start, int count) const
{
    return takeText(pdfium().textRange(m_doc, page, start, count));
}

TPdfText TPdfDocument::pageText(int page) const
{
    return takeText(pdfium().textPage(m_doc, page));
}
