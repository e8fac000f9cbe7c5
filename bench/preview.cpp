// Preview benchmark helper.
//   bench_preview make FILE PAGES   writes a PDF of PAGES text pages
//   bench_preview view FILE WIDTH   opens FILE in the viewer and paints the shown part of its
//                                   first page at WIDTH pixels; prints the phases and the peak
//                                   memory, and ends as soon as that part is painted
//   bench_preview running FILE WIDTH shows FILE, then ten times opens another copy of it from
//                                   memory, as the print window does after a download; prints
//                                   the time of each from the bytes to the first painted
//                                   screen, and their median; beside it, the engine alone
//                                   doing the same from a copy of the same bytes (opening it
//                                   and drawing that screen's band), in turns with the viewer
//   bench_preview whole FILE WIDTH RUNS renders the first page of FILE whole at WIDTH pixels,
//                                   opening its bytes (in memory) afresh each run, the engine
//                                   loaded once; prints the median
//   bench_preview scroll FILE WIDTH pages down from the first page to the end of the last;
//                                   prints the steps' times, the longest stall of the GUI
//                                   thread and the peak memory
#include "Heartbeat.h"
#include "PdfControl.h"
#include "PdfEngineModule.h"
#include "ProcStatus.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStyle>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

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

// Runs the event loop until the viewer has painted every band in view.
void waitPainted(TPdfControl& viewer, const std::function<void()>& action = {})
{
    bool painted = false;
    QEventLoop loop;
    const QMetaObject::Connection connection
        = QObject::connect(&viewer, &TPdfControl::visiblePartPainted, &loop, [&] {
              painted = true;
              loop.quit();
          });
    if (action)
        action();
    if (!painted)
        loop.exec();
    QObject::disconnect(connection);
}

void openSized(TPdfControl& viewer, const QString& path, int width, int height)
{
    // A4 is taller than the viewer, so the page gets the width beside the scroll bar.
    viewer.resize(width + viewer.verticalScrollBar()->sizeHint().width(), height);
    viewer.OpenPdfFromFile(path);
}

int view(const QString& path, int width, qint64 appNs, QElapsedTimer& timer)
{
    TPdfControl viewer;
    const qint64 loaded = timer.nsecsElapsed();
    openSized(viewer, path, width, 700);
    const qint64 opened = timer.nsecsElapsed();
    waitPainted(viewer, [&] { viewer.show(); });
    const qint64 painted = timer.nsecsElapsed();

    // The size only: grabbing the picture would time a second paint.
    const QSize shown = viewer.viewport()->size();
    std::printf("pages=%d page_width=%d shown=%dx%d\n", viewer.pageCount(), viewer.pagePixelSize().width(),
        shown.width(), shown.height());
    std::printf("app_ms=%.1f load_ms=%.1f open_ms=%.1f paint_ms=%.1f\n", appNs / 1e6, (loaded - appNs) / 1e6,
        (opened - loaded) / 1e6, (painted - opened) / 1e6);
    std::printf("peak_kib=%ld\n", selfStatusKiB("VmHWM:"));
    std::fflush(stdout);
    // Done once the page is on screen, as a converter is once the page is written: what is left
    // (the rest of the page, the tear-down) is not waited for.
    std::_Exit(viewer.pagePixelSize().width() == width ? 0 : 1);
}

