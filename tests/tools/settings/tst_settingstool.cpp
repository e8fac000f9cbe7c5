/*
 * Starts the settings tool as a separate process on files made for the test and checks its exit
 * code, both output streams and the files it leaves behind. Before each test, and each data row,
 * init makes a new folder with a configuration and points this process at it, so that values saved
 * here through TGV are the ones the tool reads. The history and journal tests use a state folder
 * instead, whose files describe the same prints and are joined by print id. Exit code 0 is
 * success, 1 a command that could not be carried out and 2 wrong usage.
 */
#include "AppConfig.h"
#include "Encrypt.h"
#include "GV.h"
#include "ProgramFolder.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The build passes the tool's path in as a string literal.
const QString kTool = QStringLiteral(VEXLO_SETTINGS_TOOL);
// This text and the password below are searched for in the tool's output, so they must be unlike
// anything it would print by itself.
const QString kPassphrase = QStringLiteral("Xq7-segredo");
const QString kPassword = QStringLiteral("S3nha!Forte#42");
// The tool's texts are written in Portuguese; these runs read them in the English catalogue.
const QString kEnglish = QStringLiteral("en_US.UTF-8");

struct Run {
    // Stays -1 when the tool does not start, crashes or runs out of time, a value no test expects.
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray bytes; // the output as written
};

// Runs the tool to its end and collects what it wrote. With no language given, it inherits the
// locale of the test run.
Run runTool(const QStringList& args, const QString& program = kTool, const QByteArray& input = {},
    const QString& language = {})
{
    QProcess process;
    if (!language.isEmpty()) {
        // Starts from the inherited environment so that the tool still finds its libraries. LC_ALL
        // overrides the other locale variables, and LANGUAGE is removed because it could take
        // precedence for the choice of translations.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), language);
        env.insert(QStringLiteral("LC_ALL"), language);
        env.remove(QStringLiteral("LANGUAGE"));
        process.setProcessEnvironment(env);
    }
    process.start(program, args);
    process.write(input);
    // Ends the tool's input. Without this a tool that asks a question and reads on would wait
    // until the time limit.
    process.closeWriteChannel();
    Run run;
    // Returns the untouched Run, so the caller's check of the exit code fails. A process still
    // running after 60 seconds is killed when the QProcess is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // Reading empties the buffer, so the bytes are kept once and the text is decoded from them.
    run.bytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.bytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Prints of an account's state folder: one in a rotated history file, one the service refused and
// one still waiting, with a damaged history line between them.
const QString kAntiga = QStringLiteral("c0ffee00-1111-4222-8333-444455556666");
const QString kRecusada = QStringLiteral("6f1c2b9e-1d2a-4c3b-9a8e-0f5d6c7b8a91");
const QString kAguardando = QStringLiteral("0a2b4c6d-8e9f-4a1b-8c2d-3e4f5a6b7c8d");
// Holds a comma and double quotes, the characters that a CSV cell has to be quoted for.
const QString kDocumento = QStringLiteral("Tabela de preços, 2026 \"nova\"");

// Gives one record of the history file. Compact JSON escapes line breaks inside texts, so the one
// added at the end is the only one and a record is exactly one line. The field qr stands for
// something the tool does not know and has to pass over.
QByteArray historyLine(const QString& id, const QString& em, const QString& documento, int registro,
    int copias, const QString& impressora, bool confirmada)
{
    const QJsonObject line { { "id", id }, { "impressa_em", em }, { "usuario", "Ana Souza" },
        { "email", "ana@vexlo.example" }, { "id_doc_ctrl_usr", registro }, { "doc_id", 7 },
        { "documento", documento }, { "paginas", "1-3" }, { "copias", copias }, { "impressora", impressora },
        { "carimbo", "Cópia controlada - " + id }, { "confirmada", confirmada },
        { "qr", "a field of a later version" } };
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// Gives one journal entry. The id ties it to its history line; tentativa and status are what makes
// one entry refused and another still waiting. The document's name is not in it, so the tool can
// only show that from the history.
QJsonObject journalEntry(const QString& id, int registro, const QString& tentativa, int status)
{
    return { { "id", id }, { "base_url", "http://127.0.0.1:9006" }, { "id_empresa", 1 }, { "usuario", 1 },
        { "id_doc_ctrl_usr", registro }, { "qtde_impressao", 0 },
        { "impressa_em", "2026-03-01T13:05:00.000Z" }, { "impressora", "VexloPDF" }, { "paginas", "" },
        { "copias", 2 }, { "ultima_tentativa", tentativa }, { "tentativas", 3 }, { "ultimo_status", status },
        { "ultima_resposta", "{\"erro\":\"registro removido\"}" } };
}

// Reads the entries straight from the file, without the tool. A file that cannot be opened, is not
// JSON or lacks the list gives an empty array, so a check of the size fails.
QJsonArray journalOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("impressoes")).toArray();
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
    void oneLanguagePerLocale_data();
    void oneLanguagePerLocale();
    void historyFindsThePrint_data();
    void historyFindsThePrint();
    void historyCsv();
    void historyShowsTheOutcome_data();
    void historyShowsTheOutcome();
    void historyNotPrinted_data();
    void historyNotPrinted();
    void journalForget();
    void journalDamagedEntry();
    void rootWorksAsTheFolderOwner();

private:
    void saveValues(const QString& name, const QString& senha, const QString& impressora);
    // The state folder with the prints above.
    QString writeState();
    // The same, with how the prints' jobs ended: the refused one aborted, the waiting one
    // printed, one more cancelled and one still open.
    QString writeOutcomes();

    // Optional so that init can build a new folder in place; the previous one and its files are
    // deleted at that moment.
    std::optional<QTemporaryDir> m_dir;
    QString m_folder;
};

