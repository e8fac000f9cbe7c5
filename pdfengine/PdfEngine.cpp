// The PDF engine module: the C entry points of vxpdf.h over Qt PDF.
#include "vxpdf.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPdfDocument>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <vector>

struct vxpdf_document {
    // The buffer reads the caller's bytes in place; the document reads through it for as
    // long as it is open, so both live exactly as long as this object.
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument pdf;
    // Characters of each page read so far. Qt PDF asked for characters from an index at or past
    // a page's last keeps that page's text in memory for good, so it is never asked for them.
    std::mutex charsMutex;
    QHash<int, int> chars;
};

namespace {

struct TextHolder : vxpdf_text {
    QString text;
    std::vector<vxpdf_rect> rectStore;
};

struct BitmapHolder : vxpdf_bitmap {
    QImage image;
};

int errorCode(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None:
        return VXPDF_ERR_SUCCESS;
    case QPdfDocument::Error::FileNotFound:
        return VXPDF_ERR_FILE;
    // Every byte is given at once, so data still missing means the file is cut short.
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::InvalidFileFormat:
        return VXPDF_ERR_FORMAT;
    case QPdfDocument::Error::IncorrectPassword:
        return VXPDF_ERR_PASSWORD;
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return VXPDF_ERR_SECURITY;
    case QPdfDocument::Error::Unknown:
        break;
    }
    return VXPDF_ERR_UNKNOWN;
}

bool validPage(const vxpdf_document* doc, int page)
{
    return doc && page >= 0 && page < doc->pdf.pageCount();
}

// The characters from index start, count of them, as the page has them; answers the index
// reached. Qt PDF's own reading loses characters in two ways:
// - it makes room for one code unit per character index, so a character beyond the Basic
//   Multilingual Plane at one index, which takes two, would cut the range short at its end (the
//   engine here gives each of its code units an index, which fits; a short range is read on);
// - it takes a range's first character for a byte-order mark when it is U+FEFF or U+FFFE,
//   dropping it and, for U+FFFE, swapping the bytes of all the rest.
// U+FFFE is the engine's mark of a hyphen where a word breaks at the end of a line: it is given as
// a soft hyphen.
int readChars(QPdfDocument& pdf, int page, int start, int count, QString& out)
{
    constexpr char16_t EngineHyphen = 0xfffe;
    constexpr char16_t ByteOrderMark = 0xfeff;
    constexpr char16_t SoftHyphen = 0x00ad;
    const auto text
        = [&](int from, int length) { return pdf.getSelectionAtIndex(page, from, length).text(); };
    const auto markLike = [&](QChar c) { return c == QChar(EngineHyphen) || c == QChar(ByteOrderMark); };
    const qsizetype before = out.size();
    int at = start;
    for (const int end = start + count; at < end;) {
        if (text(at, 1).isEmpty()) {
            // Taken for a byte-order mark: U+FFFE swaps the character after it, U+FEFF (which
            // shows nothing) leaves it as it is.
            if (at + 1 < end && text(at, 2) != text(at + 1, 1))
                out += QChar(SoftHyphen);
            ++at;
            continue;
        }
        QString piece = text(at, end - at);
        const qsizetype pairs
            = std::count_if(piece.cbegin(), piece.cend(), [](QChar c) { return c.isHighSurrogate(); });
        bool whole = piece.size() < end - at || pairs == 0;
        if (!whole) {
            // Whole when it ends as the last indices read alone do: a piece cut short lacks them.
            qsizetype tail = std::min<qsizetype>(end - at, 2 * pairs + 8);
            while (tail < piece.size() && markLike(piece[piece.size() - tail]))
                ++tail;
            whole = tail <= end - at && piece.endsWith(text(end - int(tail), int(tail)));
        }
        if (whole) {
            out += piece;
            at = end;
            break;
        }
        // Cut short: keep its whole characters, one index each, and read on after them.
        if (piece.back().isHighSurrogate())
            piece.chop(1);
        int read = 0;
        for (const QChar c : std::as_const(piece))
            read += c.isLowSurrogate() ? 0 : 1;
        if (read == 0) {
            // One such character alone: room for two code units, where the page goes on after
            // it; at the page's very end there is none.
            const QString two = text(at, 2);
            out += two.size() >= 2 && two[0].isHighSurrogate() && two[1].isLowSurrogate()
                ? two.left(2)
                : QString(QChar(QChar::ReplacementCharacter));
            ++at;
            continue;
        }
        out += piece;
        at += read;
    }
    for (qsizetype i = before; i < out.size(); ++i)
        if (out[i] == QChar(EngineHyphen))
            out[i] = QChar(SoftHyphen);
    return at;
}

// The number of characters of the page, from the page's whole text (all, when read anyway).
int charCount(vxpdf_document* doc, int page, const QPdfSelection* all = nullptr)
{
    std::lock_guard lock(doc->charsMutex);
    if (const auto known = doc->chars.constFind(page); known != doc->chars.constEnd())
        return *known;
    const QPdfSelection read = all ? QPdfSelection(*all) : doc->pdf.getAllText(page);
    const int count = read.isValid() ? std::max(0, read.endIndex()) : 0;
    doc->chars.insert(page, count);
    return count;
}

