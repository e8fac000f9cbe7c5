/*
 * Builds small PDF files in memory and passes PDFs through the external qpdf program. Page
 * descriptions are drawn one after another into a byte array, and the numbered variant only fills
 * such a list and hands it on. The qpdf step works on files in a temporary folder that goes away
 * on return, and a failure there ends the whole test program.
 */
#include "TestFolder.h"
#include "PdfFixtures.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

QByteArray makePdf(const QList<FixturePage>& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // One device unit per point, so the lines land where the test says.
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page comes into being when the painter begins, so its size and orientation must be
    // set before that.
    if (!pages.isEmpty()) {
        writer.setPageSize(pages.first().size);
        writer.setPageOrientation(pages.first().orientation);
    }
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pages[i].size);
            writer.setPageOrientation(pages[i].orientation);
            writer.newPage();
        }
        for (const auto& [at, text] : pages[i].lines)
            painter.drawText(at, text);
    }
    // Ending the painter writes the rest of the PDF into the buffer; bytes returned earlier would
    // be incomplete.
    painter.end();
    return bytes;
}

QByteArray makeNumberedPdf(int count)
{
    QList<FixturePage> pages;
    for (int i = 1; i <= count; ++i)
        pages.append({ QPageSize(QPageSize::A4), QPageLayout::Portrait,
            { { QPointF(72, 72), QStringLiteral("Page %1").arg(i) } } });
    return makePdf(pages);
}

QByteArray runQpdf(const QByteArray& pdf, const QStringList& arguments)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    writeTestFile(in, pdf);
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), QStringList() << arguments << in << out);
    // qpdf exits with 3 when it only warns, so warnings are fatal here as well.
    if (!qpdf.waitForFinished(60000) || qpdf.exitStatus() != QProcess::NormalExit || qpdf.exitCode() != 0)
        qFatal("qpdf failed: %s", qpdf.readAllStandardError().constData());
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly))
        qFatal("qpdf wrote no %s", qPrintable(out));
    return result.readAll();
}
