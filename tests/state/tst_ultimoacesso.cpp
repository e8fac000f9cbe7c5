/*
 * Checks that a TGV writes its remembered name and printer to a small text file in the program
 * folder, reads them back, and reports failures with exact messages. Each test runs between init,
 * which makes a fresh temporary folder and sets the passphrase the stored constants were made
 * with, and cleanup, which removes both the folder and a fixed nonce. A typical test prepares the
 * file, runs one save or load, then compares raw bytes or loads into a second TGV, so that values
 * left in memory cannot pass for stored ones. Two guard classes impose a file size limit or a
 * folder lock for one scope, and the results are compared after that scope ends.
 */
#include "AppConfig.h"
#include "Encrypt.h"
#include "ErrorOf.h"
#include "GV.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "VexloError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stored texts written under the passphrase "Chave#2026!" with the nonce 01 02 .. 08,
// computed with the openssl command line tool (see tst_encrypt).
const QByteArray kName = "AQIDBAUGBwhNtU9VTX4hydOdMimVdEbJBA=="; // alice@example.com
// Base64 of the 8 nonce bytes followed by one byte per character: 8 + 11 = 19 bytes give 28
// characters here. The equal nonce is why these constants share the start AQIDBAUGBw.
const QByteArray kPass = "AQIDBAUGBwgMLrFcqqqD1/vA4A=="; // S3nha!Forte
const QByteArray kDriver = "AQIDBAUGBwj33B12PSULonX+lcX8pN1M"; // HP LaserJet 4000
// The shortest stored text with a value: 9 bytes, the nonce and one more. The load rows use it as
// a wrong value that would show up as "A" if the wrong line were taken.
const QByteArray kA = "AQIDBAUGBwge"; // A

const QString kNameValue = QStringLiteral("alice@example.com");
const QString kPassValue = QStringLiteral("S3nha!Forte");
const QString kDriverValue = QStringLiteral("HP LaserJet 4000");

// Builds the expected system text from the errno value at run time, so the comparisons do not
// depend on the wording of one C library or locale.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file that cannot be opened gives a marker instead of an empty array, so it cannot be mistaken
// for an empty file in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void setValues(TGV& state, const QString& name, const QString& senha, const QString& impressora)
{
    state.setUser_Name_UltimoAcesso(name);
    state.setUser_Senha_UltimoAcesso(senha);
    state.setImpressoraPadrao(impressora);
}

// The order is name, password, printer; the expected lists in the tests must follow it.
QStringList values(const TGV& state)
{
    return { state.User_Name_UltimoAcesso(), state.User_Senha_UltimoAcesso(), state.ImpressoraPadrao() };
}

// Must stay below kName, kPass and kDriver: objects in one source file are initialised in the
// order of their definitions, and this one is built from those three. It is 43 + 35 + 41 = 119
// bytes long.
const QByteArray kFormerFile = "Name=" + kName + "\r\nPass=" + kPass + "\r\nDriver=" + kDriver + "\r\n";

// Tells a file rewritten in place, which keeps its inode, from one replaced by a new file under
// the same name. Gives 0 when stat fails.
ino_t inodeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Hidden and System matter here: without them a leftover temporary file with a leading dot, or a
// broken link, would not be listed and a check for leftovers would pass wrongly.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A file size limit in this process stands in for a disk that fills up: writes past it fail
// with EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    // The former limit and signal action are read before either is changed, since the destructor
    // puts both back. The limit counts for the whole process, so keep the scope down to the one
    // save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_former);
        struct sigaction ignore { };
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_formerAction);
        // Only the soft limit is lowered. Lowering the hard limit too would keep an ordinary
        // account from raising it again in the destructor.
        const rlimit limit { bytes, m_former.rlim_max };
        m_active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted before the signal action returns; in the other order a write in between
    // could end the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_former);
        ::sigaction(SIGXFSZ, &m_formerAction, nullptr);
    }
    // A copy would restore the former limit a second time, possibly while another guard is still
    // in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set; the test must then skip, because the save would
    // simply succeed.
    bool active() const { return m_active; }

private:
    rlimit m_former {};
    struct sigaction m_formerAction { };
    bool m_active = false;
};

