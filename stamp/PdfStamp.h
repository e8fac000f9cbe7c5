#pragma once

#include "PrintStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

struct PdfStampResult {
    // The stamped document: the original's bytes followed by these when appended (an update
    // appended to it, so that a large document is not copied), else these alone.
    QByteArray pdf;
    bool appended = false;
    QString error; // why the document could not be stamped; empty on success
    bool ok() const { return error.isEmpty(); }
    // The stamped document's bytes in order, the original's where they come first.
    QList<QByteArrayView> pieces(QByteArrayView original) const;
};

// File name of the stamp module, beside the program.
inline constexpr char StampModuleName[] = "libvexloged-stamp.so";

// The document with the stamp line along the bottom edge of every page as printed (its rotation
// and crop box honoured), on a white backing, and the watermark across each page in light grey,
// both as text added to the pages' own content: the document's fonts, vectors and images stay
// as they are. Encrypted documents that open without a password stay encrypted. A document that
// cannot be rewritten gives an error saying why, and no PDF. An empty stamp gives the document as
// it is (nothing appended). Never throws.
PdfStampResult StampPdf(QByteArrayView pdf, const TPrintStamp& stamp);
