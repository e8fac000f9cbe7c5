#include "Autostart.h"
#include "AvisosDesktop.h"
#include "Composition.h"
#include "GEDPrinterPrincipal.h"
#include "GV.h"
#include "ProgramCopy.h"
#include "RepositoryImages.h"
#include "SingleInstance.h"
#include "TestFolder.h"
#include "TrayIcon.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/socket.h>

// "Iniciar com a sessão" in the main window and in the tray's menu writes and removes the user's
// autostart entry, beside the administrator's system-wide one; the entry starts the program.
class TestAutostart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void itemWritesAndRemoves_data();
    void itemWritesAndRemoves();
    void entryStartsProgram();

private:
    QString systemEntry() const
    {
        return m_dir.filePath(QStringLiteral("xdg/autostart/vexloged-printer.desktop"));
    }
    static QByteArray read(const QString& path);

    QTemporaryDir m_dir;
    std::unique_ptr<TProgramCopy> m_program;
    std::unique_ptr<TdmRepository> m_repository;
};

void TestAutostart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A folder whose name a shell would read otherwise: the entry must quote the program's path.
    m_program = std::make_unique<TProgramCopy>(m_dir.filePath(QStringLiteral("programa \"de\" teste $HOME")));
    QVERIFY(m_program->valid());
    TAutostart::setProgram(m_program->path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir.filePath(QStringLiteral("xdg"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("state"))));
    useTestProgramFolder(m_dir.filePath(QStringLiteral("janela")));
    gv().setBaseURL(QStringLiteral("http://127.0.0.1:9"));
    m_repository = std::make_unique<TdmRepository>();
}

void TestAutostart::init()
{
    QFile::remove(TAutostart::userEntryPath());
    QFile::remove(systemEntry());
}

QByteArray TestAutostart::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestAutostart::itemWritesAndRemoves_data()
{
    QTest::addColumn<QByteArray>("sistema");
    QTest::addColumn<bool>("ligadaNoSistema");
    QTest::newRow("sem entrada da estação") << QByteArray() << false;
    QTest::newRow("entrada da estação desligada") << QByteArray("Hidden=true\n") << false;
    QTest::newRow("entrada da estação desligada no GNOME")
        << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
    QTest::newRow("entrada da estação ligada") << QByteArray("Hidden=false\n") << true;
}

// The window's box and the tray's item are one choice.
void TestAutostart::itemWritesAndRemoves()
{
    QFETCH(QByteArray, sistema);
    QFETCH(bool, ligadaNoSistema);
    if (!sistema.isEmpty())
        writeTestFile(systemEntry(),
            "[Desktop Entry]\nType=Application\nName=VexloGED Printer\nExec=vexloged-printer\n" + sistema);
    TfrmGEDPrinterPrincipal window(ComporPrograma());
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("chkIniciarComSessao"));
    QVERIFY(box);
    QAction* item
        = window.Avisos()->Bandeja()->menu()->findChild<QAction*>(QStringLiteral("actBandejaIniciarComSessao"));
    QVERIFY(item);
    QCOMPARE(item->isChecked(), ligadaNoSistema);
    QCOMPARE(box->isChecked(), ligadaNoSistema);
    const QString entry = TAutostart::userEntryPath();

    if (ligadaNoSistema) {
        // Cleared in the tray: the user's own entry hides the workstation's.
        item->trigger();
        QVERIFY(!box->isChecked());
        QVERIFY(!TAutostart::enabled());
        QVERIFY2(read(entry).contains("\nHidden=true\n"), read(entry).constData());
    }

    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(item->isChecked());
    QVERIFY(TAutostart::enabled());
    const QByteArray written = read(entry);
    QVERIFY2(written.startsWith("[Desktop Entry]\n") && written.contains("\nType=Application\n")
            && written.contains("\nExec=") && !written.contains("Hidden"),
        written.constData());

    item->trigger();
    QVERIFY(!item->isChecked());
    QVERIFY(!box->isChecked());
    QVERIFY(!TAutostart::enabled());
    if (ligadaNoSistema)
        QVERIFY2(read(entry).contains("\nHidden=true\n"), read(entry).constData());
    else
        QVERIFY(!QFile::exists(entry));
}

// The entry as a desktop starts it (GLib's launcher, which reads its Exec line): the program runs.
void TestAutostart::entryStartsProgram()
{
    QVERIFY(TAutostart::setEnabled(true));
    const QString runtime = m_program->newRuntimeFolder(QStringLiteral("sessao"));
    // The program keeps the launcher's output; a file outlives the launcher, a pipe would not.
    const QString output = m_dir.filePath(QStringLiteral("lancador.log"));
    QProcess launcher;
    launcher.setProcessEnvironment(m_program->environment(runtime));
    launcher.setStandardOutputFile(output);
    launcher.setStandardErrorFile(output);
    launcher.start(QStringLiteral("gio"), { QStringLiteral("launch"), TAutostart::userEntryPath() });
    QVERIFY(launcher.waitForFinished());
    QVERIFY2(launcher.exitCode() == 0, read(output).constData());

    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString server = TSingleInstance::serverPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    QLocalSocket socket;
    // A start on a busy machine may take a while; only a wait, not a goal.
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            socket.abort();
            socket.connectToServer(server);
            return socket.waitForConnected(1000);
        }(),
        read(output).constData(), 30000);
    // The program the launcher started, known by its socket: it ends as the session's end ends it.
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    QCOMPARE(::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size), 0);
    QVERIFY(peer.pid > 0);
    socket.abort();
    QVERIFY(QFile::exists(QStringLiteral("/proc/%1/exe").arg(peer.pid)));
    QCOMPARE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(peer.pid)), m_program->path());
    QCOMPARE(::kill(peer.pid, SIGTERM), 0);
    QTRY_VERIFY(!QFile::exists(QStringLiteral("/proc/%1/exe").arg(peer.pid)));
    QVERIFY(TAutostart::setEnabled(false));
    QVERIFY(!QFile::exists(TAutostart::userEntryPath()));
}

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