// Lets the program idle, as a user reads: what the viewer renders ahead is done by then.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A program already running, its engine loaded and a document shown: each newly downloaded
// document is timed from its bytes in memory to its first screen painted.
int running(const QString& path, int width)
{
    TPdfControl viewer;
    openSized(viewer, path, width, 700);
    if (!viewer.isOpen())
        return 1;
    waitPainted(viewer, [&] { viewer.show(); });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray original = file.readAll();
    std::vector<double> times;
    std::vector<double> opens;
    std::vector<double> engine;
    for (int run = 0; run < 10; ++run) {
        idle(300);
        // The engine alone, at the machine's pace of the moment: a copy of the same bytes opened
        // and the same first screen's band drawn, once what the viewer renders ahead is done.
        const QSize page = viewer.pagePixelSize() * viewer.devicePixelRatioF();
        const QSize shown = viewer.viewport()->size() * viewer.devicePixelRatioF();
        {
            QByteArray copy(original.constData(), original.size());
            QElapsedTimer alone;
            alone.start();
            const TPdfDocument document(std::move(copy));
            document.renderPart(
                0, page, QRect(QPoint(0, 0), shown.boundedTo(page)), TPdfDocument::RenderMode::Screen);
            engine.push_back(alone.nsecsElapsed() / 1e6);
        }
        idle(300);
        // Bytes of their own, as a download's are: nothing shared with the last document.
        QByteArray bytes(original.constData(), original.size());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QElapsedTimer timer;
        timer.start();
        waitPainted(viewer, [&] {
            viewer.OpenPdfFromStream(buffer);
            opens.push_back(timer.nsecsElapsed() / 1e6);
        });
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (viewer.pagePixelSize().width() != width)
            return 1;
    }
    std::printf("running_runs_ms=");
    for (size_t i = 0; i < times.size(); ++i)
        std::printf("%s%.1f", i == 0 ? "" : ",", times[i]);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return (values[4] + values[5]) / 2;
    };
    std::printf("\nrunning_open_ms=%.1f\nrunning_engine_ms=%.1f\nrunning_first_screen_ms=%.1f\n",
        median(opens), median(engine), median(times));
    return 0;
}

// Our engine beside the reference ones: the same page, whole, from the same bytes in memory.
int whole(const QString& path, int width, int runs)
{
    InitPDFium();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray original = file.readAll();
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        QByteArray bytes(original.constData(), original.size());
        QElapsedTimer timer;
        timer.start();
        const TPdfDocument document(std::move(bytes));
        const QSizeF points = document.pageSize(0);
        const QImage image
            = document.render(0, QSize(width, int(std::lround(points.height() * width / points.width()))));
        if (image.width() != width)
            return 1;
        // The first run, untimed, warms up as the references' does.
        if (run > 0)
            times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    std::printf("ours_whole_ms=%.1f\n", n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2);
    return 0;
}

// Pages down from the first page to the end of the last, one screen a step, each step waiting
// until what it shows is painted; a 10 ms heartbeat on the GUI thread measures its stalls.
int scroll(const QString& path, int width)
{
    TPdfControl viewer;
    openSized(viewer, path, width, 700);
    waitPainted(viewer, [&] { viewer.show(); });

    Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer total;
    total.start();
    qint64 slowestNs = 0;
    int steps = 0;
    QScrollBar* bar = viewer.verticalScrollBar();
    while (viewer.currentPage() + 1 < viewer.pageCount() || bar->value() < bar->maximum()) {
        QElapsedTimer step;
        step.start();
        waitPainted(viewer, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(&viewer, &press);
        });
        slowestNs = std::max(slowestNs, step.nsecsElapsed());
        ++steps;
    }
    const qint64 totalNs = total.nsecsElapsed();
    heartbeat.stop();

    std::printf("steps=%d pages=%d last_page=%d\n", steps, viewer.pageCount(), viewer.currentPage() + 1);
    std::printf("scroll_total_ms=%.0f step_mean_ms=%.1f step_max_ms=%.1f longest_gap_ms=%lld\n",
        totalNs / 1e6, totalNs / 1e6 / std::max(1, steps), slowestNs / 1e6, heartbeat.longestGapMs());
    std::printf("cached_tiles=%d cache_mib=%.1f\n", viewer.tiles().cachedTiles(),
        viewer.tiles().cacheBytes() / 1048576.0);
    std::printf("peak_kib=%ld\n", selfStatusKiB("VmHWM:"));
    return viewer.currentPage() + 1 == viewer.pageCount() ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    const qint64 appNs = timer.nsecsElapsed();
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("make"))
        return make(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("view"))
        return view(args[2], args[3].toInt(), appNs, timer);
    if (args.size() == 5 && args[1] == QLatin1String("whole"))
        return whole(args[2], args[3].toInt(), args[4].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("running"))
        return running(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == QLatin1String("scroll"))
        return scroll(args[2], args[3].toInt());
    std::fprintf(stderr,
        "usage: bench_preview make FILE PAGES | view FILE WIDTH | running FILE WIDTH | whole FILE WIDTH RUNS "
        "| scroll FILE WIDTH\n");
    return 2;
}