// A folder where no new name may be made while its files stay writable, as an administrator
// locks a program folder down. Permission bits do not stop root, the immutable flag does.
class LockedFolder {
public:
    // Tries the lock that fits the account, then proves it with a probe file. The object must be
    // gone before the temporary folder is deleted, since a locked folder does not let its entries
    // be removed either.
    explicit LockedFolder(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        // Without the write bit on the folder, names can be neither added nor removed, while the
        // content of an existing file still follows that file's own permissions.
        if (::geteuid() != 0) {
            m_byMode = ::chmod(m_folder.constData(), 0555) == 0;
        } else {
            const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                int flags = 0;
                // The present flags are read first and one bit is added, so the other attributes
                // of the folder stay as they are. A file system without such flags fails here and
                // leaves m_byFlag false.
                if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                    flags |= FS_IMMUTABLE_FL;
                    m_byFlag = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
                }
                ::close(fd);
            }
        }
        // Locked only if a new name is really refused.
        const QByteArray probe = m_folder + "/probe";
        // O_EXCL makes the open fail on an existing name, so a success means that a new file was
        // really made and the folder is not locked.
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
        }
        // A refused probe alone is not enough: it counts only if one of the two locks was applied,
        // so an unrelated failure does not pass for a lock.
        m_locked = fd < 0 && (m_byMode || m_byFlag);
    }
    // Undoes only what the constructor managed to do, whether or not locked() was true, as a lock
    // may have been applied without proving effective.
    ~LockedFolder()
    {
        if (m_byMode)
            ::chmod(m_folder.constData(), 0700);
        if (m_byFlag) {
            const int fd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                // Clears the one bit that was added, again starting from the flags as they are
                // now.
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    bool locked() const { return m_locked; }

private:
    // Kept in the encoded form that the system calls take, since the destructor needs the path
    // again.
    QByteArray m_folder;
    bool m_byMode = false;
    bool m_byFlag = false;
    bool m_locked = false;
};

} // namespace

// Qt Test finds the private slots by name: init and cleanup surround each test function, once per
// data row, and a slot ending in _data supplies the rows for the slot named before the suffix.
class TestUltimoAcesso : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveWritesExactBytes();
    void saveOfEmptyValues();
    void saveThenLoadInAnotherState();
    void storedPasswordDroppedAtNextSave();
    void load_data();
    void load();
    void missingFileKeepsValues();
    void unreadableFile_data();
    void unreadableFile();
    void unwritableFile_data();
    void unwritableFile();
    void failedWriteIsReported();
    void failedWriteKeepsFormerValues();
    void saveReplacesTheFileWhole_data();
    void saveReplacesTheFileWhole();
    void lockedFolder_data();
    void lockedFolder();

private:
    // Optional so that each test can get a new folder: emplace makes it, reset deletes it with its
    // content.
    std::optional<QTemporaryDir> m_dir;
    // Where the save and load look for the file as long as the program folder is the one set by
    // init.
    QString m_path;
};

// The program folder and the configuration are process-wide settings, so they are set again for
// each test; unwritableFile, for one, moves the program folder elsewhere. If the folder is not
// valid the test function does not run.
void TestUltimoAcesso::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    setProgramFolder(m_dir->path());
    m_path = m_dir->filePath(QStringLiteral("VexloGED.cfg"));
    AppConfig config;
    config.passphrase = QStringLiteral("Chave#2026!");
    setAppConfig(config);
}

// Runs after a failed test too, so the fixed nonce of saveWritesExactBytes cannot leak into
// saveThenLoadInAnotherState, which needs nonces that differ.
void TestUltimoAcesso::cleanup()
{
    TEncrypt::setNonceSource({});
    m_dir.reset();
}

void TestUltimoAcesso::saveWritesExactBytes()
{
    // A longer former file: the save must truncate it.
    writeTestFile(m_path, QByteArray(500, 'x'));
    // Fills in the nonce 01 02 .. 08 that the constants were computed with; with a random one the
    // bytes of the file could not be compared.
    TEncrypt::setNonceSource([](unsigned char* nonce) {
        for (int i = 0; i < 8; ++i)
            nonce[i] = static_cast<unsigned char>(i + 1);
    });
    TGV state;
    // The ends carry a tab, line breaks and the control characters 01 and 1F besides blanks.
    // QString::trimmed would leave 01 and 1F in place, so the printer name shows that the stored
    // text is cut more widely than that.
    setValues(state, QStringLiteral("  alice@example.com "), QStringLiteral("\tS3nha!Forte\r\n"),
        QStringLiteral("\x01HP LaserJet 4000\x1F "));
    state.SaveUltimoAcesso();

    // The password is never stored.
    QCOMPARE(readFile(m_path), "Name=" + kName + "\r\nPass=\r\nDriver=" + kDriver + "\r\n");
    // Stored trimmed, kept as they were in memory.
    QCOMPARE(values(state),
        QStringList({ QStringLiteral("  alice@example.com "), QStringLiteral("\tS3nha!Forte\r\n"),
            QStringLiteral("\x01HP LaserJet 4000\x1F ") }));
}

