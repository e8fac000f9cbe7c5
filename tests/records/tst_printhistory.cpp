// The print history: the line of a print, rotation, rights, and two processes appending at once.
#include "PrintHistory.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// The slots share no state: those that write a history make their own temporary folder, so they
// can run alone or in another order.
class TestPrintHistory : public QObject {
    Q_OBJECT
private slots:
    void line();
    void appendsAndNarrowsRights();
    void rotates();
    void twoProcessesAtOnce();
    void unwritable();
};

namespace {

// A file that is missing or cannot be opened gives an empty list, so a caller's check on the
// number of lines fails instead of the test crashing.
QList<QByteArray> linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // split() leaves an empty piece after the closing newline: "a\nb\n" gives "a", "b" and "".
    // Only that last piece is dropped; an empty line in the middle stays and fails to parse later.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QFile::Permissions ownerOnly()
{
    // For a file owned by the running user, Qt reports the owner's rights a second time as the
    // User flags. Both sets are needed for an exact comparison with QFile::permissions().
    return QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
}

// Entries made here differ only in the id, so two numbers with the same count of digits give lines
// of equal length. rotates() builds its size limit on that.
TImpressaoHistorico numbered(int n)
{
    TImpressaoHistorico entry;
    entry.id = QString::number(n);
    entry.documento = QStringLiteral("Relatório anual de atividades");
    return entry;
}

}

void TestPrintHistory::line()
{
    TImpressaoHistorico e;
    e.id = QStringLiteral("0b7e4c1a-58f2-4d0e-9c61-3a2f8e9d7b40");
    // The fixed offset keeps the expected text "-03:00" independent of the time zone of the
    // machine running the test.
    e.impressaEm = QDateTime(QDate(2026, 3, 1), QTime(10, 5), QTimeZone(-3 * 3600));
    e.usuario = QStringLiteral("Ana \"Souza\"");
    e.email = QStringLiteral("ana@vexlo.example");
    e.idDocCtrlUsr = 107;
    e.docId = 7;
    e.documento = QStringLiteral("Tabela de preços\n2026");
    e.paginas = QStringLiteral("1-3");
    e.copias = 2;
    e.impressora = QStringLiteral("VexloPDF");
    e.carimbo = QStringLiteral("Cópia controlada nº 1 de 3");
    e.confirmada = true;
    e.qr = QStringLiteral("https://ged.example/documento/7?copia=0b7e4c1a-58f2-4d0e-9c61-3a2f8e9d7b40");
    const QByteArray line = TPrintHistory::Line(e);
    // One line, whatever the values hold.
    QVERIFY(!line.contains('\n'));
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    QCOMPARE(o.value(QStringLiteral("id")).toString(), e.id);
    QCOMPARE(o.value(QStringLiteral("impressa_em")).toString(), QStringLiteral("2026-03-01T10:05:00-03:00"));
    QCOMPARE(o.value(QStringLiteral("usuario")).toString(), e.usuario);
    QCOMPARE(o.value(QStringLiteral("email")).toString(), e.email);
    QCOMPARE(o.value(QStringLiteral("id_doc_ctrl_usr")).toInteger(), 107);
    QCOMPARE(o.value(QStringLiteral("doc_id")).toInteger(), 7);
    QCOMPARE(o.value(QStringLiteral("documento")).toString(), e.documento);
    QCOMPARE(o.value(QStringLiteral("paginas")).toString(), e.paginas);
    QCOMPARE(o.value(QStringLiteral("copias")).toInt(), 2);
    QCOMPARE(o.value(QStringLiteral("impressora")).toString(), e.impressora);
    QCOMPARE(o.value(QStringLiteral("carimbo")).toString(), e.carimbo);
    QCOMPARE(o.value(QStringLiteral("confirmada")).toBool(), true);
    QCOMPARE(o.value(QStringLiteral("qr")).toString(), e.qr);
    // A print without a code has no such key.
    QVERIFY(
        !QJsonDocument::fromJson(TPrintHistory::Line(numbered(1))).object().contains(QStringLiteral("qr")));
    // Pages printed without the annotations readers refuse are said; a print with all of them
    // has no such key.
    QVERIFY(!o.contains(QStringLiteral("paginas_sem_anotacoes")));
    // The same entry as before, now with a page count above zero, which is what brings the key
    // into the line.
    e.paginasSemAnotacoes = 2;
    QCOMPARE(QJsonDocument::fromJson(TPrintHistory::Line(e)).object().value(QStringLiteral("paginas_sem_anotacoes")).toInt(),
        2);
}

