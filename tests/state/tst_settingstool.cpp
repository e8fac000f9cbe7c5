/*
 * Runs the settings tool as a separate process on a temporary program folder and checks its exit
 * code, output and effect on VexloGED.cfg. Each test starts in a new folder with its own ini file.
 * Values are prepared and read back in this process through TGV, so both sides must use the same
 * folder and passphrase; init() arranges that before each test.
 */
#include "AppConfig.h"
#include "Encrypt.h"
#include "GV.h"
#include "ProgramFolder.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

const QString kTool = QStringLiteral(VEXLO_SETTINGS_TOOL);
const QString kPassphrase = QStringLiteral("Xq7-segredo");
const QString kPassword = QStringLiteral("S3nha!Forte#42");

// The exit code stays -1 when the tool did not start, did not finish in time or crashed, so it
// cannot be taken for one of the expected codes 0, 1 and 2.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QStringList& args, const QString& program = kTool)
{
    QProcess process;
    process.start(program, args);
    Run run;
    // Waits up to 60 seconds. If the tool is still running after that, the QProcess destructor
    // kills it on return.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Read only after the process has ended, so the text is complete. The tool's output is taken
    // as UTF-8, which the accented names in the tests rely on.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestSettingsTool : public QObject {
    Q_OBJECT
private slots:
    void init();

    void showNeverPrintsThePassword();
    void showWithoutFile();
    void setPrinterKeepsTheOtherValues();
    void setPrinterCreatesTheFile();
    void defaultFolderIsTheToolsOwn();
    void failures_data();
    void failures();

private:
    void saveValues(const QString& name, const QString& senha, const QString& impressora);

    // Optional so that init() can replace it: emplace() destroys the old QTemporaryDir, which
    // deletes its folder, before making the new one.
    std::optional<QTemporaryDir> m_dir;
    QString m_folder;
};

void TestSettingsTool::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path();
    // The tool gets the passphrase from this folder, while the code in this process gets it from
    // AppConfig. They must match, or neither could read what the other enciphered.
    writeTestConfig(m_folder, QStringLiteral("http://127.0.0.1:9006"),
        QStringLiteral("ABCDEFGHIJKL-MNOPQRSTUVW"), kPassphrase);
    AppConfig config;
    config.passphrase = kPassphrase;
    setAppConfig(config);
    // Points TGV in this process at the temporary folder. Without it, saving and loading would not
    // touch the file given to the tool.
    setProgramFolder(m_folder);
}

// Writes the last-access values through the program's own code. A password passed in is not
// written, so tests can hand one over and check that it appears nowhere.
void TestSettingsTool::saveValues(const QString& name, const QString& senha, const QString& impressora)
{
    TGV state;
    state.setUser_Name_UltimoAcesso(name);
    state.setUser_Senha_UltimoAcesso(senha);
    state.setImpressoraPadrao(impressora);
    state.SaveUltimoAcesso();
}

void TestSettingsTool::showNeverPrintsThePassword()
{
    // The program no longer stores a password; a file written by an earlier version may hold one.
    saveValues(QStringLiteral("joão@empresa.com.br"), kPassword, QStringLiteral("HP LaserJet 4000"));
    const QString cfg = m_dir->filePath(QStringLiteral("VexloGED.cfg"));
    QFile file(cfg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // The replacement below depends on this exact line. If it were absent, replace() would change
    // nothing and no password would be planted.
    QVERIFY(saved.contains("\r\nPass=\r\n"));
    writeTestFile(cfg,
        QByteArray(saved).replace(
            "\r\nPass=\r\n", "\r\nPass=" + TEncrypt::EncryptString(kPassword).toLatin1() + "\r\n"));
    const Run run = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("show") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("User name: joão@empresa.com.br\n")), qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("Password: stored\n")));
    QVERIFY(run.out.contains(QStringLiteral("Default printer: HP LaserJet 4000\n")));
    QVERIFY(run.out.contains(m_folder + QStringLiteral("/VexloGED.cfg")));
    // Both streams are searched, so a secret in an error message would be caught as well. The
    // passphrase is checked next, since it would unlock the stored password.
    QVERIFY(!run.out.contains(kPassword) && !run.err.contains(kPassword));
    QVERIFY(!run.out.contains(kPassphrase) && !run.err.contains(kPassphrase));

    // Saving again rewrites the file with an empty Pass line, which removes the planted password.
    // The second run also covers the --dir=folder form of the option.
    saveValues(QStringLiteral("maria"), QString(), QString());
    const Run again = runTool({ QStringLiteral("--dir=") + m_folder, QStringLiteral("show") });
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.contains(QStringLiteral("Password: not stored\n")));
    QVERIFY(again.out.contains(QStringLiteral("Default printer: (none)\n")));
}

void TestSettingsTool::showWithoutFile()
{
    const Run run = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("show") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("not present")));
    QVERIFY(run.out.contains(QStringLiteral("Password: not stored\n")));
    // Showing the settings must not create the file as a side effect.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("VexloGED.cfg"))));
}

