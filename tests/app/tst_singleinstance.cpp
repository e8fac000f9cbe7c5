#include "BringToFront.h"
#include "ProgramCopy.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// One program per user and desktop session, with the built program started as a user would
// start it: a second start hands over to the first and leaves; a program killed outright leaves
// nothing in the way; another user's runtime folder is another world.
// A program's start on a busy machine; only a wait, not a goal.
constexpr int kStartMs = 30000;

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartShowsFirst_data();
    void secondStartShowsFirst();
    void startAfterKill();
    void usersApart();
    void folderNotOwnNotUsed_data();
    void folderNotOwnNotUsed();

private:
    // Whether a program listens in that runtime folder.
    static bool answering(const QString& runtime);
    static QString serverPathIn(const QString& runtime);

    QTemporaryDir m_dir;
    std::unique_ptr<TProgramCopy> m_program;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_program = std::make_unique<TProgramCopy>(m_dir.filePath(QStringLiteral("programa")));
    QVERIFY(m_program->valid());
}

QString TestSingleInstance::serverPathIn(const QString& runtime)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString path = TSingleInstance::serverPath();
    qputenv("XDG_RUNTIME_DIR", saved);
    return path;
}

bool TestSingleInstance::answering(const QString& runtime)
{
    QLocalSocket socket;
    socket.connectToServer(serverPathIn(runtime));
    return socket.waitForConnected(1000);
}

void TestSingleInstance::secondStartShowsFirst_data()
{
    QTest::addColumn<bool>("minimizada");
    QTest::newRow("na bandeja") << false;
    QTest::newRow("minimizada") << true;
}

// The first program is this test's own window; the second is the program itself.
void TestSingleInstance::secondStartShowsFirst()
{
    QFETCH(bool, minimizada);
    const QString runtime
        = m_program->newRuntimeFolder(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    TSingleInstance first;
    QCOMPARE(first.start(), TSingleInstance::Outcome::First);
    QMainWindow window;
    connect(&first, &TSingleInstance::showRequested, &window, [&window] { bringToFront(&window); });
    // Another program has the focus meanwhile.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    if (minimizada) {
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
    }
    QVERIFY(!window.isActiveWindow());

    const auto second = m_program->start(runtime);
    QVERIFY(second->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, 2000);
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QVERIFY2(second->exitCode() == 0, second->readAllStandardError().constData());

    QTRY_VERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    QTRY_VERIFY(window.isActiveWindow());
}

void TestSingleInstance::startAfterKill()
{
    const QString runtime = m_program->newRuntimeFolder(QStringLiteral("morto"));
    const auto dead = m_program->start(runtime);
    QVERIFY(dead->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answering(runtime), kStartMs);
    dead->kill();
    QVERIFY(dead->waitForFinished());
    // What it left: its socket, with nobody behind it.
    QVERIFY(QFile::exists(serverPathIn(runtime)));
    QVERIFY(!answering(runtime));

    const auto next = m_program->start(runtime);
    QVERIFY(next->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answering(runtime), kStartMs);
    // It runs as the first would have: a further start hands over to it and leaves.
    const auto further = m_program->start(runtime);
    QVERIFY(further->waitForFinished());
    QCOMPARE(further->exitCode(), 0);
    QByteArray told;
    QTRY_VERIFY_WITH_TIMEOUT(
        (told += next->readAllStandardError()).contains("another start asked for the window"), kStartMs);
    QCOMPARE(next->state(), QProcess::Running);
    next->terminate();
    QVERIFY(next->waitForFinished());
    QCOMPARE(next->exitCode(), 0);
}

// Two accounts of one workstation: different runtime folders, two programs.
void TestSingleInstance::usersApart()
{
    const QString ana = m_program->newRuntimeFolder(QStringLiteral("ana"));
    const QString bruno = m_program->newRuntimeFolder(QStringLiteral("bruno"));
    const auto first = m_program->start(ana);
    QVERIFY(first->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answering(ana), kStartMs);
    const auto second = m_program->start(bruno);
    QVERIFY(second->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(answering(bruno), kStartMs);
    QCOMPARE(second->state(), QProcess::Running);
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!first->readAllStandardError().contains("asked for the window"));
    for (const auto& process : { first.get(), second.get() }) {
        process->terminate();
        QVERIFY(process->waitForFinished());
    }
}

void TestSingleInstance::folderNotOwnNotUsed_data()
{
    QTest::addColumn<bool>("outroDono");
    QTest::newRow("aberta aos outros") << false;
    QTest::newRow("de outro usuário") << true;
}

// A socket lives only in a folder of the user's own, closed to everyone else: never in one others
// may write, nor in another user's.
void TestSingleInstance::folderNotOwnNotUsed()
{
    QFETCH(bool, outroDono);
    const QString runtime
        = m_program->newRuntimeFolder(outroDono ? QStringLiteral("alheia") : QStringLiteral("aberta"));
    if (outroDono) {
        if (::chown(QFile::encodeName(runtime).constData(), 65534, 65534) != 0)
            QSKIP("only root gives a folder to another user");
    } else {
        QVERIFY(QFile::setPermissions(runtime,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::WriteOther | QFile::ReadOther | QFile::ExeOther));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // Where Qt falls back to a folder of its own, no program of a real session meets this one.
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    qputenv(
        "WAYLAND_DISPLAY", "tst-singleinstance-" + QByteArray::number(QCoreApplication::applicationPid()));
    const auto restore = qScopeGuard([&display] { qputenv("WAYLAND_DISPLAY", display); });
    TSingleInstance instance;
    const TSingleInstance::Outcome outcome = instance.start();
    const QString path = TSingleInstance::serverPath();
    if (outcome == TSingleInstance::Outcome::Alone) {
        QVERIFY(path.isEmpty());
    } else {
        QCOMPARE(outcome, TSingleInstance::Outcome::First);
        QVERIFY(QFile::exists(path));
        struct stat folder = {};
        QCOMPARE(::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder), 0);
        QCOMPARE(folder.st_uid, ::geteuid());
        QCOMPARE(folder.st_mode & (S_IRWXG | S_IRWXO), 0u);
    }
    if (outroDono)
        QVERIFY(QDir(runtime).isEmpty());
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
