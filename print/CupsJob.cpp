/*
 * Hands a PDF to a printer through CUPS and tells whether a name belongs to a CUPS destination. A
 * submission looks up the destination, connects, reads its settings, collects the options, creates
 * the job, opens its one document, streams the bytes and closes it; each step needs what the ones
 * before it gave. A step that fails throws VexloError, and the owning wrappers then release what
 * was already obtained. The CUPS functions are reached through the table from cupsApi(), so that
 * table has to be tested for null first.
 */
#include "CupsJob.h"

#include "CupsLib.h"
#include "Log.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Only made once the library is loaded.
const CupsApi& api()
{
    // There is no null test here: namedDest and SubmitPdfJob test cupsApi() first, and the
    // wrappers below own something only after that test.
    return *cupsApi();
}

struct HttpClose {
    void operator()(http_t* http) const { api().closeHttp(http); }
};
// A destination from getNamedDest is a single allocated element, so it is freed as an array of
// one.
struct DestFree {
    void operator()(cups_dest_t* dest) const { api().freeDests(1, dest); }
};
struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { api().freeDestInfo(info); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
using DestInfo = std::unique_ptr<cups_dinfo_t, DestInfoFree>;

// Owns a cups_option_t array.
class Options {
public:
    Options() = default;
    ~Options() { api().freeOptions(m_count, m_options); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    void add(const char* name, const QByteArray& value)
    {
        // The array may move as it grows, so both the count and the pointer are taken anew on each
        // call. A name already in the array has its value replaced: "copies" added as 1 and then
        // as 3 leaves one entry with 3.
        m_count = api().addOption(name, value.constData(), m_count, &m_options);
    }
    int count() const { return m_count; }
    cups_option_t* get() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t* m_options = nullptr;
};

// Null as well when the printing system's library cannot be loaded.
Dest namedDest(const QString& printer)
{
    if (!cupsApi())
        return nullptr;
    return Dest(api().getNamedDest(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), nullptr));
}

// A queue of the scheduler is reached through the scheduler's own address, its local socket on
// this machine, which takes a large document faster than the queue's network address does; a
// printer that is not yet a queue is reached as the printing system chooses.
Http connectTo(cups_dest_t* dest)
{
    const CupsApi& cups = api();
    if (cups.getOption("printer-uri-supported", dest->num_options, dest->options))
        return Http(cups.connectHttp(
            cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1, 30000, nullptr));
    return Http(cups.connectDest(dest, CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0, nullptr, nullptr));
}

// what: a sentence marked for translation, "%1" the printer and "%2" the printing system's reason.
[[noreturn]] void fail(const QString& printer, const char* what)
{
    // Both texts go in with one arg call, so a "%2" inside a printer's name is not taken for the
    // place of the reason.
    const QString message = QCoreApplication::translate("CupsJob", what)
                                .arg(printer, QString::fromUtf8(api().lastErrorString()));
    qCWarning(lcPrint).noquote() << "print job failed:" << message;
    throw VexloError(message);
}

}

bool IsCupsQueue(const QString& printer)
{
    return !printer.isEmpty() && namedDest(printer) != nullptr;
}