void TestPrintHistory::appendsAndNarrowsRights()
{
    QTemporaryDir dir;
    // The folder is made when missing; a file left readable by others is narrowed.
    const QString path = dir.filePath(QStringLiteral("state/vexloged-printer/VexloGED.history"));
    const TPrintHistory history(path);
    QCOMPARE(history.Append(numbered(1)), QString());
    // The rights are widened between the two appends, so the final check shows that an append to
    // an existing file narrows them, not only the creation of a new one.
    QVERIFY(QFile::setPermissions(path, ownerOnly() | QFile::ReadOther | QFile::ReadGroup));
    QCOMPARE(history.Append(numbered(2)), QString());
    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(lines[0]).object().value(QStringLiteral("id")).toString(),
        QStringLiteral("1"));
    QCOMPARE(QJsonDocument::fromJson(lines[1]).object().value(QStringLiteral("id")).toString(),
        QStringLiteral("2"));
    QCOMPARE(QFile::permissions(path), ownerOnly());
    // The lock file beside the history outlives the append and has to be as private as the history
    // itself.
    QCOMPARE(QFile::permissions(path + QStringLiteral(".lock")), ownerOnly());
}

void TestPrintHistory::rotates()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VexloGED.history"));
    // The extra byte is the newline. Ids 10 to 39 all have two digits, so the length of one line
    // stands for all thirty.
    const qint64 lineSize = TPrintHistory::Line(numbered(10)).size() + 1;
    // Four lines a file, two old files kept.
    const TPrintHistory history(path, 4 * lineSize, 2);
    // Thirty lines at four a file fill seven files and leave two lines in an eighth. The two old
    // files kept hold 30-33 and 34-37, the current one 38 and 39, which makes the ten lines
    // expected below.
    for (int n = 10; n < 40; ++n)
        QCOMPARE(history.Append(numbered(n)), QString());

    QVERIFY(!QFile::exists(path + QStringLiteral(".3")));
    QList<QByteArray> kept;
    // Oldest file first, so that the ids joined from the three files rise without a gap.
    for (const QString& name : { path + QStringLiteral(".2"), path + QStringLiteral(".1"), path }) {
        QVERIFY2(QFileInfo(name).size() <= 4 * lineSize, qPrintable(name));
        QCOMPARE(QFile::permissions(name), ownerOnly());
        kept += linesOf(name);
    }
    // The newest prints, with none missing between the files.
    QCOMPARE(kept.size(), 10);
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(QJsonDocument::fromJson(kept[i]).object().value(QStringLiteral("id")).toString(),
            QString::number(30 + i));
}

void TestPrintHistory::twoProcessesAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VexloGED.history"));
    const QString writer = QStringLiteral(VEXLO_TEST_BIN_DIR "/printhistory_writer");
    QProcess a, b;
    // The limit of 100000000 bytes is far above what 1000 lines need, so no rotation moves lines
    // out of the one file read below.
    a.start(writer, { path, QStringLiteral("500"), QStringLiteral("a"), QStringLiteral("100000000") });
    b.start(writer, { path, QStringLiteral("500"), QStringLiteral("b"), QStringLiteral("100000000") });
    // Both writers are already running when the first wait begins, so waiting for them in turn
    // does not keep them from overlapping.
    for (QProcess* p : { &a, &b }) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    // Every line whole, none lost, each writer's in its own order.
    const QList<QByteArray> lines = linesOf(path);
    QCOMPARE(lines.size(), 1000);
    // The next number expected from each writer. A lost, repeated or swapped line breaks the
    // sequence of its tag, while the interleaving of the two tags is left free.
    QHash<QString, int> next { { QStringLiteral("a"), 0 }, { QStringLiteral("b"), 0 } };
    for (const QByteArray& line : lines) {
        const QString id = QJsonDocument::fromJson(line).object().value(QStringLiteral("id")).toString();
        const QString tag = id.section(u'-', 0, 0);
        // Two lines written into each other do not parse, which gives an empty id and an unknown
        // tag; the failure then shows the raw line.
        QVERIFY2(next.contains(tag), line.constData());
        QCOMPARE(id.section(u'-', 1).toInt(), next[tag]++);
    }
    QCOMPARE(next.value(QStringLiteral("a")), 500);
    QCOMPARE(next.value(QStringLiteral("b")), 500);
}

void TestPrintHistory::unwritable()
{
    QTemporaryDir dir;
    // The history's place is taken by a folder.
    const QString path = dir.filePath(QStringLiteral("VexloGED.history"));
    // A folder in the file's place makes opening it for writing fail even for root, which rights
    // on a file would not.
    QVERIFY(QDir().mkpath(path));
    const QString error = TPrintHistory(path).Append(numbered(1));
    QVERIFY2(error.contains(path) && error.contains(QStringLiteral("cannot be written")), qPrintable(error));
}

// No window is needed, so the test runs with a QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(TestPrintHistory)
#include "tst_printhistory.moc"