// Qt Test calls this before each test function and each data row, so no row sees files left by
// another.
void TestSettingsTool::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path();
    writeTestConfig(m_folder, QStringLiteral("http://127.0.0.1:9006"),
        QStringLiteral("ABCDEFGHIJKL-MNOPQRSTUVW"), kPassphrase);
    // The configuration and program folder are set for this process, with the same passphrase as
    // the file just written. TGV then works on the same folder that the tool is given with --dir.
    AppConfig config;
    config.passphrase = kPassphrase;
    setAppConfig(config);
    setProgramFolder(m_folder);
}

// Writes VexloGED.cfg the way the program does, from a fresh TGV so that nothing of an earlier
// save is carried over. The password is handed over as well, but the file is expected to hold
// none.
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
    // Shows that saving left the password out, and also that the text to be replaced next is
    // there: a replacement that finds nothing would change nothing and say nothing.
    QVERIFY(saved.contains("\r\nPass=\r\n"));
    writeTestFile(cfg,
        QByteArray(saved).replace(
            "\r\nPass=\r\n", "\r\nPass=" + TEncrypt::EncryptString(kPassword).toLatin1() + "\r\n"));
    const Run run
        = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("show") }, kTool, {}, kEnglish);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("User name: joão@empresa.com.br\n")), qPrintable(run.out));
    // The tool may tell that a password is stored but not what it is, so both streams are searched
    // for it and for the passphrase.
    QVERIFY(run.out.contains(QStringLiteral("Password: stored\n")));
    QVERIFY(run.out.contains(QStringLiteral("Default printer: HP LaserJet 4000\n")));
    QVERIFY(run.out.contains(m_folder + QStringLiteral("/VexloGED.cfg")));
    QVERIFY(!run.out.contains(kPassword) && !run.err.contains(kPassword));
    QVERIFY(!run.out.contains(kPassphrase) && !run.err.contains(kPassphrase));

    // Saving again writes over the edited file, so the password line is empty once more. This run
    // also uses the --dir= spelling of the option.
    saveValues(QStringLiteral("maria"), QString(), QString());
    const Run again
        = runTool({ QStringLiteral("--dir=") + m_folder, QStringLiteral("show") }, kTool, {}, kEnglish);
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.contains(QStringLiteral("Password: not stored\n")));
    QVERIFY(again.out.contains(QStringLiteral("Default printer: (none)\n")));

    // Every line in the user's language.
    const Run portuguese = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("show") }, kTool, {},
        QStringLiteral("pt_BR.UTF-8"));
    QCOMPARE(portuguese.exitCode, 0);
    // The values are those of the second save. With the line break in the expected text, nothing
    // may follow them on their line.
    for (const char* line :
        { "Nome do usuário: maria\n", "Senha: não guardada\n", "Impressora padrão: (nenhum)\n" })
        QVERIFY2(portuguese.out.contains(QString::fromUtf8(line)), qPrintable(portuguese.out));
}

// Init writes only the ini file, so VexloGED.cfg is absent here. That is a normal state for show:
// it reports it, exits with 0 and must not create the file by looking.
void TestSettingsTool::showWithoutFile()
{
    const Run run
        = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("show") }, kTool, {}, kEnglish);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("not present")));
    QVERIFY(run.out.contains(QStringLiteral("Password: not stored\n")));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("VexloGED.cfg"))));
}