int SubmitPdfJob(const QString& printer, const QList<QByteArrayView>& pdf, const CupsJobOptions& options,
    const JobProgress& progress)
{
    // fail() cannot be used here, since it takes its reason from the library that did not load.
    if (!cupsApi()) {
        const QString message = QCoreApplication::translate("CupsJob",
            "The printer \"%1\" cannot be reached: the printing system's "
            "library (%2) could not be loaded")
                                    .arg(printer, QLatin1String(CupsLibraryName));
        qCWarning(lcPrint).noquote() << "print job failed:" << message;
        throw VexloError(message);
    }
    // The order of the three owners dest, http and info matters: they are destroyed in reverse, so
    // none goes before something that was made with it.
    const Dest dest = namedDest(printer);
    if (!dest)
        fail(printer, QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" was not found: %2"));
    const CupsApi& cups = api();
    const Http http = connectTo(dest.get());
    if (!http)
        fail(printer, QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" cannot be reached: %2"));
    const DestInfo info(cups.copyDestInfo(http.get(), dest.get()));
    if (!info)
        fail(printer, QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" did not tell its settings: %2"));

    Options job;
    // Options of the queue's driver and job options first, so the named attributes below win.
    for (const auto& [name, value] : options.extra)
        job.add(name.constData(), value);
    job.add("copies", QByteArray::number(options.copies));
    job.add("fit-to-page", "true");
    job.add("print-scaling", "fit");
    // The pairs refer to the strings in options, which outlive this array. An empty string is not
    // added, so a value from options.extra or the queue's default stays in force.
    const std::pair<const char*, const QString&> named[] = { { "page-ranges", options.pageRanges },
        { "sides", options.sides }, { "page-set", options.pageSet }, { "outputorder", options.outputOrder },
        { "multiple-document-handling", options.multipleDocumentHandling },
        { "print-color-mode", options.printColorMode } };
    for (const auto& [name, value] : named) {
        if (!value.isEmpty())
            job.add(name, value.toUtf8());
    }
    // A4, 210 by 297 mm, is looked up as 21000 by 29700. Rounding keeps 215.9 mm at 21590 even if
    // the product falls just below it. A size for which the library gives no medium adds no
    // "media" option.
    if (!options.mediaMillimetres.isEmpty()) {
        // PWG sizes are in hundredths of a millimetre.
        if (const pwg_media_t* media
            = cups.mediaForSize(int(std::lround(options.mediaMillimetres.width() * 100)),
                int(std::lround(options.mediaMillimetres.height() * 100))))
            job.add("media", media->pwg);
    }
    if (options.orientationRequested)
        job.add("orientation-requested", QByteArray::number(options.orientationRequested));
    if (options.numberUp > 1) {
        job.add("number-up", QByteArray::number(options.numberUp));
        if (!options.numberUpLayout.isEmpty())
            job.add("number-up-layout", options.numberUpLayout.toUtf8());
    }

    int jobId = 0;
    if (cups.createDestJob(http.get(), dest.get(), info.get(), &jobId, "", job.count(), job.get())
        != IPP_STATUS_OK)
        fail(printer, QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" did not accept the print job: %2"));
    if (cups.startDestDocument(http.get(), dest.get(), info.get(), jobId, "", CUPS_FORMAT_PDF, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE) {
        // The job exists since the step before, so it is withdrawn rather than left in the queue
        // without a document.
        cups.cancelDestJob(http.get(), dest.get(), jobId);
        fail(printer, QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" did not accept the document: %2"));
    }
    qint64 total = 0;
    for (const QByteArrayView piece : pdf)
        total += piece.size();
    qint64 sent = 0;
    constexpr qsizetype Chunk = 64 * 1024;
    for (const QByteArrayView piece : pdf) {
        // A piece of 150000 bytes goes out as 65536, 65536 and 18928. Chunks do not run across
        // pieces, and an empty piece writes nothing.
        for (qsizetype at = 0; at < piece.size(); at += Chunk) {
            const qsizetype length = std::min(Chunk, piece.size() - at);
            if (cups.writeRequestData(http.get(), piece.data() + at, size_t(length))
                != HTTP_STATUS_CONTINUE) {
                // Finishing reads the server's answer, so the reason below is the server's.
                cups.finishDestDocument(http.get(), dest.get(), info.get());
                fail(printer,
                    QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" stopped taking the document: %2"));
            }
            sent += length;
            if (progress)
                progress(sent, total);
        }
    }
    if (cups.finishDestDocument(http.get(), dest.get(), info.get()) != IPP_STATUS_OK)
        fail(printer, QT_TRANSLATE_NOOP("CupsJob", "The printer \"%1\" did not take the document: %2"));
    qCInfo(lcPrint).noquote() << QStringLiteral("job %1 sent to \"%2\": pages %3, %4 copies")
                                     .arg(jobId)
                                     .arg(printer)
                                     .arg(options.pageRanges.isEmpty() ? QStringLiteral("all")
                                                                       : options.pageRanges)
                                     .arg(options.copies);
    return jobId;
}