void TestUltimoAcesso::saveOfEmptyValues()
{
    TGV state;
    setValues(state, QString(), QStringLiteral("   "), QString());
    state.SaveUltimoAcesso();
    // An empty value is stored as nothing after the equals sign, not as an encrypted empty text,
    // which would still carry the 8 nonce bytes.
    QCOMPARE(readFile(m_path), QByteArray("Name=\r\nPass=\r\nDriver=\r\n"));

    TGV other;
    // Starting from "old" tells a value cleared by the load from one that was never touched.
    setValues(other, QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"));
    other.LoadUltimoAcesso();
    QCOMPARE(values(other), QStringList({ QString(), QString(), QString() }));
}

void TestUltimoAcesso::saveThenLoadInAnotherState()
{
    TGV state;
    // Beyond ASCII on purpose, and with inner blanks, which must survive while the outer ones are
    // trimmed.
    setValues(state, QStringLiteral(" joão.silva@empresa.com.br "), QStringLiteral("pa ss=word+/"),
        QStringLiteral("Impressora do 2º andar — financeiro"));
    state.SaveUltimoAcesso();
    const QByteArray first = readFile(m_path);
    state.SaveUltimoAcesso();
    // Both saves hold the same values, so only the nonce can make the files differ.
    QVERIFY(readFile(m_path) != first); // a fresh nonce each time

    TGV other;
    other.LoadUltimoAcesso();
    // The em dash is in WINDOWS-1252; "º" too.
    QCOMPARE(values(other),
        QStringList({ QStringLiteral("joão.silva@empresa.com.br"), QString(),
            QStringLiteral("Impressora do 2º andar — financeiro") }));
}

// A file written by an earlier version holds the password: it still loads, and the next save
// leaves it out.
void TestUltimoAcesso::storedPasswordDroppedAtNextSave()
{
    writeTestFile(m_path, kFormerFile);
    TGV state;
    state.LoadUltimoAcesso();
    QCOMPARE(values(state), QStringList({ kNameValue, kPassValue, kDriverValue }));
    state.SaveUltimoAcesso();
    // The line breaks on both sides pin a whole empty Pass line. The check below could not do this
    // alone: the password encrypted again under a new nonce would not contain kPass either.
    QVERIFY2(readFile(m_path).contains("\r\nPass=\r\n"), readFile(m_path).constData());
    QVERIFY(!readFile(m_path).contains(kPass));

    TGV other;
    other.LoadUltimoAcesso();
    QCOMPARE(values(other), QStringList({ kNameValue, QString(), kDriverValue }));
}

// Each row gives the bytes of a file and the three values expected from it, in the order of
// values().
void TestUltimoAcesso::load_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");

    const QStringList all { kNameValue, kPassValue, kDriverValue };
    const QByteArray asWritten = "Name=" + kName + "\r\nPass=" + kPass + "\r\nDriver=" + kDriver + "\r\n";
    const QString asText = QString::fromLatin1(asWritten);

    // The same bytes as kFormerFile, made under a fixed nonce: reading takes the nonce from the
    // stored text, not from the nonce source.
    QTest::newRow("file of another installation") << asWritten << all;
    QTest::newRow("other letter cases and order") << "DRIVER=" + kDriver + "\r\nname=" + kName
            + "\r\npAsS=" + kPass + "\r\n" << all;
    QTest::newRow("UTF-8 mark and LF")
        << "\xEF\xBB\xBFName=" + kName + "\nPass=" + kPass + "\nDriver=" + kDriver + "\n"
        << all;
    // These encoders write no byte order mark by default, so the rows put FF FE or FE FF in front
    // themselves.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE") + QByteArray(le(asText)) << all;
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF") + QByteArray(be(asText)) << all;
    QTest::newRow("lone CR, no final break")
        << "Name=" + kName + "\rPass=" + kPass + "\rDriver=" + kDriver << all;
    QTest::newRow("blanks and controls around values") << "Name= \t" + kName + "  \r\nPass=" + kPass
            + "\x01\r\nDriver=\x0B" + kDriver + "\r\n" << all;
    // The second Name and the second Pass hold kA, so a reader that let the last line win would
    // return "A" for both.
    QTest::newRow("first match wins") << "Name=" + kName + "\r\nName=" + kA + "\r\nPass=" + kPass
            + "\r\nDriver=" + kDriver
            + "\r\nPass=" + kA << all;
    // Covers a section header, a key without an equals sign, an unknown key and a blank line, all
    // ahead of or between the lines that count.
    QTest::newRow("other lines are ignored") << "[VexloGED]\r\nName\r\nUser=" + kA + "\r\n\r\nName=" + kName
            + "\r\nPass=" + kPass + "\r\nDriver=" + kDriver
            + "\r\n" << all;
    // Keys are compared from the start of the line up to the equals sign without trimming, so "
    // Name" and "Pass " are unknown keys and their values end up empty.
    QTest::newRow("blank before a key is not a match") << " Name=" + kName + "\r\nPass =" + kPass
            + "\r\nDriver=" + kDriver + "\r\n" << QStringList { QString(), QString(), kDriverValue };
    // Once a file has been read, a key it lacks sets its value to empty; only a missing file
    // leaves the old values alone, as missingFileKeepsValues shows.
    QTest::newRow("missing keys clear their values") << "Pass=" + kPass + "\r\n"
                                                     << QStringList { QString(), kPassValue, QString() };
    QTest::newRow("empty file clears all") << QByteArray() << QStringList { QString(), QString(), QString() };
    // "AQI" decodes to 2 bytes, less than a nonce, and "AQIDBAUGBwg=" to exactly the 8 nonce bytes
    // with nothing after them. Both load as empty, while the 9 bytes of kA give one character.
    QTest::newRow("stored texts too short to hold a value") << "Name=AQI\r\nPass=AQIDBAUGBwg=\r\nDriver=" + kA
            + "\r\n" << QStringList { QString(), QString(), QStringLiteral("A") };
}