// The text of count characters from start, as far as the page has them, with the rectangles of
// the selection that found them (none when nothing was asked of the engine).
vxpdf_text* makeText(
    vxpdf_document* doc, int page, const std::optional<QPdfSelection>& selection, int start, int count)
{
    auto holder = std::make_unique<TextHolder>();
    count = std::min(count, charCount(doc, page) - start);
    const bool valid = selection && selection->isValid() && start >= 0 && count > 0;
    const int end = valid ? readChars(doc->pdf, page, start, count, holder->text) : -1;
    if (selection) {
        for (const QPolygonF& polygon : selection->bounds()) {
            const QRectF r = polygon.boundingRect();
            holder->rectStore.push_back({ r.left(), r.top(), r.right(), r.bottom() });
        }
    }
    const bool found = valid && !holder->text.isEmpty();
    holder->start = found ? start : -1;
    holder->end = found ? end : -1;
    holder->length = int(holder->text.size());
    holder->chars = reinterpret_cast<const unsigned short*>(holder->text.utf16());
    holder->rect_count = int(holder->rectStore.size());
    holder->rects = holder->rectStore.data();
    return holder.release();
}

// select answers the selection (if it asked the engine for one) and the range of characters it
// covers.
template<typename F> vxpdf_text* textOf(vxpdf_document* doc, int page, F select)
{
    if (!validPage(doc, page))
        return nullptr;
    try {
        const auto [selection, start, count] = select(doc->pdf);
        return makeText(doc, page, selection, start, count);
    } catch (...) {
        return nullptr;
    }
}

// Pages without a background of their own come back transparent: laid on white where they
// were drawn, in one pass rather than through a painter, as most of a page is paper.
void layOnWhite(QImage& image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Each colour weighed by its cover and the rest paper, c * a / 255 + (255 - a), in all
        // four channels at once; no branch, as text edges mix covers from pixel to pixel.
        for (int x = 0; x < width; ++x)
            row[x] = qPremultiply(row[x]) + (255 - qAlpha(row[x])) * 0x01010101u;
    }
}

// The clipped path needs a page at least a point across; see clipScale.
bool drawsInParts(QSizeF points)
{
    return points.width() >= 1 && points.height() >= 1;
}

// The engine's clipped path lays the page out on whole points (its width and height cut to
// integers) and then scales by (clip width - 1) / picture width of the asked scale, as it takes
// the clip's right edge for its width. Both are made up for here: the clip's size and the scale
// are chosen so that the product is the page's true scale, and a part falls where the whole page
// puts it. Numbers as large as needed keep the rounding far below a pixel.
struct ClipScale {
    int scaled; // the scaled size handed over for this axis
    int clip; // the clip's extent on this axis
};
ClipScale clipScale(int partPixels, int pagePixels, double pagePoints)
{
    const double wanted = double(partPixels) * pagePixels * pagePoints / std::floor(pagePoints);
    constexpr double Largest = double(1 << 30);
    const double scaled = std::max(1.0, std::ceil(wanted / Largest));
    return { int(scaled), int(std::llround(wanted / scaled)) + 1 };
}

// Renders the page scaled to pageSize, or only the part of it, on white. A page under one point
// across has no whole points to lay out on, so its parts are cut from the page drawn whole.
int renderInto(
    vxpdf_document* doc, int page, QSize pageSize, std::optional<QRect> part, int flags, vxpdf_bitmap** out)
{
    if (!out)
        return VXPDF_ERR_UNKNOWN;
    *out = nullptr;
    if (!validPage(doc, page))
        return VXPDF_ERR_PAGE;
    const QRect area = part.value_or(QRect(QPoint(0, 0), pageSize));
    if (pageSize.isEmpty() || area.isEmpty() || !QRect(QPoint(0, 0), pageSize).contains(area))
        return VXPDF_ERR_UNKNOWN;
    try {
        QPdfDocumentRenderOptions options;
        // Qt PDF has no separate print mode; annotations are drawn for both.
        if (flags & (VXPDF_RENDER_ANNOTATIONS | VXPDF_RENDER_PRINT))
            options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        const QSizeF points = doc->pdf.pagePointSize(page);
        const bool clipped = part && area.size() != pageSize;
        if (clipped && !drawsInParts(points)) {
            vxpdf_bitmap* whole = nullptr;
            if (const int code = renderInto(doc, page, pageSize, std::nullopt, flags, &whole);
                code != VXPDF_ERR_SUCCESS)
                return code;
            auto bitmap = std::make_unique<BitmapHolder>();
            bitmap->image = static_cast<BitmapHolder*>(whole)->image.copy(area);
            vxpdf_bitmap_free(whole);
            if (bitmap->image.isNull())
                return VXPDF_ERR_MEMORY;
            bitmap->pixels = bitmap->image.bits();
            bitmap->width = bitmap->image.width();
            bitmap->height = bitmap->image.height();
            bitmap->stride = int(bitmap->image.bytesPerLine());
            *out = bitmap.release();
            return VXPDF_ERR_SUCCESS;
        }
        if (clipped) {
            const ClipScale across = clipScale(area.width(), pageSize.width(), points.width());
            const ClipScale down = clipScale(area.height(), pageSize.height(), points.height());
            options.setScaledSize(QSize(across.scaled, down.scaled));
            options.setScaledClipRect(QRect(area.x(), area.y(), across.clip, down.clip));
        }
        auto bitmap = std::make_unique<BitmapHolder>();
        QImage& image = bitmap->image;
        image = doc->pdf.render(page, area.size(), options);
        if (!image.isNull())
            image.convertTo(QImage::Format_ARGB32);
        // A picture that does not fit in memory comes back null.
        if (image.isNull())
            return VXPDF_ERR_MEMORY;
        if (image.size() != area.size())
            return VXPDF_ERR_UNKNOWN;
        layOnWhite(image);
        bitmap->pixels = image.bits();
        bitmap->width = image.width();
        bitmap->height = image.height();
        bitmap->stride = int(image.bytesPerLine());
        *out = bitmap.release();
        return VXPDF_ERR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return VXPDF_ERR_MEMORY;
    } catch (...) {
        return VXPDF_ERR_UNKNOWN;
    }
}

}

