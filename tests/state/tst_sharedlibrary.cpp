/*
 * Checks loadEntryPoints(), which opens a shared library, lets a callback resolve functions into a
 * struct of pointers, and returns that struct, or null if the library or a requested entry is
 * absent. zlib serves as the real library.
 */
#include "SharedLibrary.h"

#include <QTest>

namespace {

// zlib is on every system this program runs on, and always beside Qt.
struct ZlibApi {
    // Each pointer type must match the zlib function exactly, since a symbol looked up by name
    // carries no type to check against.
    const char* (*version)() = nullptr;
    unsigned long (*adler32)(unsigned long, const unsigned char*, unsigned) = nullptr;
};

} // namespace

class TestSharedLibrary : public QObject {
    Q_OBJECT

private slots:
    void loadsEntryPoints();
    void missingLibraryOrEntryGivesNull_data();
    void missingLibraryOrEntryGivesNull();
};

void TestSharedLibrary::loadsEntryPoints()
{
    // Held for the rest of the run, as its callers do.
    static const ZlibApi* const api = loadEntryPoints<ZlibApi>(
        "libz.so.1", [](const SharedLibrary& library, ZlibApi& entries, const char*& missing) {
            library.resolve("zlibVersion", entries.version, missing);
            library.resolve("adler32", entries.adler32, missing);
        });
    QVERIFY(api);
    QVERIFY(api->version()[0] == '1');
    const unsigned char text[] = "Wikipedia";
    // An Adler-32 sum starts from 1. The length 9 leaves out the terminating zero of the array;
    // counting it would change the sum.
    QCOMPARE(api->adler32(1, text, 9), 0x11E60398UL);
}

void TestSharedLibrary::missingLibraryOrEntryGivesNull_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("no such library") << QByteArray("libvexlo-absent.so.9") << QByteArray("zlibVersion");
    // The library opens here, so null must come from the unresolved entry alone.
    QTest::newRow("no such entry point") << QByteArray("libz.so.1") << QByteArray("vexlo_absent");
}

void TestSharedLibrary::missingLibraryOrEntryGivesNull()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, entry);
    const ZlibApi* api = loadEntryPoints<ZlibApi>(
        file.constData(), [&](const SharedLibrary& library, ZlibApi& entries, const char*& missing) {
            library.resolve(entry.constData(), entries.version, missing);
        });
    QVERIFY(!api);

    const SharedLibrary library(file);
    // Only the absent library reaches the check that the error text names the file. In the other
    // row zlib loads and there is no load error to examine.
    if (!library.isLoaded())
        QVERIFY(library.errorText().contains(QString::fromLatin1(file)));
}

QTEST_GUILESS_MAIN(TestSharedLibrary)
#include "tst_sharedlibrary.moc"