void TestUltimoAcesso::load()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);

    writeTestFile(m_path, content);
    TGV state;
    // None of the rows expects these texts, so a value that the load skipped is noticed.
    setValues(state, QStringLiteral("old-name"), QStringLiteral("old-pass"), QStringLiteral("old-printer"));
    state.LoadUltimoAcesso();
    QCOMPARE(values(state), expected);
}

// No file is the normal state before a first save: the load must neither throw, nor clear the
// values, nor create the file.
void TestUltimoAcesso::missingFileKeepsValues()
{
    TGV state;
    setValues(
        state, QStringLiteral("kept-name"), QStringLiteral("kept-pass"), QStringLiteral("kept-printer"));
    state.LoadUltimoAcesso();
    QCOMPARE(values(state),
        QStringList(
            { QStringLiteral("kept-name"), QStringLiteral("kept-pass"), QStringLiteral("kept-printer") }));
    QVERIFY(!QFile::exists(m_path));
}

// Causes that hold for root too, who may read any file whatever its permissions.
void TestUltimoAcesso::unreadableFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("error");

    // The second column is the errno whose text must end the message, so each cause is reported as
    // itself and not as a missing file.
    QTest::newRow("a directory in its place") << "directory" << EISDIR;
    QTest::newRow("a link to itself") << "loop" << ELOOP;
    // Any account may write the shared file: none may make another's sign-in read all of it.
    QTest::newRow("a file of 100 MB") << "huge" << EFBIG;
}

void TestUltimoAcesso::unreadableFile()
{
    QFETCH(QString, cause);
    QFETCH(int, error);

    if (cause == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(m_path));
    } else if (cause == QLatin1String("huge")) {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The huge file starts with 119 valid bytes. A load that read just the beginning would set
        // the values, and the comparison with the kept ones would fail.
        QVERIFY(file.write(kFormerFile) == kFormerFile.size());
        QVERIFY(file.resize(100LL * 1024 * 1024)); // sparse: quick to make, nothing on the disk
        // Also a check: Qt Test fails the test if the announced warning does not come. The path is
        // escaped because its dots would otherwise match any character.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QRegularExpression::escape(m_path) + QStringLiteral(".* 104857600 bytes")));
    } else {
        QVERIFY(QFile::link(m_path, m_path));
    }

    TGV state;
    setValues(
        state, QStringLiteral("kept-name"), QStringLiteral("kept-pass"), QStringLiteral("kept-printer"));
    QCOMPARE(errorOf([&state] { state.LoadUltimoAcesso(); }),
        QStringLiteral("Cannot open file \"%1\". %2").arg(m_path, reason(error)));
    // An error leaves the three values as they were, with no half-loaded mix.
    QCOMPARE(values(state),
        QStringList(
            { QStringLiteral("kept-name"), QStringLiteral("kept-pass"), QStringLiteral("kept-printer") }));
}