// The tool changes one value in a file that holds several, so the others must survive being read
// and written back. The result is read with the program's own loader.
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

    // An empty name is a valid argument that clears the default printer; leaving the argument out
    // is wrong usage, as the failures rows show.
    const Run cleared
        = runTool({ QStringLiteral("--dir"), m_folder, QStringLiteral("set-printer"), QString() });
    QCOMPARE(cleared.exitCode, 0);
    // The same object is loaded again, so the printer it held from the first load must be replaced
    // by the empty one.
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
    // Set beforehand so that the empty name below proves that loading replaced it; a fresh object
    // would be empty anyway.
    state.setUser_Name_UltimoAcesso(QStringLiteral("old"));
    state.LoadUltimoAcesso();
    QCOMPARE(state.User_Name_UltimoAcesso(), QString());
    QCOMPARE(state.User_Senha_UltimoAcesso(), QString());
    QCOMPARE(state.ImpressoraPadrao(), QStringLiteral("PDF"));
}

// Without --dir the tool takes the folder its executable lies in. The copy lies in the test's
// folder, so it must find the values saved there and not those beside the original.
void TestSettingsTool::defaultFolderIsTheToolsOwn()
{
    const QString copy = m_dir->filePath(QStringLiteral("vexloged-settings"));
    // QFile::copy also copies the permissions, so the copy can be executed.
    QVERIFY(QFile::copy(kTool, copy));
    // Its catalogues beside it, as installed beside the program.
    QVERIFY(QFile::link(QFileInfo(kTool).dir().filePath(QStringLiteral("translations")),
        m_dir->filePath(QStringLiteral("translations"))));
    saveValues(QStringLiteral("beside-the-tool"), kPassword, QStringLiteral("Local printer"));
    const Run run = runTool({ QStringLiteral("show") }, copy, {}, kEnglish);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("User name: beside-the-tool\n")), qPrintable(run.out + run.err));
    QVERIFY(run.out.contains(QStringLiteral("Default printer: Local printer\n")));
}

// Setup names the damage done to the files before the run, and message is a piece of the expected
// error text. An empty setup leaves the files intact, so that only the arguments can be the cause.
void TestSettingsTool::failures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QStringList show { QStringLiteral("show") };
    const QStringList setPrinter { QStringLiteral("set-printer"), QStringLiteral("PDF") };
    QTest::newRow("missing ini, show") << "no ini" << show << 1 << "VexloGED.ini\" was not found";
    QTest::newRow("missing ini, set-printer")
        << "no ini" << setPrinter << 1 << "VexloGED.ini\" was not found";
    QTest::newRow("unreadable file, show") << "directory" << show << 1 << "Cannot open file";
    QTest::newRow("unreadable file, set-printer") << "directory" << setPrinter << 1 << "Cannot open file";
    // Reading through the link finds no file, which is allowed; the failure comes only when the
    // tool tries to create it.
    QTest::newRow("unwritable file") << "dangling link" << setPrinter << 1 << "Cannot create file";
    QTest::newRow("no command") << "" << QStringList() << 2 << "usage:";
    QTest::newRow("unknown command") << "" << QStringList { QStringLiteral("show-password") } << 2
                                     << "unknown command";
    QTest::newRow("set-printer without a name")
        << "" << QStringList { QStringLiteral("set-printer") } << 2 << "exactly one printer name";
    // Six characters are too few, while eight are accepted in the history tests.
    QTest::newRow("history, an id too short")
        << "" << QStringList { "history", "--id", "6f1c2b" } << 2 << "--id";
    QTest::newRow("history, a date that is none")
        << "" << QStringList { "history", "--since", "ontem" } << 2 << "--since";
    QTest::newRow("history, an unknown option") << "" << QStringList { "history", "--all" } << 2 << "--all";
    // History knows --csv, but an option is checked against the command it is given to.
    QTest::newRow("journal, an option of history")
        << "" << QStringList { "journal", "--csv" } << 2 << "--csv";
    QTest::newRow("journal forget without an id")
        << "" << QStringList { "journal", "forget" } << 2 << "usage:";
}

void TestSettingsTool::failures()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Each row starts from a complete folder with a saved file, and the branches below then break
    // one thing.
    saveValues(QStringLiteral("alice"), kPassword, QStringLiteral("HP"));
    const QString cfg = m_dir->filePath(QStringLiteral("VexloGED.cfg"));
    if (setup == QLatin1String("no ini")) {
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("VexloGED.ini"))));
    } else if (setup == QLatin1String("directory")) {
        QVERIFY(QFile::remove(cfg));
        // A folder in the file's place cannot be opened as a file by anyone. Removing read
        // permission would not do, because root reads the file all the same.
        QVERIFY(QDir().mkdir(cfg));
    } else if (setup == QLatin1String("dangling link")) {
        QVERIFY(QFile::remove(cfg));
        // The link points into a folder that does not exist, so creating the file through it fails
        // for root as well.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone/VexloGED.cfg")), cfg));
    }

    const Run run = runTool(QStringList { QStringLiteral("--dir"), m_folder } + args, kTool, {}, kEnglish);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Errors go to the error stream only, so a script that reads the output never takes a message
    // for data.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.contains(kPassword) && !run.err.contains(kPassphrase));
}

