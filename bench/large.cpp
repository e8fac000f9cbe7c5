// Large-document benchmark helper.
//   bench_large make FILE MEGABYTES
//       writes a scanned-like PDF of about that size (writeScannedPdf)
//   bench_large run BASEURL COMPANYTOKEN EMAIL PASSWORD STOREDNAME QUEUE CURLOUT
//       signs in, downloads the stored file with curl (same address and tokens, into CURLOUT)
//       and through the service operation as the main window does, opens it in the print
//       window as the main window does, times its first page on screen, prints it once, stamped
//       as the example configuration stamps prints, to QUEUE through the window's print action
//       with the dialog answered, and prints:
//       curl_us= download_us= firstpage_us= page_width= handover_us= job= pages= peak_kib=
#include "BenchSession.h"
#include "Dialogs.h"
#include "GEDDocumento.h"
#include "GV.h"
#include "PdfControl.h"
#include "PdfFixtures.h"
#include "PdfStamp.h"
#include "PrintSession.h"
#include "ProcStatus.h"
#include "RestClient.h"
#include "ServiceCall.h"
#include "ServiceGED.h"
#include "UrlEncoding.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

int fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "bench_large: %s%s\n", what, qPrintable(detail));
    return 1;
}

int run(char** argv)
{
    const QString baseUrl = QString::fromLocal8Bit(argv[2]);
    const QString companyToken = QString::fromLocal8Bit(argv[3]);
    const QString stored = QString::fromLocal8Bit(argv[6]);
    const QString queue = QString::fromLocal8Bit(argv[7]);
    const QString curlOut = QString::fromLocal8Bit(argv[8]);

    const QTemporaryDir folder;
    if (!startBenchSession(folder, baseUrl, companyToken, QStringLiteral("bench-large-1")))
        return fail("no temporary folder");
    const TLoginResult login
        = TServiceGED::Login(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    if (login.login != TLogin::Entrou)
        return fail("the sign-in did not succeed");
    TServiceGED::GuardarSessao(login.answer);

    // curl first, with the same address as it goes on the wire and the same tokens (on its
    // standard input, never on a command line).
    const QString address
        = gv().BaseURL() + QStringLiteral("/fileserver/download/?nomearquivo=") + escapeQueryValue(stored);
    // A backslash in a quoted value of curl's configuration starts an escape.
    const QByteArray wire = wireAddress(normalizeAddress(address)).replace("\\", "\\\\");
    const QByteArray curlConfig = "url = \"" + wire + "\"\nheader = \"companytoken: " + companyToken.toUtf8()
        + "\"\nheader = \"authorization: Bearer " + gv().TokenAuth().toUtf8() + "\"\noutput = \""
        + curlOut.toUtf8() + "\"\n";
    QProcess curl;
    QElapsedTimer timer;
    // Each download starts with nothing of the one before waiting to be written to disk.
    ::sync();
    timer.start();
    curl.start(QStringLiteral("curl"), { QStringLiteral("-sSf"), QStringLiteral("-K"), QStringLiteral("-") });
    curl.write(curlConfig);
    curl.closeWriteChannel();
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
        return fail("curl failed: ", QString::fromLocal8Bit(curl.readAllStandardError()));
    const qint64 curlNs = timer.nsecsElapsed();
    // Removed before the next download, so that the disk does not write curl's copy back meanwhile.
    const qint64 curlSize = QFileInfo(curlOut).size();
    QFile::remove(curlOut);
    ::sync();

    // The download as the main window makes it.
    timer.restart();
    std::unique_ptr<QIODevice> stream(TServiceGED::GetArquivoFromFileName(stored).release());
    const qint64 downloadNs = timer.nsecsElapsed();
    if (!stream || stream->size() != curlSize)
        return fail("the download is not the stored file");

    // The print window: first page on screen, then one print with the dialog confirmed.
    qint64 firstPageNs = -1;
    qint64 confirmedNs = -1;
    qint64 answeredNs = -1;
    int pageWidth = 0;
    int pages = 0;
    TDialogs::setPrintDialogAnswerer([&](QPrintDialog& dialog) {
        dialog.printer()->setPrinterName(queue);
        dialog.printer()->setCopyCount(1);
        dialog.printer()->setPrintRange(QPrinter::AllPages);
        // The hand-over starts, as lp's does, with nothing waiting to be written to disk.
        ::sync();
        confirmedNs = timer.nsecsElapsed();
        return int(QDialog::Accepted);
    });
    TDialogs::setMessageAnswerer([](QWidget*, const TDialogs::Message& message) {
        std::fprintf(stderr, "bench_large: message: %s\n", qPrintable(message.text));
    });
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        auto* viewer = window->findChild<TPdfControl*>(QStringLiteral("FPDFCtrl"));
        if (firstPageNs < 0) {
            // The first paints ask for the page; it is shown once its part in view has come.
            viewer->viewport()->grab();
            if (!viewer->visiblePartReady())
                return;
            firstPageNs = timer.nsecsElapsed();
            pageWidth = viewer->pagePixelSize().width();
            pages = viewer->pageCount();
            return;
        }
        if (confirmedNs < 0) {
            auto* action = window->findChild<QAction*>(QStringLiteral("actImprimir"));
            action->trigger();
            return;
        }
        if (answeredNs >= 0) {
            poll.stop();
            window->close();
        }
    });
    poll.start();
    timer.restart();
    TServiceCall chamada;
    TDocumentoPendente documento;
    documento.permiteVisualizar = true;
    documento.permiteSelImpressora = true;
    TPrintSession sessao(documento, chamada, nullptr, nullptr);
    // The hand-over has ended when the session says the job went.
    QObject::connect(&sessao, &TPrintSession::entregue, &poll, [&] { answeredNs = timer.nsecsElapsed(); });
    sessao.setCarimbo([](const TImpressao&, int) {
        return TPrintStamp { QStringLiteral("Cópia controlada nº 1 de sem limite - Contrato digitalizado - "
                                            "impressa por Ana Souza em 01/03/2026 10:05 - "
                                            "6f1c2b9e-1d2a-4c3b-9a8e-0f5d6c7b8a91"),
            QStringLiteral("CÓPIA CONTROLADA") };
    });
    AbrirPDFDocumento(sessao, stream.get());
    stream.reset();
    if (answeredNs < 0 || confirmedNs < 0)
        return fail("the print was not made");
    std::printf("curl_us=%lld download_us=%lld firstpage_us=%lld page_width=%d handover_us=%lld pages=%d "
                "peak_kib=%ld\n",
        curlNs / 1000, downloadNs / 1000, firstPageNs / 1000, pageWidth, (answeredNs - confirmedNs) / 1000,
        pages, selfStatusKiB("VmHWM:"));
    return 0;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc >= 4 && QByteArrayView(argv[1]) == "make") {
        const int pages = writeScannedPdf(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
        if (!pages)
            return fail("cannot write ", QString::fromLocal8Bit(argv[2]));
        std::printf("pages=%d\n", pages);
        return 0;
    }
    if (argc >= 9 && QByteArrayView(argv[1]) == "run")
        return run(argv);
    std::fprintf(stderr,
        "usage: bench_large make FILE MEGABYTES | run BASEURL COMPANYTOKEN EMAIL PASSWORD STOREDNAME QUEUE "
        "CURLOUT\n");
    return 2;
}
