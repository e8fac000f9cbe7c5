// A large scanned document downloaded from the substitute service and printed, stamped, through
// the print window on the virtual printer: the job arrives whole with its stamp, and the
// download's private file is gone once the window has closed and the stream is released.
#include "AppConfig.h"
#include "Dialogs.h"
#include "DocService.h"
#include "GEDDocumento.h"
#include "GV.h"
#include "PdfEngineModule.h"
#include "PdfFixtures.h"
#include "PdfStamp.h"
#include "PrintSession.h"
#include "ProgramFolder.h"
#include "QueueJobs.h"
#include "ServiceGED.h"
#include "SessionDriver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QString Queue = QStringLiteral("VexloPDF");

// Whether any descriptor or mapping of this process still holds the file (device, inode).
bool heldByProcess(dev_t device, ino_t inode)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st { };
        if (::stat(QFile::encodeName(fds.filePath(name)).constData(), &st) == 0 && st.st_dev == device
            && st.st_ino == inode)
            return true;
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    // "address perms offset major:minor inode path"
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[4].toULongLong() == inode && inode != 0) {
            const QList<QByteArray> dev = fields[3].split(':');
            if (dev.size() == 2 && makedev(dev[0].toUInt(nullptr, 16), dev[1].toUInt(nullptr, 16)) == device)
                return true;
        }
    }
    return false;
}

}

class TestPrintLarge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scannedDocumentPrintsWhole();

private:
    QTemporaryDir m_dir;
};

void TestPrintLarge::initTestCase()
{
    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    QVERIFY2(QPrinterInfo::availablePrinterNames().contains(Queue), "run scripts/start-printer.sh first");
    setProgramFolder(m_dir.path());
    // The stamp module is looked for in the program's folder.
    QVERIFY(QFile::link(QStringLiteral(VEXLO_PROGRAM_DIR "/") + QLatin1String(StampModuleName),
        m_dir.filePath(QLatin1String(StampModuleName))));
}

void TestPrintLarge::scannedDocumentPrintsWhole()
{
    DocServiceProcess service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    QVERIFY(QDir().mkpath(service.storageDir() + QStringLiteral("/digitalizados")));
    const QString stored = service.storageDir() + QStringLiteral("/digitalizados/contrato.pdf");
    const int pages = writeScannedPdf(stored, 50);
    QVERIFY(pages > 1);
    const qint64 size = QFileInfo(stored).size();

    AppConfig config;
    config.baseUrl = service.baseUrl();
    config.tokenCompany = service.companyToken();
    config.passphrase = QStringLiteral("Chave#2026!");
    setAppConfig(config);
    const TLoginResult login = TServiceGED::Login(
        QString::fromLatin1(DocServiceProcess::kAna), QString::fromLatin1(DocServiceProcess::kDemoPassword));
    QCOMPARE(login.login, TLogin::Entrou);
    TServiceGED::GuardarSessao(login.answer);

    std::unique_ptr<QIODevice> stream
        = TServiceGED::GetArquivoFromFileName(QStringLiteral("digitalizados\\contrato.pdf"));
    QVERIFY(stream);
    QCOMPARE(stream->size(), size);
    QCOMPARE(stream->pos(), 0);
    // A file of the account's alone, with no name anyone could open.
    auto* file = qobject_cast<QFileDevice*>(stream.get());
    QVERIFY(file);
    struct stat st { };
    QCOMPARE(::fstat(file->handle(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(st.st_nlink, nlink_t(0));
    QCOMPARE(st.st_uid, ::getuid());

    TDialogs::setPrintDialogAnswerer([](QPrintDialog& dialog) {
        QPrinter& printer = *dialog.printer();
        printer.setPrinterName(Queue);
        printer.setCopyCount(1);
        printer.setPrintRange(QPrinter::AllPages);
        return int(QDialog::Accepted);
    });
    QStringList messages;
    TDialogs::setMessageAnswerer(
        [&](QWidget*, const TDialogs::Message& message) { messages.append(message.text); });
    const int before = lastJobId(Queue);
    bool printed = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        if (!printed) {
            printed = true;
            window->findChild<QAction*>(QStringLiteral("actImprimir"))->trigger();
            return;
        }
        if (auto* documento = qobject_cast<TfrmGED_Documento*>(window); documento && documento->Imprimindo())
            return;
        poll.stop();
        window->close();
    });
    poll.start();
    const QString id = QStringLiteral("6f1c2b9e-1d2a-4c3b-9a8e-0f5d6c7b8a91");
    TServiceCall chamada;
    TPrintSession sessao(documentoComRegras(0, 0, true, true), chamada, nullptr, nullptr);
    sessao.setCarimbo([&](const TImpressao&, int) {
        return TPrintStamp { QStringLiteral("Cópia controlada nº 1 - Contrato - ") + id,
            QStringLiteral("CÓPIA CONTROLADA"),
            QStringLiteral("https://ged.example/documento/7?copia=") + id };
    });
    const int impressoes = AbrirPDFDocumento(sessao, stream.get());
    TDialogs::setPrintDialogAnswerer({});
    TDialogs::setMessageAnswerer({});
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(impressoes, 1);

    // The window has closed; the caller releases the stream, and nothing of the file is left.
    QVERIFY(heldByProcess(st.st_dev, st.st_ino));
    stream.reset();
    QVERIFY(!heldByProcess(st.st_dev, st.st_ino));

    const QList<int> jobs = jobsAfter(Queue, before);
    QCOMPARE(jobs.size(), 1);
    const QueueJob job = queueJob(jobs.first());
    // The queue received the whole file and the stamp's update after it (in kilobytes).
    const qint64 kilobytes = job["job-k-octets"].toLongLong();
    QVERIFY2(kilobytes >= (size + 1023) / 1024 && kilobytes <= size / 1024 + 64,
        qPrintable(QString::number(kilobytes)));
    const QString output = waitForOutput(jobs.first());
    QVERIFY2(!output.isEmpty(), "the virtual printer wrote nothing");
    const auto remove = qScopeGuard([&] { QFile::remove(output); });
    QCOMPARE(pdfPageTexts(output).size(), pages);
    // The stamp on the first and the last page: its code, read as a phone reads it. (The queue's
    // filters re-encode the stamp's font without its map back to the text.)
    for (const int page : { 1, pages }) {
        QTemporaryDir dir;
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
            { QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                QString::number(page), QStringLiteral("-l"), QString::number(page),
                QStringLiteral("-singlefile"), QStringLiteral("-png"), output,
                dir.filePath(QStringLiteral("page")) });
        QVERIFY(render.waitForFinished(120000));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
            { QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Sqrcode.enable"), dir.filePath(QStringLiteral("page.png")) });
        QVERIFY(zbar.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(),
            QStringLiteral("https://ged.example/documento/7?copia=") + id);
    }
}

QTEST_MAIN(TestPrintLarge)
#include "tst_printlarge.moc"
