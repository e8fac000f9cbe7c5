// The follow-up of each print's job: its outcome written to the history and bad news told at
// once, and a job left open at the last exit looked up at the next start.
#include "CupsJob.h"
#include "PdfFixtures.h"
#include "PrintFollowUp.h"
#include "PrintOutcomes.h"
#include "PrintRecords.h"
#include "QueueJobs.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cups/ipp.h>

namespace {

// Gives back the job number that Follow() and queueJob() take.
int submit(const QString& queue)
{
    // Needs a name of its own: the view passed on does not own the bytes, so they must live until
    // the call returns.
    const QByteArray pdf = makeNumberedPdf(1);
    return SubmitPdfJob(queue, { QByteArrayView(pdf) }, CupsJobOptions());
}

// Reads the history from disk on every call, so it sees what was really written and can be polled.
// An unknown id, or a line without an outcome yet, gives an empty string.
QString outcomeOf(const TPrintHistory& history, const QString& id)
{
    const QHash<QString, QJsonObject> desfechos = DesfechosPorId(ReadHistory(history.FilePath(), 3).linhas);
    return desfechos.value(id).value(QLatin1String("desfecho")).toString();
}

}

// The tests submit to CUPS queues named VexloTest-..., which must exist beforehand, as nothing
// here creates them.
class TestPrintFollowUp : public QObject {
    Q_OBJECT

private slots:
    void badNewsIsToldAndKept();
    void leftOpenIsLookedUp();
    void stoppedMayBeCancelled();
};

void TestPrintFollowUp::badNewsIsToldAndKept()
{
    QTemporaryDir dir;
    const TPrintHistory history(dir.filePath(QStringLiteral("VexloGED.history")));
    TPrintFollowUp followUp(history);
    QSignalSpy bad(&followUp, &TPrintFollowUp::badNews);
    QStringList lines;
    // Connected before Follow(), so that the first status line is caught too.
    connect(
        &followUp, &TPrintFollowUp::statusChanged, this, [&](const QString& line) { lines.append(line); });
    // The message names a print by the first eight characters of its id, here abcdef01.
    const QString id = QStringLiteral("abcdef01-0000-4000-8000-000000000001");
    followUp.Follow(id, QStringLiteral("VexloTest-Failing"), submit(QStringLiteral("VexloTest-Failing")));
    QTRY_VERIFY_WITH_TIMEOUT(!bad.isEmpty(), 60000);
    QCOMPARE(bad.first().first().toString(),
        QStringLiteral("The print abcdef01 on the printer VexloTest-Failing did not come out: aborted (the device "
                       "jammed). It stays counted."));
    QCOMPARE(lines.last(), QStringLiteral("Print aborted: the device jammed"));
    QCOMPARE(outcomeOf(history, id), QStringLiteral("abortada"));
    // Once the outcome is known the print is dropped from those being followed.
    QVERIFY(!followUp.IsFollowing(id));
}

void TestPrintFollowUp::leftOpenIsLookedUp()
{
    const int job = submit(QStringLiteral("VexloTest-Driverless"));
    // IPP numbers the ended states last: cancelled 7, aborted 8, completed 9. The job is over
    // before any follow-up exists, so its outcome can come only from the lookup.
    QTRY_VERIFY2_WITH_TIMEOUT(
        queueJob(job).state >= IPP_JSTATE_CANCELED, queueJob(job).Told().constData(), 60000);
    QTemporaryDir dir;
    const TPrintHistory history(dir.filePath(QStringLiteral("VexloGED.history")));
    // An entry with a job number and no outcome stands for a print left open at the last exit.
    TImpressaoHistorico entry;
    entry.id = QStringLiteral("abcdef02-0000-4000-8000-000000000002");
    entry.impressora = QStringLiteral("VexloTest-Driverless");
    entry.trabalho = job;
    entry.impressaEm = QDateTime::currentDateTime();
    QVERIFY(history.Append(entry).isEmpty());

    TPrintFollowUp followUp(history);
    QSignalSpy bad(&followUp, &TPrintFollowUp::badNews);
    followUp.LookUpLeftOpen();
    QTRY_COMPARE_WITH_TIMEOUT(outcomeOf(history, entry.id), QStringLiteral("impressa"), 30000);
    // A print that came out is recorded quietly.
    QVERIFY(bad.isEmpty());
}

// A job on a stopped printer is offered for cancelling; cancelled, it is bad news and stays in
// the history as such.
void TestPrintFollowUp::stoppedMayBeCancelled()
{
    QTemporaryDir dir;
    const TPrintHistory history(dir.filePath(QStringLiteral("VexloGED.history")));
    TPrintFollowUp followUp(history);
    QSignalSpy offered(&followUp, &TPrintFollowUp::cancelOffered);
    QSignalSpy bad(&followUp, &TPrintFollowUp::badNews);
    const QString id = QStringLiteral("abcdef03-0000-4000-8000-000000000003");
    followUp.Follow(id, QStringLiteral("VexloTest-Stopped"), submit(QStringLiteral("VexloTest-Stopped")));
    QTRY_VERIFY_WITH_TIMEOUT(!offered.isEmpty(), 30000);
    // The third argument is the reason the printer gives for having stopped.
    QCOMPARE(offered.first().at(2).toString(), QStringLiteral("sem papel na bandeja 2"));
    followUp.Cancel(id);
    QTRY_VERIFY_WITH_TIMEOUT(!bad.isEmpty(), 30000);
    QCOMPARE(bad.first().first().toString(),
        QStringLiteral(
            "The print abcdef03 on the printer VexloTest-Stopped did not come out: cancelled (cancelled by "
            "its owner). It stays counted."));
    QCOMPARE(outcomeOf(history, id), QStringLiteral("cancelada"));
    // Cancelling and the wait after it must not bring a second offer.
    QCOMPARE(offered.size(), 1);
}

QTEST_MAIN(TestPrintFollowUp)
#include "tst_printfollowup.moc"