// The C locale loads no translation and must show the same Portuguese text as pt_BR.
void TestSettingsTool::oneLanguagePerLocale_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("unknown");
    QTest::newRow("C: as written") << "C.UTF-8" << QString::fromUtf8("opção desconhecida \"--todas\"");
    QTest::newRow("pt_BR") << "pt_BR.UTF-8" << QString::fromUtf8("opção desconhecida \"--todas\"");
    QTest::newRow("en") << "en_US.UTF-8"
                        << "unknown option \"--todas\"";
}

// An option the tool does not know is told in the same words before a command and after it.
void TestSettingsTool::oneLanguagePerLocale()
{
    QFETCH(QString, language);
    QFETCH(QString, unknown);
    // Before the command the option is read as a general one, and after it as one of history; both
    // must give the same message.
    for (const QStringList& args :
        { QStringList { "--todas", "history" }, QStringList { "history", "--todas" } }) {
        const Run run
            = runTool(QStringList { QStringLiteral("--dir"), m_folder } + args, kTool, {}, language);
        QCOMPARE(run.exitCode, 2);
        // Compares the whole first line: with the line break included, nothing may follow the
        // message on it.
        QVERIFY2(
            run.err.startsWith(QStringLiteral("vexloged-settings: ") + unknown + u'\n'), qPrintable(run.err));
    }
}

// Makes the folder passed to --state. The rotated file holds kAntiga, confirmed and not in the
// journal, so it counts as registered. The current file holds kRecusada, a line cut off in the
// middle and kAguardando; the journal lists these two in that order, which the JSON checks in
// journalForget depend on.
QString TestSettingsTool::writeState()
{
    const QString state = m_dir->filePath(QStringLiteral("state"));
    QDir().mkpath(state);
    const QDir dir(state);
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.history.1")),
        historyLine(kAntiga, QStringLiteral("2026-02-01T09:00:00-03:00"),
            QStringLiteral("Manual do operador"), 105, 1, QStringLiteral("VexloPDF-2"), true));
    // The damaged record is the second line of this file, the number the warning must name. The
    // document after it begins with =, which a spreadsheet would run as a formula.
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.history")),
        historyLine(kRecusada, QStringLiteral("2026-03-01T10:05:00-03:00"), kDocumento, 107, 2,
            QStringLiteral("VexloPDF"), false)
            + "{\"id\":\"cut off\n"
            + historyLine(kAguardando, QStringLiteral("2026-03-02T11:00:00-03:00"),
                QStringLiteral("=HYPERLINK(\"http://x\")"), 101, 1, QStringLiteral("VexloPDF"), false));
    const QJsonObject journal { { "formato", "VexloGED.journal" }, { "versao", 1 },
        { "impressoes",
            QJsonArray { journalEntry(kRecusada, 107, "recusada", 404),
                journalEntry(kAguardando, 101, "erro_servidor", 503) } } };
    writeTestFile(dir.filePath(QStringLiteral("VexloGED.journal")), QJsonDocument(journal).toJson());
    return state;
}

void TestSettingsTool::historyFindsThePrint_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("shows");

    const QStringList recusada { QStringLiteral("Usuário: Ana Souza"), QStringLiteral("Impressora: VexloPDF"),
        QStringLiteral("Cópias: 2"), QStringLiteral("Documento: ") + kDocumento,
        QStringLiteral("Situação: recusada pelo serviço (404)") };
    // Blanks around the id and capital letters must not matter.
    QTest::newRow("whole id, pasted from the sheet")
        << QStringLiteral(" %1 ").arg(kRecusada.toUpper()) << recusada;
    QTest::newRow("its first 8 characters") << kRecusada.left(8) << recusada;
    // The current file does not hold this print, so finding it shows that rotated files are
    // searched too. Its outcome at the service comes from the history line alone.
    QTest::newRow("in a rotated file") << kAntiga.left(8)
                                       << QStringList { QStringLiteral("Impressora: VexloPDF-2"),
                                              QStringLiteral("Situação: contada pelo serviço") };
}