void TestSettingsTool::setPrinterKeepsTheOtherValues()
{
    saveValues(QStringLiteral("alice@example.com"), kPassword, QStringLiteral("Old printer"));
    const Run run = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("set-printer"),
        QStringLiteral("Impressora do 2º andar") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!run.out.contains(kPassword) && !run.err.contains(kPassword));

    TGV state;
    state.LoadUltimoAcesso();
    QCOMPARE(state.User_Name_UltimoAcesso(), QStringLiteral("alice@example.com"));
    QCOMPARE(state.User_Senha_UltimoAcesso(), QString()); // never stored
    QCOMPARE(state.ImpressoraPadrao(), QStringLiteral("Impressora do 2º andar"));

    // The empty name is still passed as an argument, so the command gets its one printer name and
    // clears the setting. Leaving the argument out is a usage error, covered in failures_data().
    const Run cleared
        = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("set-printer"), QString() });
    QCOMPARE(cleared.exitCode, 0);
    // The object still holds the printer from the earlier load, so an empty result shows that
    // loading overwrites old values.
    state.LoadUltimoAcesso();
    QCOMPARE(state.User_Name_UltimoAcesso(), QStringLiteral("alice@example.com"));
    QCOMPARE(state.ImpressoraPadrao(), QString());
}

void TestSettingsTool::setPrinterCreatesTheFile()
{
    const Run run = runTool(
        { QStringLiteral("--dir"), m_folder, QStringLiteral("set-printer"), QStringLiteral("PDF") });
    QCOMPARE(run.exitCode, 0);
    TGV state;
    // Set before loading so that the empty name afterwards is known to come from the file and not
    // from a fresh object.
    state.setUser_Name_UltimoAcesso(QStringLiteral("old"));
    state.LoadUltimoAcesso();
    QCOMPARE(state.User_Name_UltimoAcesso(), QString());
    QCOMPARE(state.User_Senha_UltimoAcesso(), QString());
    QCOMPARE(state.ImpressoraPadrao(), QStringLiteral("PDF"));
}

void TestSettingsTool::defaultFolderIsTheToolsOwn()
{
    const QString copy = m_dir->filePath(QStringLiteral("vexloged-settings"));
    // A copy inside the temporary folder sits beside the ini and cfg files made for the test. Run
    // without --dir, it must find them from its own location.
    QVERIFY(QFile::copy(kTool, copy));
    saveValues(QStringLiteral("beside-the-tool"), kPassword, QStringLiteral("Local printer"));
    const Run run = runTool({ QStringLiteral("show") }, copy);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("User name: beside-the-tool\n")), qPrintable(run.out + run.err));
    QVERIFY(run.out.contains(QStringLiteral("Default printer: Local printer\n")));
}

void TestSettingsTool::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList show { QStringLiteral("show") };
    const QStringList setPrinter { QStringLiteral("set-printer"), QStringLiteral("PDF") };
    // Exit code 1 stands for a failure while working and 2 for a wrong command line. The message
    // column holds only a part of the expected error text.
    QTest::newRow("missing ini, show") << "no ini" << show << 1 << "VexloGED.ini\" was not found";
    QTest::newRow("missing ini, set-printer")
        << "no ini" << setPrinter << 1 << "VexloGED.ini\" was not found";
    QTest::newRow("unreadable file, show") << "directory" << show << 1 << "Cannot open file";
    QTest::newRow("unreadable file, set-printer") << "directory" << setPrinter << 1 << "Cannot open file";
    QTest::newRow("unwritable file") << "dangling link" << setPrinter << 1 << "Cannot create file";
    QTest::newRow("no command") << "" << QStringList() << 2 << "usage:";
    QTest::newRow("unknown command") << "" << QStringList { QStringLiteral("show-password") } << 2
                                     << "unknown command";
    QTest::newRow("set-printer without a name")
        << "" << QStringList { QStringLiteral("set-printer") } << 2 << "exactly one printer name";
}

void TestSettingsTool::failures()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Creates the cfg file first, because two of the setups below must remove it and check that
    // the removal worked.
    saveValues(QStringLiteral("alice"), kPassword, QStringLiteral("HP"));
    const QString cfg = m_dir->filePath(QStringLiteral("VexloGED.cfg"));
    if (setup == QLatin1String("no ini")) {
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("VexloGED.ini"))));
    } else if (setup == QLatin1String("directory")) {
        QVERIFY(QFile::remove(cfg));
        // A directory in place of the file cannot be opened for reading by any user, so the case
        // does not depend on permissions.
        QVERIFY(QDir().mkdir(cfg));
    } else if (setup == QLatin1String("dangling link")) {
        QVERIFY(QFile::remove(cfg));
        // The link leads into a folder that does not exist. Reading therefore sees no file, while
        // creating one through the link fails.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone/VexloGED.cfg")), cfg));
    }

    const Run run = runTool(QStringList { QStringLiteral("--dir"), m_folder } + args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A failed command reports on standard error only, leaving standard output empty for callers
    // that parse it.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.contains(kPassword) && !run.err.contains(kPassphrase));
}

QTEST_GUILESS_MAIN(TestSettingsTool)
#include "tst_settingstool.moc"
