/*
 * Puts a print stamp on a PDF by way of a stamp module loaded at run time. StampPdf first has the
 * font checked and the QR symbol encoded on its own copy of the stamp, then gives the module the
 * document and a callback, drawOverlay. The callback draws one overlay page for each page size it
 * receives and passes back the resulting small PDF. Failures come back as translated text in the
 * result, and buffers the module allocates are copied into Qt types, then released through its own
 * free function.
 */
#include "PdfStamp.h"

#include "ProgramFolder.h"
#include "SharedLibrary.h"
#include "StampPainter.h"
#include "StampText.h"
#include "vxstamp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <memory>

namespace {

// Types are taken from the declarations in vxstamp.h, so a changed signature there fails at
// compile time. The names resolved in stampApi are plain strings and must be kept in step by hand.
struct StampApi {
    decltype(&vxstamp_apply) apply = nullptr;
    decltype(&vxstamp_qr) qr = nullptr;
    decltype(&vxstamp_free) free = nullptr;
};

// Loaded on the first stamped print: qpdf and what it pulls in cost start-up time otherwise.
const StampApi* stampApi()
{
    // Initialised once, even with several threads arriving together. A null result is kept as
    // well, so a failed load is not tried again until the program restarts.
    static const StampApi* const api = loadEntryPoints<StampApi>(
        QFile::encodeName(programFolder() + u'/' + QLatin1String(StampModuleName)).constData(),
        [](const SharedLibrary& library, StampApi& entries, const char*& missing) {
            library.resolve("vxstamp_apply", entries.apply, missing);
            library.resolve("vxstamp_qr", entries.qr, missing);
            library.resolve("vxstamp_free", entries.free, missing);
        });
    return api;
}

QString moduleMissing()
{
    return QCoreApplication::translate("Stamp", "the stamp module %1 could not be loaded")
        .arg(QLatin1String(StampModuleName));
}

QString reasonOf(int code, const QString& detail)
{
    switch (code) {
    case VXSTAMP_ERR_FORMAT:
        return QCoreApplication::translate("PdfStamp", "its PDF cannot be read for rewriting (%1)")
            .arg(detail);
    case VXSTAMP_ERR_PASSWORD:
        return QCoreApplication::translate("PdfStamp", "it opens only with a password");
    default:
        return detail;
    }
}

QString qrError(const QString& reason)
{
    return QCoreApplication::translate("Stamp", "The QR code of the stamp cannot be made: %1.").arg(reason);
}

// The symbol of the address, from the stamp module.
QString encodeSymbol(const QString& address, TQrSymbol& symbol)
{
    const StampApi* api = stampApi();
    if (!api)
        return qrError(moduleMissing());
    // The limit is on UTF-8 bytes, not characters: an "ã" in the address counts as two.
    const QByteArray text = address.toUtf8();
    void* modules = nullptr;
    int width = 0;
    char message[256];
    const int code = api->qr(text.constData(), StampQrMaxVersion, &modules, &width, message, sizeof message);
    // Takes ownership before the code is looked at, so each return below releases the buffer; a
    // null pointer is left alone.
    const std::unique_ptr<void, decltype(api->free)> owned(modules, api->free);
    if (code == VXSTAMP_ERR_TOO_LONG)
        return qrError(QCoreApplication::translate(
            "Stamp", "the address is too long for the code (%1 bytes; a code on the page holds at most 213)")
                           .arg(text.size()));
    if (code != VXSTAMP_OK)
        return qrError(QString::fromUtf8(message));
    symbol.width = width;
    // One byte a module: a symbol 57 wide copies 57 * 57 = 3249 bytes. Widening before the
    // multiplication keeps it out of int range limits.
    symbol.modules = QByteArray(static_cast<const char*>(modules), qsizetype(width) * width);
    return {};
}

// What the module asks for: the overlay's pages, drawn by the painter code of the other targets.
struct Overlay {
    const TPrintStamp* stamp = nullptr;
    QByteArray pdf;
};

// Sizes holds width and height in pairs, so page i = 2 reads entries 4 and 5. Non-zero tells the
// module that drawing failed.
int drawOverlay(void* context, const double* sizes, int count, const void** pdf, size_t* size)
{
    auto* overlay = static_cast<Overlay*>(context);
    QBuffer buffer(&overlay->pdf);
    if (!buffer.open(QIODevice::WriteOnly))
        return 1;
    {
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, the unit of the sizes and of the
        // stamp's layout.
        writer.setResolution(72);
        writer.setCreator(QString());
        QPainter painter;
        for (int i = 0; i < count; ++i) {
            const QSizeF printed(sizes[2 * i], sizes[2 * i + 1]);
            // Page sizes go in whole points; the drawing keeps to the exact size at the bottom left.
            const QPageSize pageSize(QSizeF(std::ceil(printed.width()), std::ceil(printed.height())),
                QPageSize::Point, QString(), QPageSize::ExactMatch);
            // Set before begin or newPage, which start the page with the layout then in force.
            if (!writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF())))
                return 1;
            if (i == 0 ? !painter.begin(&writer) : !writer.newPage())
                return 1;
            const double height = writer.pageLayout().fullRectPoints().height();
            // Painter y runs downwards, so the rounding surplus goes on top: a page 841.89 high is
            // written as 842 and drawn from y = 0.11.
            DrawPrintStamp(painter, QRectF(0, height - printed.height(), printed.width(), printed.height()),
                printed, *overlay->stamp);
        }
        if (!painter.end())
            return 1;
    }
    *pdf = overlay->pdf.constData();
    *size = size_t(overlay->pdf.size());
    return 0;
}
}