extern "C" {

int vxpdf_open(const void* data, size_t size, vxpdf_document** out)
{
    if (!out)
        return VXPDF_ERR_UNKNOWN;
    *out = nullptr;
    if (!data || size == 0 || size > size_t(std::numeric_limits<qsizetype>::max()))
        return VXPDF_ERR_FORMAT;
    try {
        auto doc = std::make_unique<vxpdf_document>();
        doc->bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
        doc->buffer.setBuffer(&doc->bytes);
        if (!doc->buffer.open(QIODevice::ReadOnly))
            return VXPDF_ERR_FILE;
        doc->pdf.load(&doc->buffer);
        if (doc->pdf.status() != QPdfDocument::Status::Ready) {
            const int code = errorCode(doc->pdf.error());
            return code == VXPDF_ERR_SUCCESS ? VXPDF_ERR_FORMAT : code;
        }
        *out = doc.release();
        return VXPDF_ERR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return VXPDF_ERR_UNKNOWN;
    } catch (...) {
        return VXPDF_ERR_UNKNOWN;
    }
}

void vxpdf_close(vxpdf_document* doc)
{
    delete doc;
}

int vxpdf_page_count(vxpdf_document* doc)
{
    return doc ? doc->pdf.pageCount() : 0;
}

int vxpdf_page_size(vxpdf_document* doc, int page, double* width, double* height)
{
    if (!validPage(doc, page) || !width || !height)
        return VXPDF_ERR_PAGE;
    const QSizeF size = doc->pdf.pagePointSize(page);
    *width = size.width();
    *height = size.height();
    return VXPDF_ERR_SUCCESS;
}

int vxpdf_render(vxpdf_document* doc, int page, int width, int height, int flags, vxpdf_bitmap** out)
{
    return renderInto(doc, page, QSize(width, height), std::nullopt, flags, out);
}

int vxpdf_render_part(vxpdf_document* doc, int page, int width, int height, int x, int y, int part_width,
    int part_height, int flags, vxpdf_bitmap** out)
{
    return renderInto(doc, page, QSize(width, height), QRect(x, y, part_width, part_height), flags, out);
}

void vxpdf_bitmap_free(vxpdf_bitmap* bitmap)
{
    delete static_cast<BitmapHolder*>(bitmap);
}

vxpdf_text* vxpdf_text_between(vxpdf_document* doc, int page, double x1, double y1, double x2, double y2)
{
    return textOf(doc, page, [&](QPdfDocument& pdf) {
        const QPdfSelection found = pdf.getSelection(page, QPointF(x1, y1), QPointF(x2, y2));
        // Its end is its last character or the one after; the text it read tells which.
        const int count = std::max(found.endIndex() - found.startIndex(), int(found.text().size()));
        return std::tuple(std::optional(found), found.startIndex(), count);
    });
}

vxpdf_text* vxpdf_text_range(vxpdf_document* doc, int page, int start, int count)
{
    if (start < 0 || count < 0)
        return nullptr;
    return textOf(doc, page, [&](QPdfDocument& pdf) {
        const bool within = start < charCount(doc, page) && count > 0;
        return std::tuple(
            within ? std::optional(pdf.getSelectionAtIndex(page, start, count)) : std::nullopt, start, count);
    });
}

vxpdf_text* vxpdf_text_page(vxpdf_document* doc, int page)
{
    return textOf(doc, page, [&](QPdfDocument& pdf) {
        const QPdfSelection all = pdf.getAllText(page);
        return std::tuple(std::optional(all), 0, charCount(doc, page, &all));
    });
}

void vxpdf_text_free(vxpdf_text* text)
{
    delete static_cast<TextHolder*>(text);
}
}