// In these rows the file cannot be opened or made at all, so the message is "Cannot create file",
// unlike the "Cannot write file" of a failure halfway.
void TestUltimoAcesso::unwritableFile_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("error");

    QTest::newRow("program folder missing") << "missing folder" << ENOENT;
    QTest::newRow("program folder is a file") << "folder is a file" << ENOTDIR;
    QTest::newRow("a directory in its place") << "directory" << EISDIR;
    QTest::newRow("a link into a missing folder") << "dangling link" << ENOENT;
    // Write-protected to pin the workstation's printer; root too is refused, as for any account.
    QTest::newRow("a read-only file in a writable folder") << "read-only" << EACCES;
}

void TestUltimoAcesso::unwritableFile()
{
    QFETCH(QString, cause);
    QFETCH(int, error);

    // The path expected in the message. It follows the program folder when a row moves that; for
    // the dangling link it stays the name of the link, not of its target.
    QString path = m_path;
    if (cause == QLatin1String("missing folder")) {
        setProgramFolder(m_dir->filePath(QStringLiteral("gone")));
        path = m_dir->filePath(QStringLiteral("gone/VexloGED.cfg"));
    } else if (cause == QLatin1String("folder is a file")) {
        writeTestFile(m_dir->filePath(QStringLiteral("plain")), "x");
        setProgramFolder(m_dir->filePath(QStringLiteral("plain")));
        path = m_dir->filePath(QStringLiteral("plain/VexloGED.cfg"));
    } else if (cause == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(m_path));
    } else if (cause == QLatin1String("read-only")) {
        writeTestFile(m_path, kFormerFile);
        // Replacing a file by renaming another over it needs rights on the folder only, so the
        // file's own read-only mode must be respected separately.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else {
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone/VexloGED.cfg")), m_path));
    }

    TGV state;
    setValues(state, QStringLiteral(" name "), QStringLiteral("pass"), QStringLiteral("printer"));
    QCOMPARE(errorOf([&state] { state.SaveUltimoAcesso(); }),
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason(error)));
    // The outer blanks of the name are still there: trimming applies to the stored text, not to
    // the state, even when the save fails.
    QCOMPARE(values(state),
        QStringList({ QStringLiteral(" name "), QStringLiteral("pass"), QStringLiteral("printer") }));
    if (cause == QLatin1String("read-only")) {
        QCOMPARE(readFile(m_path), kFormerFile);
        QCOMPARE(folderEntries(m_dir->path()), QStringList { QStringLiteral("VexloGED.cfg") });
    }
}

// A save whose bytes do not reach the disk must not pass for a success.
void TestUltimoAcesso::failedWriteIsReported()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    // The device opens without complaint and refuses the data with ENOSPC, which tests the path
    // after a successful open.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), m_path));
    TGV state;
    setValues(state, QStringLiteral("name"), QStringLiteral("pass"), QStringLiteral("printer"));
    QCOMPARE(errorOf([&state] { state.SaveUltimoAcesso(); }),
        QStringLiteral("Cannot write file \"%1\". %2").arg(m_path, reason(ENOSPC)));
}

// The disk fills up in the middle of a save: the remembered values of the former file survive.
void TestUltimoAcesso::failedWriteKeepsFormerValues()
{
    writeTestFile(m_path, kFormerFile);
    TGV state;
    setValues(state, QStringLiteral("bruno@example.com"), QStringLiteral("Outra-Senha-Longa"),
        QStringLiteral("Impressora do financeiro"));
    QString message;
    {
        // The new content takes 43 bytes for Name, 7 for the empty Pass and 53 for Driver, 103 in
        // all, so a limit of 64 stops it inside the Driver line. Shorter test values could fit and
        // make the save succeed.
        FileSizeLimit limit(64);
        if (!limit.active())
            QSKIP("no file size limit can be set here");
        message = errorOf([&state] { state.SaveUltimoAcesso(); });
    }
    QCOMPARE(message, QStringLiteral("Cannot write file \"%1\". %2").arg(m_path, reason(EFBIG)));
    // The former 119 bytes must be intact, and the list of entries below shows that no partly
    // written file stays beside them.
    QCOMPARE(readFile(m_path), kFormerFile);
    QCOMPARE(folderEntries(m_dir->path()), QStringList { QStringLiteral("VexloGED.cfg") });

    TGV other;
    other.LoadUltimoAcesso();
    QCOMPARE(values(other), QStringList({ kNameValue, kPassValue, kDriverValue }));
}

