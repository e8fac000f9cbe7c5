// Responsiveness benchmark helper: the longest gap of a 10 ms heartbeat on the GUI thread while
//   refresh   - the main window refreshes ROWS pending rows (signed in through its own dialog)
//   notices   - 20 print outcomes told and a refresh, on a desktop without a notification service
//   download  - the stored file STOREDNAME comes down as the main window fetches it
//   print     - the print window stamps a 100-page document and hands it to QUEUE
//   silent    - a list request waits on a peer that never answers, then is cancelled
//   follow    - a job on the slow test device (VexloTest-Slow) is followed to its end
//   bench_responsiveness run BASEURL COMPANYTOKEN EMAIL PASSWORD STOREDNAME QUEUE
// prints one "case=NAME gap_ms=N detail=..." line per case.
#include "AvisosDesktop.h"
#include "BenchSession.h"
#include "CupsJob.h"
#include "DesktopNotifier.h"
#include "Dialogs.h"
#include "GEDDocumento.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "Heartbeat.h"
#include "JobFollower.h"
#include "PdfFixtures.h"
#include "PdfStamp.h"
#include "PrintSession.h"
#include "RefreshWatch.h"
#include "RepositoryImages.h"
#include "ServiceCall.h"
#include "ServiceGED.h"
#include "WindowSignIn.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <arpa/inet.h>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "bench_responsiveness: %s%s\n", what, qPrintable(detail));
    return 1;
}

void report(const char* name, qint64 gapMs, const QString& detail)
{
    std::printf("case=%s gap_ms=%lld detail=%s\n", name, gapMs, qPrintable(detail));
    std::fflush(stdout);
}

