#pragma once

#include "CupsJob.h"
#include "PdfStamp.h"
#include "PrintStamp.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>

class QPrinter;
class TPdfDocument;
struct PrintChoices;

// Where a page of pagePoints goes when fitted into box: as large as fits with its shape kept,
// centred; whole pixels, halves rounded away from zero. Empty for an empty box.
QRect FitRect(QSizeF pagePoints, const QRect& box);

// Prints pages of a document on a printer as one job, each page fitted to the printable area.
// On a CUPS queue the document's own PDF goes to the queue, so text and vector art reach the
// printer as they are; any other target (a file) gets the pages drawn one at a time.
// Threads: one at a time, a print's worker once the print has started.
class TPdfDocumentPrinter {
public:
    // A null document has no pages (a download that gave nothing).
    TPdfDocumentPrinter(const TPdfDocument* document, QPrinter& printer);

    // All pages.
    bool Print();
    // Pages FromPage to ToPage, zero-based, both included. Bad indices throw VexloError
    // "Function argument "FromPage" (-1) out of range" (or "ToPage") before any job starts; a
    // job the system will not start throws with its reason. True once the job was handed over.
    bool Print(int FromPage, int ToPage);

    // The pages, order, copies and sheets of the choices, held within the document. Throws
    // VexloError with Refusal's text when it has something to say, else as above.
    bool Print(const PrintChoices& choices);
    // Why the choices cannot be printed here, in words for the user; empty when they can. Asked
    // before anything is counted: no page of the document among the chosen ones, or sheets that
    // only a queue makes (several pages per sheet, both sides) on a file.
    QString Refusal(const PrintChoices& choices) const;

    // Every page printed carries the stamp. A queue gets the document as StampPdf stamped it
    // beforehand (stamped, made from this printer's document), so that a document that cannot
    // take the stamp is refused before the print is counted; pages drawn elsewhere get the stamp
    // painted on.
    void SetStamp(const TPrintStamp& stamp, PdfStampResult stamped);
    // The same, stamping the document now when the pages go to a queue: a stamp that cannot be
    // applied throws VexloError with the reason, before any job starts.
    void PrepareStamp(const TPrintStamp& stamp);
    // The document as stamped for a queue; empty for pages drawn elsewhere.
    const PdfStampResult& Stamped() const { return m_stamped; }
    // Told of the bytes handed to a queue as they go.
    void SetProgress(JobProgress progress) { m_progress = std::move(progress); }
    // The CUPS job of the last print; 0 when it went elsewhere.
    int JobId() const { return m_jobId; }

private:
    int pageCount() const;
    bool toQueue() const;
    void drawPages(const QList<int>& order, int copies, bool collate);

    const TPdfDocument* m_document;
    QPrinter& m_printer;
    int m_jobId = 0;
    TPrintStamp m_stamp;
    PdfStampResult m_stamped;
    JobProgress m_progress;
};