QList<QByteArrayView> PdfStampResult::pieces(QByteArrayView original) const
{
    // The views point into this result and the caller's original, so both must outlive the list.
    if (!appended)
        return { pdf };
    return { original, pdf };
}

QString PrepareStampDrawing(TPrintStamp& stamp)
{
    if (stamp.isEmpty())
        return {};
    QString fontError;
    StampFont(1, &fontError);
    if (!fontError.isEmpty())
        return QCoreApplication::translate("Stamp", "The stamp cannot be added to the document: %1.")
            .arg(fontError);
    // A symbol already made is kept, so whoever changes qr on a prepared stamp must also clear
    // symbol.
    if (stamp.qr.isEmpty() || !stamp.symbol.isNull())
        return {};
    return encodeSymbol(stamp.qr, stamp.symbol);
}

PdfStampResult StampPdf(QByteArrayView pdf, const TPrintStamp& stamp)
{
    if (stamp.isEmpty())
        return { {}, true, {} };
    const StampApi* api = stampApi();
    if (!api)
        return { {}, false,
            QCoreApplication::translate("PdfStamp", "The stamp cannot be added to the document: %1.")
                .arg(moduleMissing()) };
    TPrintStamp prepared = stamp;
    if (const QString error = PrepareStampDrawing(prepared); !error.isEmpty())
        return { {}, false, error };
    Overlay overlay { &prepared, {} };
    void* out = nullptr;
    size_t size = 0;
    int appended = 0;
    int annotationsLeftOut = 0;
    char message[512];
    const int code = api->apply(pdf.data(), size_t(pdf.size()), drawOverlay, &overlay, &out, &size, &appended,
        &annotationsLeftOut, message, sizeof message);
    const std::unique_ptr<void, decltype(api->free)> owned(out, api->free);
    if (code != VXSTAMP_OK)
        return { {}, false,
            QCoreApplication::translate("PdfStamp", "The stamp cannot be added to the document: %1.")
                .arg(reasonOf(code, QString::fromUtf8(message))) };
    return { QByteArray(static_cast<const char*>(out), qsizetype(size)), appended != 0, {}, annotationsLeftOut };
}