int run(char** argv)
{
    const QString baseUrl = QString::fromLocal8Bit(argv[2]);
    const QString companyToken = QString::fromLocal8Bit(argv[3]);
    const QString email = QString::fromLocal8Bit(argv[4]);
    const QString password = QString::fromLocal8Bit(argv[5]);
    const QString stored = QString::fromLocal8Bit(argv[6]);
    const QString queue = QString::fromLocal8Bit(argv[7]);

    const QTemporaryDir folder;
    if (!startBenchSession(folder, baseUrl, companyToken, QStringLiteral("bench-responsive-1")))
        return fail("no temporary folder");

    TdmRepository repository;
    TfrmGEDPrinterPrincipal window(ComporPrograma());
    if (!signInThroughWindow(window, email, password, 60000))
        return fail("the sign-in did not succeed");

    Heartbeat heartbeat;

    // The refresh the two-minute round makes, timed until its rows are painted in the grid: it
    // runs on a worker, so the call that starts it returns long before.
    RefreshWatch watch(window);
    heartbeat.start();
    const bool painted = watch.refresh(60000);
    heartbeat.stop();
    if (!painted)
        return fail("the refreshed rows were not painted within 60 s");
    report("refresh", heartbeat.longestGapMs(),
        QStringLiteral("%1 rows").arg(window.tbDocumentos() ? window.tbDocumentos()->RecordCount() : 0));

    // Notices with nobody to take them: each goes out and is dropped, and nothing waits for it.
    {
        constexpr int notices = 20;
        int answered = 0;
        int delivered = 0;
        TDesktopNotifier* notifier = window.Avisos()->Notificador();
        QObject counter;
        QObject::connect(notifier, &TDesktopNotifier::failed, &counter, [&answered] { ++answered; });
        QObject::connect(notifier, &TDesktopNotifier::delivered, &counter, [&] {
            ++answered;
            ++delivered;
        });
        heartbeat.start();
        for (int i = 0; i < notices; ++i)
            window.Avisos()->AvisarDesfecho(queue, QStringLiteral("abortada"), QStringLiteral("bench"));
        window.AtualizarLista();
        QElapsedTimer waited;
        waited.start();
        while (answered < notices && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        heartbeat.stop();
        report("notices", heartbeat.longestGapMs(),
            QStringLiteral("%1 of %2 answered in %3 ms, %4 shown, %5")
                .arg(answered)
                .arg(notices)
                .arg(waited.elapsed())
                .arg(delivered)
                .arg(QDBusConnection::sessionBus().isConnected() ? "on a session bus" : "no session bus"));
    }

    // The download, off the GUI thread, its progress shown here as the window shows it.
    TServiceCall call;
    QString progress;
    std::unique_ptr<QIODevice> stream;
    QThread* gui = QThread::currentThread();
    heartbeat.start();
    call.run(TServiceCall::Kind::Cancelable, QString(), [&] {
        stream = TServiceGED::GetArquivoFromFileName(stored, [&](qint64 received, qint64 total) {
            QMetaObject::invokeMethod(
                &call,
                [&progress, received, total] { progress = QStringLiteral("%1/%2").arg(received).arg(total); },
                Qt::QueuedConnection);
        });
        if (stream)
            stream->moveToThread(gui);
    });
    QApplication::processEvents();
    heartbeat.stop();
    report("download", heartbeat.longestGapMs(),
        QStringLiteral("%1 MB").arg(stream ? stream->size() / 1048576 : -1));
    stream.reset();

    // A 100-page document stamped and handed to the queue by the print window.
    QBuffer document;
    document.setData(makeNumberedPdf(100));
    document.open(QIODevice::ReadOnly);
    qint64 gap = -1;
    TDialogs::setPrintDialogAnswerer([&](QPrintDialog& dialog) {
        dialog.printer()->setPrinterName(queue);
        dialog.printer()->setCopyCount(1);
        dialog.printer()->setPrintRange(QPrinter::AllPages);
        heartbeat.start();
        return int(QDialog::Accepted);
    });
    TDialogs::setMessageAnswerer([](QWidget*, const TDialogs::Message& message) {
        std::fprintf(stderr, "bench_responsiveness: message: %s\n", qPrintable(message.text));
    });
    QTimer poll;
    poll.setInterval(0);
    bool triggered = false;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* printWindow = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!printWindow || !printWindow->isVisible() || triggered)
            return;
        triggered = true;
        auto* action = printWindow->findChild<QAction*>(QStringLiteral("actImprimir"));
        action->trigger();
    });
    poll.start();
    TServiceCall chamada;
    TDocumentoPendente documento;
    documento.permiteVisualizar = true;
    documento.permiteSelImpressora = true;
    TPrintSession sessao(documento, chamada, nullptr, nullptr);
    // Measured until the print has ended, then the window closes.
    QObject::connect(&sessao, &TPrintSession::concluida, &poll, [&] {
        heartbeat.stop();
        gap = heartbeat.longestGapMs();
        poll.stop();
        if (QWidget* printWindow = QApplication::activeModalWidget())
            printWindow->close();
    });
    sessao.setCarimbo([](const TImpressao&, int) {
        return TPrintStamp { QStringLiteral(
                                 "Cópia controlada nº 1 de sem limite - Documento de 100 páginas - "
                                 "impressa por Ana Souza em 01/03/2026 10:05"),
            QStringLiteral("CÓPIA CONTROLADA") };
    });
    AbrirPDFDocumento(sessao, &document);
    if (gap < 0)
        return fail("the print was not made");
    report("print", gap, QStringLiteral("100 pages to %1").arg(queue));

    // A service that reads the request and never answers; the wait is left after 3 s.
    // Connections wait in the listen queue: the request goes out and nothing comes back.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (silent < 0 || ::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(silent, 8) != 0
        || ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail("cannot listen on loopback");
    gv().setBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port)));
    QTimer::singleShot(3000, &call, [&call] { call.cancel(); });
    heartbeat.start();
    QElapsedTimer left;
    left.start();
    const bool completed = call.run(TServiceCall::Kind::Cancelable, QString(),
        [] { TServiceGED::GetDocumentosPendentesImpressao(1, 1); });
    heartbeat.stop();
    report("silent", heartbeat.longestGapMs(),
        QStringLiteral("%1, left after %2 ms")
            .arg(completed ? "answered?" : "cancelled")
            .arg(left.elapsed()));
    ::close(silent);

    // A job followed from its hand-over to its end: the looks run on the follower's thread, at
    // most one request a second.
    const QByteArray slowPdf = makeNumberedPdf(3);
    const int slowJob
        = SubmitPdfJob(QStringLiteral("VexloTest-Slow"), { QByteArrayView(slowPdf) }, CupsJobOptions());
    heartbeat.start();
    QElapsedTimer followed;
    followed.start();
    {
        TJobFollower follower(QStringLiteral("VexloTest-Slow"), slowJob);
        QString outcome;
        QObject::connect(&follower, &TJobFollower::ended, &follower,
            [&outcome](JobOutcome o, const QString&, const QDateTime&) { outcome = OutcomeKey(o); });
        while (outcome.isEmpty() && followed.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        heartbeat.stop();
        const double seconds = followed.elapsed() / 1000.0;
        report("follow", heartbeat.longestGapMs(),
            QStringLiteral("job %1 %2: %3 requests in %4 s, never two within %5 ms (goal >= 1000)")
                .arg(slowJob)
                .arg(outcome.isEmpty() ? QStringLiteral("not ended") : outcome)
                .arg(follower.Requests())
                .arg(seconds, 0, 'f', 1)
                .arg(follower.ShortestSpacingMs()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc >= 8 && QByteArrayView(argv[1]) == "run")
        return run(argv);
    std::fprintf(
        stderr, "usage: bench_responsiveness run BASEURL COMPANYTOKEN EMAIL PASSWORD STOREDNAME QUEUE\n");
    return 2;
}
