// Loading the PDF engine module. The loader is process-wide, so the cases run in order:
// nothing loaded yet, failed loads, then a good load.
#include "ErrorOf.h"
#include "PdfControl.h"
#include "PdfDocument.h"
#include "PdfEngineModule.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "VexloError.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <functional>

// Creating a TPdfControl is what loads the engine in these cases, from the folder last given to
// setPDFiumDllDir; pdfium() and TPdfDocument use what is loaded and otherwise fail with a text
// that errorOf hands back. Qt Test runs the slots as declared, and the last one leaves the engine
// loaded, so a case that expects isPDFiumLoaded to be false has to stand before it. The folder
// setting outlives a case too, so each case sets its own.
class TestPdfEngineLoader : public QObject {
    Q_OBJECT

private slots:
    void callWhileNotLoaded();
    void failedLoad_data();
    void failedLoad();
    void secondViewerAfterFailedLoadTriesAgain();

private:
    // A member, since failedLoad_data returns before failedLoad uses the folders made here, and
    // the last slot needs the missing folder again.
    QTemporaryDir m_dir;
};

namespace {

// The two-argument arg fills %2 and %3 in one pass, so a percent sign in the reason cannot be
// taken for the path's place.
QString systemError(int code, const QString& reason, const QString& path)
{
    return QStringLiteral("System Error.  Code: %1.\r\n%2.\n\n%3").arg(code).arg(reason, path);
}

}

void TestPdfEngineLoader::callWhileNotLoaded()
{
    QVERIFY(!isPDFiumLoaded());
    setPDFiumDllDir(QString());
    QCOMPARE(PDFiumDllDir(), programFolder() + QStringLiteral("/x86"));

    const QString notLoaded = QStringLiteral("libpdfium.so is not loaded");
    QCOMPARE(errorOf([] { pdfium(); }), notLoaded);
    // The bytes start like a PDF, yet the missing engine is what gets reported, before their
    // content is judged.
    QCOMPARE(errorOf([] { TPdfDocument document(QByteArray("%PDF-1.4")); }), notLoaded);
}

void TestPdfEngineLoader::failedLoad_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QVERIFY(m_dir.isValid());

    const QString missing = m_dir.filePath(QStringLiteral("missing"));
    QDir().mkpath(missing);
    QTest::newRow("missing file") << missing
                                  << systemError(ENOENT,
                                         QStringLiteral(
                                             "cannot open shared object file: No such file or directory"),
                                         missing + QStringLiteral("/libpdfium.so"));

    const QString garbage = m_dir.filePath(QStringLiteral("garbage"));
    // The file exists but does not start with the ELF magic, so dlopen finds it and refuses it:
    // ENOEXEC where the row above has ENOENT.
    writeTestFile(garbage + QStringLiteral("/libpdfium.so"), QByteArray(4096, 'x'));
    QTest::newRow("not a module") << garbage
                                  << systemError(ENOEXEC, QStringLiteral("invalid ELF header"),
                                         garbage + QStringLiteral("/libpdfium.so"));

    // A trailing separator is not doubled.
    QTest::newRow("entry point missing")
        << QStringLiteral(VEXLO_PARTIAL_ENGINE_DIR "/")
        << QStringLiteral("Symbol \"vxpdf_text_free\" was not found in libpdfium.so");
}

void TestPdfEngineLoader::failedLoad()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);

    setPDFiumDllDir(folder);
    QCOMPARE(errorOf([] { TPdfControl viewer; }), expected);
    QVERIFY(!isPDFiumLoaded());
    QCOMPARE(errorOf([] { pdfium(); }), QStringLiteral("libpdfium.so is not loaded"));
    // The module that lacked an entry point is not left loaded.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("libpdfium.so")));
    // RTLD_NOLOAD loads nothing: it gives a handle only for a module already in the process, so
    // null means the failed load let go of it.
    QVERIFY(!dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD));
}

void TestPdfEngineLoader::secondViewerAfterFailedLoadTriesAgain()
{
    // Fails once more right before the good load, so the success below is a retry even when this
    // slot runs alone.
    setPDFiumDllDir(m_dir.filePath(QStringLiteral("missing")));
    QVERIFY(!errorOf([] { TPdfControl viewer; }).isEmpty());

    setPDFiumDllDir(QStringLiteral(VEXLO_ENGINE_DIR));
    TPdfControl first;
    QVERIFY(isPDFiumLoaded());

    // Loaded once per process: a later viewer does not look at the folder again.
    setPDFiumDllDir(m_dir.filePath(QStringLiteral("missing")));
    TPdfControl second;
    QVERIFY(isPDFiumLoaded());
    QVERIFY(pdfium().open != nullptr);
}

QTEST_MAIN(TestPdfEngineLoader)
#include "tst_pdfengine_loader.moc"