void TestSettingsTool::historyFindsThePrint()
{
    QFETCH(QString, id);
    QFETCH(QStringList, shows);
    const QString state = writeState();
    const Run run = runTool(
        { QStringLiteral("--state"), state, QStringLiteral("history"), QStringLiteral("--id"), id });
    QCOMPARE(run.exitCode, 0);
    for (const QString& text : shows)
        QVERIFY2(run.out.contains(text), qPrintable(run.out));
    // Exactly one print may be shown, however many the files hold.
    QCOMPARE(run.out.count(QStringLiteral("ID: ")), 1);
    // The damaged line is reported whichever print is asked for, and does not change the exit
    // code.
    QVERIFY2(run.err.contains(QStringLiteral("VexloGED.history, linha 2")), qPrintable(run.err));

    // A well-formed id that matches no print gives 1, not the 2 of a malformed one.
    const Run none = runTool({ QStringLiteral("--state"), state, QStringLiteral("history"),
        QStringLiteral("--id"), QStringLiteral("ffffffff") });
    QCOMPARE(none.exitCode, 1);
}

// What a spreadsheet reads back: every cell as written, and no cell it would run as a formula.
void TestSettingsTool::historyCsv()
{
    // The date leaves out the print of 1 February and keeps those of 1 and 2 March, so the file
    // has a header and two rows.
    const QString state = writeState();
    const Run run = runTool({ QStringLiteral("--state"), state, QStringLiteral("history"),
        QStringLiteral("--csv"), QStringLiteral("--since"), QStringLiteral("2026-02-15") });
    QCOMPARE(run.exitCode, 0);
    const QString csv = m_dir->filePath(QStringLiteral("history.csv"));
    writeTestFile(csv, run.out.toUtf8());
    // Python's csv module serves as a reader independent of the tool, and hands the cells back as
    // JSON so that no second CSV parser is needed here.
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import csv, json, sys; "
                "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))"),
            csv });
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    QCOMPARE(rows.size(), 3);
    const QJsonArray header = rows[0].toArray();
    // Finds a column by its header, so the checks do not depend on the order of the columns.
    const auto column = [&](const QString& name) {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i].toString() == name)
                return int(i);
        }
        return -1;
    };
    QCOMPARE(rows[1].toArray()[column(QStringLiteral("ID"))].toString(), kRecusada);
    QCOMPARE(rows[1].toArray()[column(QStringLiteral("Documento"))].toString(), kDocumento);
    QCOMPARE(rows[1].toArray()[column(QStringLiteral("Cópias"))].toString(), QStringLiteral("2"));
    QCOMPARE(rows[2].toArray()[column(QStringLiteral("ID"))].toString(), kAguardando);
    // The apostrophe in front makes a spreadsheet take the cell as text.
    QCOMPARE(rows[2].toArray()[column(QStringLiteral("Documento"))].toString(),
        QStringLiteral("'=HYPERLINK(\"http://x\")"));

    const Run record = runTool({ QStringLiteral("--state"), state, QStringLiteral("history"),
        QStringLiteral("--csv"), QStringLiteral("--record=105") });
    QCOMPARE(record.exitCode, 0);
    // Two line ends are the header and a single row: the record number 105 belongs to one print,
    // which lies in the rotated file.
    QCOMPARE(record.out.count(QStringLiteral("\r\n")), 2);
    QVERIFY(record.out.contains(kAntiga));
}

const QString kCancelada = QStringLiteral("7d3e5f60-aaaa-4bbb-8ccc-ddddeeeeffff");
const QString kAberta = QStringLiteral("8e4f6071-aaaa-4bbb-8ccc-ddddeeeeffff");

// Adds to the current history file of writeState. An outcome is a line of its own that refers to a
// print by id, so the tool has to join the lines when it reads. Afterwards the folder holds a
// print that was aborted, one printed, one cancelled, one with a job but no outcome, and kAntiga
// with neither.
QString TestSettingsTool::writeOutcomes()
{
    const QString state = writeState();
    const auto outcome = [](const QString& id, const char* desfecho, const QString& motivo) {
        const QJsonObject line { { "id", id }, { "evento", "desfecho" }, { "desfecho", desfecho },
            { "motivo", motivo }, { "em", "2026-03-02T12:00:00-03:00" } };
        return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    };
    // Parsing the finished line gives an object with the same fields as the other prints, to which
    // the job number can be added.
    QJsonObject cancelada = QJsonDocument::fromJson(
        historyLine(kCancelada, QStringLiteral("2026-03-03T09:00:00-03:00"),
            QStringLiteral("Relatório; anual"), 110, 1, QStringLiteral("VexloTest-Stopped"), true))
                                .object();
    // The apostrophe here, the semicolon in the document and the quotes in the reason below are
    // all characters that CSV output could get wrong.
    cancelada.insert("usuario", QStringLiteral("João d'Ávila"));
    cancelada.insert("trabalho", 41);
    // A copy in which only the id and the job number differ. No outcome line follows for it, so it
    // stays open.
    QJsonObject aberta = cancelada;
    aberta.insert("id", kAberta);
    aberta.insert("trabalho", 42);
    QFile file(QDir(state).filePath(QStringLiteral("VexloGED.history")));
    if (!file.open(QIODevice::Append))
        return QString();
    // A first outcome and a later one for the same print: the later one holds.
    file.write(outcome(kRecusada, "entregue", QString()) + outcome(kRecusada, "abortada", "the device jammed")
        + outcome(kAguardando, "impressa", QString())
        + QJsonDocument(cancelada).toJson(QJsonDocument::Compact) + '\n'
        + QJsonDocument(aberta).toJson(QJsonDocument::Compact) + '\n'
        + outcome(kCancelada, "cancelada", QStringLiteral("cancelled by its owner; \"sem papel\"")));
    return state;
}

