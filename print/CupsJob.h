#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <functional>

// What a PDF job asks of a CUPS queue beyond the document itself, as the queue's own job
// attributes. Empty values leave the queue's default.
struct CupsJobOptions {
    QString pageRanges; // "page-ranges", counted from 1: "1-2,5"; empty: all pages
    int copies = 1;
    QString sides; // "sides"
    QString pageSet; // "page-set": odd or even
    QString outputOrder; // "outputorder": reverse
    QString multipleDocumentHandling; // "multiple-document-handling": how copies are collated
    QString printColorMode; // "print-color-mode"
    QSizeF mediaMillimetres; // "media", by its size; an empty size leaves it out
    int orientationRequested = 0; // "orientation-requested" (3 to 6); 0 leaves it out
    int numberUp = 1; // "number-up"
    QString numberUpLayout; // "number-up-layout"
    QList<QPair<QByteArray, QByteArray>> extra; // other options, as they are
};

// True when the name is a CUPS destination that can take a job.
bool IsCupsQueue(const QString& printer);

// Sends the PDF bytes as they are, given as pieces that follow one another (a document and an
// update appended to it), as one application/pdf job with an empty title, scaled to fit the
// paper. Returns the job's id; throws VexloError with CUPS's reason when the queue refuses.
// progress, when given, hears of the bytes sent so far as they go.
using JobProgress = std::function<void(qint64 sent, qint64 total)>;
int SubmitPdfJob(const QString& printer, const QList<QByteArrayView>& pdf, const CupsJobOptions& options,
    const JobProgress& progress = {});
