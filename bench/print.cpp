// Print benchmark helper: make a text PDF, print it to a CUPS queue through the document
// printer (stamped or not), or draw it through the QPainter path into a file at a given
// resolution.
#include "PdfDocument.h"
#include "PdfDocumentPrinter.h"
#include "PdfStamp.h"
#include "PdfEngineModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <sys/resource.h>

namespace {

int make(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page)
            writer.newPage();
        for (int line = 0; line < 60; ++line)
            painter.drawText(QPointF(20, 20 + line * 12),
                QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog.")
                    .arg(page + 1)
                    .arg(line));
        painter.drawEllipse(QRectF(300, 600, 150, 100));
    }
    return 0;
}

// The example configuration's stamp, code included, as it comes out for a print; print.sh looks
// for its id.
const TPrintStamp BenchStamp {
    QStringLiteral("Cópia controlada nº 1 de sem limite - Manual do operador - impressa por Łukasz "
                   "Nguyễn em 01/03/2026 10:05 - posto-04 - bench-6f1c2b9e-1d2a-4c3b-9a8e"),
    QStringLiteral("CÓPIA CONTROLADA"),
    QStringLiteral("https://ged.example.com.br/documento/7?copia=bench-6f1c2b9e-1d2a-4c3b-9a8e")
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("make"))
        return make(args[2], args[3].toInt());
    InitPDFium();
    const bool stamped = args.size() >= 4 && args[1] == QLatin1String("queue-stamped");
    if (args.size() >= 4 && (args[1] == QLatin1String("queue") || stamped)) {
        TPdfDocument document(readAll(args[3]));
        QPrinter printer(QPrinterInfo::printerInfo(args[2]), QPrinter::HighResolution);
        QElapsedTimer timer;
        timer.start();
        TPdfDocumentPrinter impressora(&document, printer);
        PdfStampResult result;
        if (stamped) {
            result = StampPdf(document.bytes(), BenchStamp);
            if (!result.ok()) {
                std::fprintf(stderr, "%s\n", qPrintable(result.error));
                return 1;
            }
            impressora.SetStamp(BenchStamp, result);
        }
        impressora.Print();
        std::printf("handed_ms=%lld\n", timer.elapsed());
        // The stamped job as handed over, for print.sh to read its text (the queue's filters
        // re-encode the embedded fonts without their map back to the text).
        if (stamped && args.size() >= 5) {
            QFile job(args[4]);
            if (!job.open(QIODevice::WriteOnly))
                return 1;
            for (const QByteArrayView piece : result.pieces(document.bytes()))
                job.write(piece.data(), piece.size());
        }
        return 0;
    }
    if (args.size() >= 6 && args[1] == QLatin1String("file")) {
        TPdfDocument document(readAll(args[2]));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(args[3]);
        printer.setResolution(args[4].toInt());
        TPdfDocumentPrinter impressora(&document, printer);
        impressora.Print(0, args[5].toInt() - 1);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak_kib=%ld\n", usage.ru_maxrss);
        return 0;
    }
    std::fprintf(stderr,
        "usage: bench_print make FILE PAGES | queue PRINTER FILE | queue-stamped PRINTER FILE [JOB] | file "
        "PDF OUT DPI PAGES\n");
    return 2;
}