void TestSettingsTool::historyShowsTheOutcome_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("shows");
    // The job's outcome and the service's answer are told separately: this print was aborted and
    // is still shown as refused with 404. The earlier line said delivered and must not show
    // through.
    QTest::newRow("aborted, the later line holds")
        << kRecusada
        << QStringList { "Desfecho: abortada", "Motivo: the device jammed",
               "Desfecho em: 2026-03-02T12:00:00-03:00", "Situação: recusada pelo serviço (404)" };
    // An outcome without a reason shows the label with nothing after it.
    QTest::newRow("printed") << kAguardando << QStringList { "Desfecho: impressa", "Motivo: \n" };
    QTest::newRow("job not heard of yet") << kAberta << QStringList { "Desfecho: em aberto" };
    // This print has neither a job number nor an outcome, which is told apart from a job that is
    // still open.
    QTest::newRow("a print of a version that did not follow jobs")
        << kAntiga << QStringList { "Desfecho: não acompanhado" };
}

void TestSettingsTool::historyShowsTheOutcome()
{
    QFETCH(QString, id);
    QFETCH(QStringList, shows);
    const QString state = writeOutcomes();
    const Run run = runTool(
        { QStringLiteral("--state"), state, QStringLiteral("history"), QStringLiteral("--id"), id });
    QCOMPARE(run.exitCode, 0);
    for (const QString& text : shows)
        QVERIFY2(run.out.contains(text), qPrintable(run.out));
}

// An empty separator list leaves the choice to the language: a semicolon for pt_BR, where the
// comma is the decimal sign, and a comma for en_US. The option overrides the language.
void TestSettingsTool::historyNotPrinted_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("separator");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("pt_BR: semicolon") << "pt_BR.UTF-8" << QStringList() << ";"
                                      << "Desfecho";
    QTest::newRow("en: comma") << "en_US.UTF-8" << QStringList() << ","
                               << "Outcome";
    QTest::newRow("chosen: tab") << "pt_BR.UTF-8" << QStringList { "--separator", "tab" } << "\t"
                                 << "Desfecho";
}

// The counted prints that never printed, as a spreadsheet reads them back.
void TestSettingsTool::historyNotPrinted()
{
    QFETCH(QString, language);
    QFETCH(QStringList, separator);
    QFETCH(QString, delimiter);
    QFETCH(QString, outcome);
    const QString state = writeOutcomes();
    const QStringList command { QStringLiteral("--state"), state, QStringLiteral("history"),
        QStringLiteral("--nao-impressas") };

    // The table and the CSV file come from the same selection, so the table is checked first for
    // which prints are in it.
    const Run table = runTool(command, kTool, {}, language);
    QCOMPARE(table.exitCode, 0);
    QVERIFY2(table.out.contains(kRecusada) && table.out.contains(kCancelada), qPrintable(table.out));
    // Left out are the print that came out, the one whose job is still open and the one that was
    // not followed: an unknown outcome does not count as not printed.
    QVERIFY(!table.out.contains(kAguardando) && !table.out.contains(kAberta) && !table.out.contains(kAntiga));
    QVERIFY2(table.out.contains(QStringLiteral("the device jammed")), qPrintable(table.out));

    const Run run
        = runTool(command + QStringList { QStringLiteral("--csv") } + separator, kTool, {}, language);
    QCOMPARE(run.exitCode, 0);
    // The byte order mark tells a spreadsheet that the file is UTF-8. It is looked for in the
    // bytes as written, and the same bytes go into the file.
    QVERIFY(run.bytes.startsWith("\xEF\xBB\xBF"));
    const QString csv = m_dir->filePath(QStringLiteral("nao-impressas.csv"));
    writeTestFile(csv, run.bytes);
    QProcess python;
    // The utf-8-sig codec takes the mark off again; otherwise it would stick to the first header,
    // and the column ID would not be found. The delimiter is passed as an argument because it
    // changes from row to row.
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import csv, json, sys; "
                "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8-sig'), "
                "delimiter=sys.argv[2]))))"),
            csv, delimiter });
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    QCOMPARE(rows.size(), 3);
    const QJsonArray header = rows[0].toArray();
    // A missing column gives a text that names it, so the failed comparison tells what is wrong.
    const auto cell = [&](int row, const QString& name) {
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i].toString() == name)
                return rows[row].toArray()[i].toString();
        }
        return QStringLiteral("(no column %1)").arg(name);
    };
    QCOMPARE(cell(1, QStringLiteral("ID")), kRecusada);
    QCOMPARE(cell(1, outcome), QStringLiteral("abortada"));
    QCOMPARE(cell(2, QStringLiteral("ID")), kCancelada);
    // Only the header follows the language. The value itself is the word stored in the history,
    // the same in both.
    QCOMPARE(cell(2, outcome), QStringLiteral("cancelada"));
    // A separator left unquoted inside a cell would split it and make this row longer than the
    // header.
    QCOMPARE(rows[2].toArray().size(), header.size());
    QVERIFY(rows[2].toArray().contains(QStringLiteral("João d'Ávila")));
    QVERIFY(rows[2].toArray().contains(QStringLiteral("Relatório; anual")));
    QVERIFY(rows[2].toArray().contains(QStringLiteral("cancelled by its owner; \"sem papel\"")));
}

