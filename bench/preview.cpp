// Preview benchmark helper.
//   bench_preview make FILE PAGES   writes a PDF of PAGES text pages
//   bench_preview view FILE WIDTH   opens FILE in the viewer and paints its first page at
//                                   WIDTH pixels; prints the phases and the peak memory
#include "PdfControl.h"
#include "ProcStatus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStyle>
#include <QTextStream>
#include <cstdio>

namespace {

int make(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(10);
    QFont heading = body;
    heading.setPixelSize(18);
    heading.setBold(true);
    const QString sentence
        = QStringLiteral("Documento liberado para impressão controlada, linha %1 da página %2; "
                         "texto de preenchimento para dar corpo à página.");
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.setFont(heading);
        painter.drawText(QPointF(56, 70), QStringLiteral("Relatório %1").arg(page));
        painter.setFont(body);
        for (int line = 0; line < 60; ++line)
            painter.drawText(QPointF(56, 100 + line * 12), sentence.arg(line + 1).arg(page));
        painter.drawRect(QRectF(40, 40, 515, 762));
        painter.fillRect(QRectF(420, 50, 120, 30), QColor(200, 220, 255));
    }
    return painter.end() ? 0 : 1;
}

int view(const QString& path, int width)
{
    QElapsedTimer timer;
    timer.start();
    TPdfControl viewer;
    const qint64 loaded = timer.nsecsElapsed();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    viewer.OpenPdfFromStream(file);
    const qint64 opened = timer.nsecsElapsed();

    // A4 is taller than the viewer, so the page gets the width beside the scroll bar.
    viewer.resize(width + viewer.verticalScrollBar()->sizeHint().width(), 700);
    const QPixmap shown = viewer.viewport()->grab();
    const qint64 painted = timer.nsecsElapsed();

    std::printf("pages=%d page_width=%d shown=%dx%d\n", viewer.pageCount(), viewer.pagePixelSize().width(),
        shown.width(), shown.height());
    std::printf("load_ms=%.1f open_ms=%.1f paint_ms=%.1f\n", loaded / 1e6, (opened - loaded) / 1e6,
        (painted - opened) / 1e6);
    std::printf("peak_kib=%ld\n", selfStatusKiB("VmHWM:"));
    return viewer.pagePixelSize().width() == width ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("make"))
        return make(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("view"))
        return view(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: bench_preview make FILE PAGES | view FILE WIDTH\n");
    return 2;
}
