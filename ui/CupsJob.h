#pragma once

#include <QByteArrayView>
#include <QString>

// What a PDF job asks of a CUPS queue beyond the document itself.
struct CupsJobOptions {
    int firstPage = 1; // counted from 1, both included
    int lastPage = 1;
    int copies = 1;
    QString sides; // IPP "sides" value; empty leaves the queue's default
};

// True when the name is a CUPS destination that can take a job.
bool IsCupsQueue(const QString& printer);

// Sends the PDF bytes as they are as one application/pdf job with an empty title, scaled to fit
// the paper. Returns the job's id; throws VexloError with CUPS's reason when the queue refuses.
int SubmitPdfJob(const QString& printer, QByteArrayView pdf, const CupsJobOptions& options);