// The steps build on each other in one folder: list both entries, try two removals that must not
// happen, remove the refused print, then see what remains. The attempts that fail must come first,
// while both entries are still there.
void TestSettingsTool::journalForget()
{
    const QString state = writeState();
    const QString journal = QDir(state).filePath(QStringLiteral("VexloGED.journal"));
    const QStringList tool { QStringLiteral("--state"), state, QStringLiteral("journal") };

    const Run list = runTool(tool);
    QCOMPARE(list.exitCode, 0);
    QVERIFY2(list.out.contains(kRecusada) && list.out.contains(kAguardando), qPrintable(list.out));
    QVERIFY(list.out.contains(QStringLiteral("recusada pelo serviço")));
    QVERIFY(list.out.contains(QStringLiteral("aguardando registro")));
    // The status and the body of the service's last answer are shown together, the body unchanged.
    QVERIFY(list.out.contains(QStringLiteral("404 {\"erro\":\"registro removido\"}")));
    const Run json = runTool(tool + QStringList { QStringLiteral("--json") });
    QCOMPARE(json.exitCode, 0);
    const QJsonArray listed = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed[0].toObject().value(QLatin1String("situacao")).toString(), QStringLiteral("recusada"));
    // The journal entry has no document name, so this value shows that the entry was joined with
    // its history line.
    QCOMPARE(listed[0].toObject().value(QLatin1String("documento")).toString(), kDocumento);
    QCOMPARE(listed[0].toObject().value(QLatin1String("tentativas")).toInt(), 3);
    QCOMPARE(listed[1].toObject().value(QLatin1String("situacao")).toString(), QStringLiteral("aguardando"));

    // A print that merely waits is the program's to send.
    const Run waiting
        = runTool(tool + QStringList { QStringLiteral("forget"), kAguardando, QStringLiteral("--yes") });
    // The id is valid and --yes is given, so only the entry's state can be the reason for the
    // refusal.
    QCOMPARE(waiting.exitCode, 1);
    QVERIFY2(waiting.err.contains(QStringLiteral("não foi recusada")), qPrintable(waiting.err));
    // Not confirmed: nothing goes.
    const Run declined
        = runTool(tool + QStringList { QStringLiteral("forget"), kRecusada.left(8) }, kTool, "n\n");
    QCOMPARE(declined.exitCode, 1);
    // Counts the entries after both attempts, so neither the waiting nor the declined print may be
    // gone.
    QCOMPARE(journalOf(journal).size(), 2);

    // With --yes nothing is asked, and the first eight characters are enough here as well.
    const Run forgot = runTool(
        tool + QStringList { QStringLiteral("forget"), kRecusada.left(8), QStringLiteral("--yes") });
    QCOMPARE(forgot.exitCode, 0);
    const QJsonArray left = journalOf(journal);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].toObject().value(QLatin1String("id")).toString(), kAguardando);

    // Forgetting takes the print out of the journal but not out of the history, which must now
    // tell that it was removed and was not counted.
    const Run history = runTool(
        { QStringLiteral("--state"), state, QStringLiteral("history"), QStringLiteral("--id"), kRecusada });
    QCOMPARE(history.exitCode, 0);
    QVERIFY2(history.out.contains(QStringLiteral("Situação: não contada: removida do diário por ")),
        qPrintable(history.out));
    // The entry is gone, so a second removal has nothing to act on and must not report success.
    const Run again
        = runTool(tool + QStringList { QStringLiteral("forget"), kRecusada, QStringLiteral("--yes") });
    QCOMPARE(again.exitCode, 1);
}

