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
    // Pages whose annotations readers refuse (not an array, or far more than any real page has),
    // stamped without them so that every reader draws the page and its stamp.
    int annotationsLeftOut = 0;
    bool ok() const { return error.isEmpty(); }
    // The stamped document's bytes in order, the original's where they come first.
    QList<QByteArrayView> pieces(QByteArrayView original) const;
};

// File name of the stamp module, beside the program.
inline constexpr char StampModuleName[] = "libvexloged-stamp.so";

// The largest QR code a stamp carries: version 10 (57 modules a side, 213 bytes of address at
// level M), still read by a phone at the size it is printed.
inline constexpr int StampQrMaxVersion = 10;

// Makes what drawing the stamp needs beforehand: its font, and the symbol of its QR address
// (encoded by the stamp module). Empty when the stamp can be drawn; otherwise why not, in words
// for the user. Never throws; safe from any thread.
QString PrepareStampDrawing(TPrintStamp& stamp);

// The document with the stamp line along the bottom edge of every page as printed (its rotation
// and crop box honoured), the QR code beside it at the bottom right, both on one white plate, and
// the watermark across each page in light grey outlined in white. The page's content is confined
// (between q and Q, or in a form of its own where a reader might stop reading it), so that the
// stamp, drawn after it, starts from a clean state in every reader. Annotations that readers
// refuse are left out (annotationsLeftOut). The overlay is drawn with DrawPrintStamp into a
// small PDF whose pages become forms on the document's pages: the stamp line is text in an
// embedded subset of the stamp's font, the code vector squares; the document's fonts, vectors and
// images stay as they are. Encrypted documents that open without a password stay encrypted. A
// document that cannot be rewritten, or a stamp that cannot be drawn, gives an error saying why,
// and no PDF. An empty stamp gives the document as it is (nothing appended). Never throws.
PdfStampResult StampPdf(QByteArrayView pdf, const TPrintStamp& stamp);
