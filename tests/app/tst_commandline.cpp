/*
 * Runs the built program once per table row, with the display variables removed, and checks how it
 * ended, its exit status and both output streams. The _data slot fills the rows and Qt Test calls
 * the other slot for each of them. The shape of an expected text decides how strictly it is
 * compared.
 */
#include <QProcess>
#include <QTest>

// The program's command line as a user or a script meets it, with no display at all: help and
// version on standard output, mistakes on standard error with status 2, Qt's options taken.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
};

void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // An expected text ending in a newline is the whole output, one without is a part of it, and
    // an empty one means that nothing may be printed.
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QByteArray version = "vexloged-printer " VEXLO_VERSION "\n";
    QTest::newRow("--help") << QStringList { "--help" } << 0 << QByteArray("--bandeja") << QByteArray();
    QTest::newRow("-h") << QStringList { "-h" } << 0 << QByteArray("--version") << QByteArray();
    QTest::newRow("--version") << QStringList { "--version" } << 0 << version << QByteArray();
    QTest::newRow("-v") << QStringList { "-v" } << 0 << version << QByteArray();
    // With no display to connect to, loading xcb would end the program, so status 0 shows that the
    // answer comes first.
    QTest::newRow("Qt's -platform") << QStringList { "-platform", "xcb", "--version" } << 0 << version
                                    << QByteArray();
    QTest::newRow("Qt's --platform=")
        << QStringList { "--platform=xcb", "--help" } << 0 << QByteArray("--bandeja") << QByteArray();
    QTest::newRow("unknown option") << QStringList { "--imprimir-tudo" } << 2 << QByteArray()
                                    << QByteArray("imprimir-tudo");
    // The mistake wins over the help: standard output must stay empty.
    QTest::newRow("unknown beside --help")
        << QStringList { "--help", "-x" } << 2 << QByteArray() << QByteArray("'x'");
    QTest::newRow("argument") << QStringList { "documento.pdf" } << 2 << QByteArray()
                              << QByteArray("documento.pdf");
    QTest::newRow("value of --bandeja")
        << QStringList { "--bandeja=sim" } << 2 << QByteArray() << QByteArray("bandeja");
}

void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since an inherited "offscreen" would let the program open without
    // a display and hide a failure.
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VEXLO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished());
    const QByteArray stdoutText = program.readAllStandardOutput();
    const QByteArray stderrText = program.readAllStandardError();
    // Checked before the status, because the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == status, stderrText.constData());
    // The version row ends in a newline and must match exactly; "--bandeja" does not, so it is
    // looked for within the help text.
    if (out.endsWith('\n'))
        QCOMPARE(stdoutText, out);
    else if (out.isEmpty())
        QCOMPARE(stdoutText, QByteArray());
    else
        QVERIFY2(stdoutText.contains(out), stdoutText.constData());
    // An error must name the offending argument and also point to --help.
    if (err.isEmpty())
        QCOMPARE(stderrText, QByteArray());
    else
        QVERIFY2(stderrText.contains(err) && stderrText.contains("--help"), stderrText.constData());
}

// Guiless, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