void TestUltimoAcesso::saveReplacesTheFileWhole_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("the file itself") << false;
    QTest::newRow("a link to a file in another folder") << true;
}

// The new content takes the former file's place: its access rights stay, a link stays a link,
// and nothing is left beside it.
void TestUltimoAcesso::saveReplacesTheFileWhole()
{
    QFETCH(bool, linked);

    QTemporaryDir elsewhere;
    // The real file in both rows. In the linked row m_path is only a link to it in the program
    // folder.
    const QString file = linked ? elsewhere.filePath(QStringLiteral("shared.cfg")) : m_path;
    // Together 419 bytes with 303 line breaks, far more than the new content, so a tail left over
    // from the former file shows in the count of 3 below.
    writeTestFile(file, kFormerFile + QByteArray(300, '\n'));
    // Owner-only rights differ from what a new file usually gets, so rights that were not carried
    // over would be noticed.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    if (linked)
        QVERIFY(QFile::link(file, m_path));

    TGV state;
    setValues(state, QStringLiteral("name"), QStringLiteral("pass"), QStringLiteral("printer"));
    state.SaveUltimoAcesso();

    QCOMPARE(QFileInfo(m_path).isSymLink(), linked);
    // Qt also reports the rights of the current user, hence ReadUser and WriteUser on top of the
    // two owner bits that were set.
    QCOMPARE(
        QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(folderEntries(m_dir->path()), QStringList { QStringLiteral("VexloGED.cfg") });
    if (linked)
        QCOMPARE(folderEntries(elsewhere.path()), QStringList { QStringLiteral("shared.cfg") });
    QVERIFY(readFile(file).startsWith("Name="));
    QVERIFY(readFile(file).endsWith("\r\n"));
    QCOMPARE(readFile(file).count('\n'), 3);

    TGV other;
    other.LoadUltimoAcesso();
    QCOMPARE(values(other), QStringList({ QStringLiteral("name"), QString(), QStringLiteral("printer") }));
}

void TestUltimoAcesso::lockedFolder_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("writable file") << false;
    QTest::newRow("file of a running program") << true;
}

// Where the folder allows no new file but the file itself is writable, the save rewrites the
// file in place; a file that cannot be written even so (a running program) keeps its content.
void TestUltimoAcesso::lockedFolder()
{
    // With running set, the file is a program being executed, which Linux refuses to open for
    // writing with ETXTBSY; this closes the last way to save.
    QFETCH(bool, running);

    QProcess program;
    if (running) {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (sleep.isEmpty())
            QSKIP("no sleep program on this system");
        QVERIFY(QFile::copy(sleep, m_path));
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        program.start(m_path, { QStringLiteral("60") });
        // The file is busy only once the program runs, so the save must not start earlier.
        QVERIFY(program.waitForStarted());
    } else {
        writeTestFile(m_path, kFormerFile + QByteArray(300, '\n'));
    }
    const QByteArray former = readFile(m_path);
    // Taken before the save, to be compared with the inode found after it.
    const ino_t inode = inodeOf(m_path);

    TGV state;
    setValues(state, QStringLiteral("name"), QStringLiteral("pass"), QStringLiteral("printer"));
    QString message;
    {
        // The lock ends with this block, before the checks and before cleanup deletes the folder.
        LockedFolder lock(m_dir->path());
        if (!lock.locked())
            QSKIP("this system cannot lock a folder against new files here");
        message = errorOf([&state] { state.SaveUltimoAcesso(); });
    }
    // Must come after the save, which needs the program still running, and before cleanup. In the
    // other row no process was started and both calls do nothing.
    program.kill();
    program.waitForFinished();

    QCOMPARE(folderEntries(m_dir->path()), QStringList { QStringLiteral("VexloGED.cfg") });
    if (running) {
        QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". %2").arg(m_path, reason(ETXTBSY)));
        QCOMPARE(readFile(m_path), former);
        return;
    }
    // errorOf gives an empty text when nothing was thrown, so this says the save succeeded.
    QCOMPARE(message, QString());
    QCOMPARE(inodeOf(m_path), inode); // the same file, rewritten
    QCOMPARE(readFile(m_path).count('\n'), 3); // cut to its new length
    TGV other;
    other.LoadUltimoAcesso();
    QCOMPARE(values(other), QStringList({ QStringLiteral("name"), QString(), QStringLiteral("printer") }));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUltimoAcesso)
#include "tst_ultimoacesso.moc"
