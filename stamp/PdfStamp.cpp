#include "PdfStamp.h"

#include "ProgramFolder.h"
#include "SharedLibrary.h"
#include "StampText.h"
#include "vxstamp.h"

#include <QCoreApplication>
#include <QFile>
#include <memory>

namespace {

struct StampApi {
    decltype(&vxstamp_apply) apply = nullptr;
    decltype(&vxstamp_free) free = nullptr;
};

// Loaded on the first stamped print: qpdf and what it pulls in cost start-up time otherwise.
const StampApi* stampApi()
{
    static const StampApi* const api = loadEntryPoints<StampApi>(
        QFile::encodeName(programFolder() + u'/' + QLatin1String(StampModuleName)).constData(),
        [](const SharedLibrary& library, StampApi& entries, const char*& missing) {
            library.resolve("vxstamp_apply", entries.apply, missing);
            library.resolve("vxstamp_free", entries.free, missing);
        });
    return api;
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

}

QList<QByteArrayView> PdfStampResult::pieces(QByteArrayView original) const
{
    if (!appended)
        return { pdf };
    return { original, pdf };
}

PdfStampResult StampPdf(QByteArrayView pdf, const TPrintStamp& stamp)
{
    if (stamp.isEmpty())
        return { {}, true, {} };
    const StampApi* api = stampApi();
    if (!api)
        return { {}, false,
            QCoreApplication::translate("PdfStamp",
                "The stamp cannot be added to the document: the stamp module %1 could not be loaded.")
                .arg(QLatin1String(StampModuleName)) };
    const QByteArray line = StampWinAnsi(StampPrintableText(stamp.line));
    const QByteArray watermark = StampWinAnsi(StampPrintableText(stamp.watermark));
    void* out = nullptr;
    size_t size = 0;
    int appended = 0;
    char message[512];
    const int code = api->apply(pdf.data(), size_t(pdf.size()), line.constData(), watermark.constData(), &out,
        &size, &appended, message, sizeof message);
    const std::unique_ptr<void, decltype(api->free)> owned(out, api->free);
    if (code != VXSTAMP_OK)
        return { {}, false,
            QCoreApplication::translate("PdfStamp", "The stamp cannot be added to the document: %1.")
                .arg(reasonOf(code, QString::fromUtf8(message))) };
    return { QByteArray(static_cast<const char*>(out), qsizetype(size)), appended != 0, {} };
}