// A damaged entry is named by its line and skipped; the others are listed, and none is removed.
void TestSettingsTool::journalDamagedEntry()
{
    const QString state = writeState();
    const QString journal = QDir(state).filePath(QStringLiteral("VexloGED.journal"));
    QJsonArray entries = journalOf(journal);
    // Has an id and none of the other fields, so it is valid JSON but not a usable entry.
    entries.append(QJsonObject { { "id", "sem-registro" } });
    const QByteArray bytes = QJsonDocument(
        QJsonObject { { "formato", "VexloGED.journal" }, { "versao", 1 },
            { "impressoes",
                entries } }).toJson();
    writeTestFile(journal, bytes);
    // The damaged entry's line: its opening brace stands on the line before its id.
    const int line = int(bytes.left(bytes.indexOf("\"sem-registro\"")).count('\n'));

    const Run run = runTool({ QStringLiteral("--state"), state, QStringLiteral("journal") });
    // Listing goes on with a warning, since it changes nothing.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("VexloGED.journal, linha %1:").arg(line)), qPrintable(run.err));
    QVERIFY(run.out.contains(kRecusada) && run.out.contains(kAguardando));
    const Run forget = runTool({ QStringLiteral("--state"), state, QStringLiteral("journal"),
        QStringLiteral("forget"), kRecusada, QStringLiteral("--yes") });
    // The print asked for is intact and refused, yet nothing is removed while the journal holds an
    // entry that cannot be read. Writing the file back could lose that entry, so all three must
    // still be there.
    QCOMPARE(forget.exitCode, 1);
    QCOMPARE(journalOf(journal).size(), 3);
}

// Root reading an account's folder reads as the account: a link the account put there does not
// show root's files, and what the tool writes there stays the account's.
void TestSettingsTool::rootWorksAsTheFolderOwner()
{
    // Only root can give files to another account, so the test is skipped for other users.
    if (::geteuid() != 0)
        QSKIP("only root reads another account's folder");
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no account \"nobody\" here");
    // Getpwnam returns storage that a later call may overwrite, so both numbers are copied at
    // once.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // QTemporaryDir makes a folder that only its owner may enter. Mode 0711 lets the other account
    // pass through to the state folder without listing this one.
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0711) == 0);
    const QString state = writeState();
    // Keeps its private mode, so the account cannot reach the file in it although root can.
    QTemporaryDir rootOnly;
    const QString secret = rootOnly.filePath(QStringLiteral("history"));
    writeTestFile(secret,
        historyLine(QStringLiteral("deadbeef-0000-4000-8000-000000000000"),
            QStringLiteral("2026-03-01T10:00:00Z"), QStringLiteral("segredo-do-root"), 1, 1,
            QStringLiteral("P"), true));
    // The link takes the place of the rotated history file, a name the tool reads by itself.
    const QString linked = QDir(state).filePath(QStringLiteral("VexloGED.history.1"));
    QVERIFY(QFile::remove(linked));
    QVERIFY(QFile::link(secret, linked));
    // Lchown changes the link itself and not the file it points to, which must stay root's. The
    // folder follows last.
    for (const QString& name : QDir(state).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        QVERIFY(::lchown(QFile::encodeName(QDir(state).filePath(name)).constData(), uid, gid) == 0);
    QVERIFY(::chown(QFile::encodeName(state).constData(), uid, gid) == 0);

    const Run history = runTool({ QStringLiteral("--state"), state, QStringLiteral("history") });
    // One unreadable history file does not stop the command: the rest is shown and the failure is
    // reported on the error stream, under either the link's or the target's name.
    QCOMPARE(history.exitCode, 0);
    QVERIFY(!history.out.contains(QStringLiteral("segredo-do-root")));
    QVERIFY2(history.err.contains(secret) || history.err.contains(linked), qPrintable(history.err));
    QVERIFY(history.out.contains(kRecusada));

    const Run forgot = runTool({ QStringLiteral("--state"), state, QStringLiteral("journal"),
        QStringLiteral("forget"), kRecusada, QStringLiteral("--yes") });
    QCOMPARE(forgot.exitCode, 0);
    // Forgetting touches all three: it rewrites the journal, notes the removal in the history and
    // uses a lock file. If one of them were left to root, the account's own program could be kept
    // from writing it later.
    for (const char* name : { "VexloGED.journal", "VexloGED.history", "VexloGED.history.lock" }) {
        struct stat st { };
        QVERIFY(::stat(QFile::encodeName(QDir(state).filePath(QLatin1String(name))).constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid);
    }
}

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestSettingsTool)
#include "tst_settingstool.moc"
