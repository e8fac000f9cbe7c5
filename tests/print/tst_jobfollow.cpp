// A queue's state before a print is counted, and a job followed to its end, against real CUPS
// queues: stopped, rejecting, a failing device, a slow one, a raw socket and a driverless printer.
#include "CupsJob.h"
#include "JobFollower.h"
#include "OpenJobs.h"
#include "PdfFixtures.h"
#include "PrintHistory.h"
#include "PrintOutcomes.h"
#include "PrintRecords.h"
#include "QueueJobs.h"
#include "QueueState.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cups/ipp.h>

// Covers a print at three moments: the verdict on its queue before a job exists, the job followed
// to its end, and the later lookup of jobs whose end was not recorded. JudgeQueue turns a state,
// read from the scheduler or built by hand, into a verdict with its message. TJobFollower reports
// through signals, and the cases write the outcomes to a history file and read them back from it.
// The queues are shared by the cases and must exist before the run, while each history file lives
// in a temporary folder of its own.
Q_DECLARE_METATYPE(TQueueState)
Q_DECLARE_METATYPE(TQueueVerdict::Kind)

namespace {

// Returns the job id by which the follower and queueJob find the job. The view does not own the
// bytes, so pdf has to live until SubmitPdfJob returns.
int submit(const QString& queue, int pages = 1)
{
    const QByteArray pdf = makeNumberedPdf(pages);
    return SubmitPdfJob(queue, { QByteArrayView(pdf) }, CupsJobOptions());
}

// The outcome as the history keeps it, read back from the file.
QJsonObject recorded(const QString& historyPath, const QString& id)
{
    const THistoryRead lido = ReadHistory(historyPath, TPrintHistory::DefaultKeep);
    // The lookup uses the id in lower case. An id without an outcome gives an empty object whose
    // desfecho reads as an empty string, so a caller that expects a word such as impressa fails.
    return DesfechosPorId(lido.linhas).value(id.toLower());
}

}

class TestJobFollow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void queueStates_data();
    void queueStates();
    void judged_data();
    void judged();
    void refusalInPortuguese();
    void jobEndings_data();
    void jobEndings();
    void slowDevice();
    void leftOpenAtExit();
};

void TestJobFollow::initTestCase()
{
    // When initTestCase fails, Qt Test skips the other slots, so a missing queue shows up as one
    // message naming the script and not as a row of timeouts.
    for (const char* queue :
        { "VexloTest-Stopped", "VexloTest-Rejecting", "VexloTest-Failing", "VexloTest-Slow", "VexloTest-Raw", "VexloTest-Driverless" })
        QVERIFY2(ReadQueueState(QLatin1String(queue)).known,
            qPrintable(
                QStringLiteral("queue %1 missing: run scripts/start-printer.sh").arg(QLatin1String(queue))));
}

void TestJobFollow::queueStates_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<TQueueVerdict::Kind>("kind");
    QTest::addColumn<QString>("message");
    // The words after the colon are the printer's own and pass through unchanged;
    // refusalInPortuguese expects the same ones inside a translated sentence.
    QTest::newRow("stopped") << "VexloTest-Stopped" << TQueueVerdict::Refused
                             << "The printer VexloTest-Stopped is stopped: sem papel na bandeja 2";
    QTest::newRow("rejecting") << "VexloTest-Rejecting" << TQueueVerdict::Refused
                               << "The printer VexloTest-Rejecting is not accepting jobs: em manutenção";
    QTest::newRow("idle") << "VexloPDF" << TQueueVerdict::Ready << "";
}

// Read from the scheduler: a refused queue is known before any job is made.
void TestJobFollow::queueStates()
{
    QFETCH(QString, queue);
    QFETCH(TQueueVerdict::Kind, kind);
    QFETCH(QString, message);
    // Compared again at the end: an unchanged last job id shows that judging the queue submitted
    // nothing to it.
    const int before = lastJobId(queue);
    const TQueueVerdict verdict = JudgeQueue(queue, ReadQueueState(queue));
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.message, message);
    QCOMPARE(lastJobId(queue), before);
}

void TestJobFollow::judged_data()
{
    QTest::addColumn<TQueueState>("state");
    QTest::addColumn<TQueueVerdict::Kind>("kind");
    QTest::addColumn<QString>("message");
    TQueueState warning;
    warning.known = true;
    warning.state = IPP_PSTATE_IDLE;
    // The severity endings -report and -warning do not reach the user, and
    // cups-waiting-for-job-completed is left out altogether, so these three reasons come out as
    // two: "toner low; paper low".
    warning.reasons
        = QStringList { "toner-low-report", "media-low-warning", "cups-waiting-for-job-completed" };
    QTest::newRow("warning") << warning << TQueueVerdict::Warning
                             << "The printer P warns: toner low; paper low";
    TQueueState stoppedNoWords = warning;
    stoppedNoWords.state = IPP_PSTATE_STOPPED;
    // The rest is copied from warning, so the state is still known. Being paused adds nothing to
    // "is stopped", so the message names the jam alone.
    stoppedNoWords.reasons = QStringList { "paused", "media-jam-error" };
    QTest::newRow("stopped, reasons only")
        << stoppedNoWords << TQueueVerdict::Refused << "The printer P is stopped: paper jam";
    TQueueState stoppedBare = stoppedNoWords;
    // With paused left out no reason remains, and the message says so instead of ending at the
    // colon.
    stoppedBare.reasons = QStringList { "paused" };
    QTest::newRow("stopped, no reason")
        << stoppedBare << TQueueVerdict::Refused << "The printer P is stopped: no reason given";
    // A state that was never filled in gives Ready with no message, so a name that is not a queue
    // is not refused at this step.
    QTest::newRow("not a queue") << TQueueState() << TQueueVerdict::Ready << "";
}

void TestJobFollow::judged()
{
    QFETCH(TQueueState, state);
    QFETCH(TQueueVerdict::Kind, kind);
    QFETCH(QString, message);
    // No queue called P is needed: the state is passed in, and the name serves for the message.
    const TQueueVerdict verdict = JudgeQueue(QStringLiteral("P"), state);
    QCOMPARE(verdict.kind, kind);
    QCOMPARE(verdict.message, message);
}

// What a user of the program in Portuguese reads.
void TestJobFollow::refusalInPortuguese()
{
    QTranslator translator;
    QVERIFY(loadTranslation(translator, QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("vexloged"),
        QStringLiteral(VEXLO_PROGRAM_DIR "/translations")));
    QCoreApplication::installTranslator(&translator);
    // Runs even when a QCOMPARE returns early, so the later cases meet English texts again.
    // Declared after the translator, it is destroyed first, while the translator still exists.
    const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    QCOMPARE(JudgeQueue(QStringLiteral("VexloTest-Stopped"), ReadQueueState(QStringLiteral("VexloTest-Stopped"))).message,
        QStringLiteral("A impressora VexloTest-Stopped está parada: sem papel na bandeja 2"));
    TQueueState low;
    low.known = true;
    low.state = IPP_PSTATE_IDLE;
    // A reason keyword is translated, unlike the printer's own words above: toner-low-report
    // becomes "pouco toner".
    low.reasons = QStringList { QStringLiteral("toner-low-report") };
    QCOMPARE(JudgeQueue(QStringLiteral("P"), low).message, QStringLiteral("A impressora P avisa: pouco toner"));
}

void TestJobFollow::jobEndings_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("cancel");
    // desfecho and motivo are what the history file must hold in the end; told is the follower's
    // last status line.
    QTest::addColumn<QString>("desfecho");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<QString>("told");
    QTest::newRow("completed, driverless") << "VexloTest-Driverless" << false << "impressa"
                                           << ""
                                           << "Print printed";
    QTest::newRow("aborted by the device") << "VexloTest-Failing" << false << "abortada"
                                           << "the device jammed"
                                           << "Print aborted: the device jammed";
    // A stopped queue does not finish the job by itself, so without the cancel this row would wait
    // until its timeout.
    QTest::newRow("cancelled while stopped") << "VexloTest-Stopped" << true << "cancelada"
                                             << "cancelled by its owner"
                                             << "Print cancelled: cancelled by its owner";
    // The end of a raw queue's job is told as delivery, not as printing, so its key differs from
    // the driverless row's.
    QTest::newRow("raw queue") << "VexloTest-Raw" << false << "entregue"
                               << ""
                               << "Print delivered to the printer";
}

void TestJobFollow::jobEndings()
{
    QFETCH(QString, queue);
    QFETCH(bool, cancel);
    QFETCH(QString, desfecho);
    QFETCH(QString, motivo);
    QFETCH(QString, told);

    QTemporaryDir dir;
    const TPrintHistory history(dir.filePath(QStringLiteral("VexloGED.history")));
    // One id can serve all the rows, because each row writes to a new history file.
    const QString id = QStringLiteral("0f0e0d0c-0000-4000-8000-000000000001");

    const int job = submit(queue);
    TJobFollower::Settings settings;
    settings.interval = std::chrono::milliseconds(200);
    // Zero makes the long wait due at once, so the cancelled row can check stillWaiting without a
    // real delay.
    settings.longWait = std::chrono::milliseconds(0);
    TJobFollower follower(queue, job, settings);
    QSignalSpy stopped(&follower, &TJobFollower::stopped);
    QSignalSpy stillWaiting(&follower, &TJobFollower::stillWaiting);
    // Stands in for the program's own handler and writes the outcome to the history. It captures
    // history and id by reference; both are declared before the follower and so outlive it.
    connect(&follower, &TJobFollower::ended, this,
        [&](JobOutcome outcome, const QString& why, const QDateTime& when) {
            // AppendLine returns an error text, empty on success. A failing QVERIFY leaves just
            // the lambda: the test is marked as failed but runs on.
            QVERIFY(history.AppendLine(TPrintHistory::DesfechoLine(id, OutcomeKey(outcome), why, when))
                        .isEmpty());
        });
    if (cancel) {
        // A stopped printer is told with its reason, and so is the long wait; then the user cancels.
        QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 30000);
        QCOMPARE(stopped.first().first().toString(), QStringLiteral("sem papel na bandeja 2"));
        QTRY_VERIFY(!stillWaiting.isEmpty());
        QCOMPARE(stillWaiting.first().first().toString(), QStringLiteral("sem papel na bandeja 2"));
        QCOMPARE(follower.StatusLine(), QStringLiteral("Printer stopped: sem papel na bandeja 2"));
        // The cancelled job still ends through the ended signal, which is how its cancelada line
        // reaches the history.
        follower.Cancel();
    }
    // The history is read right after this wait, so the ended handler must have written its line
    // by the time HasEnded is seen true. On a timeout the message tells the job as the queue has
    // it.
    QTRY_VERIFY2_WITH_TIMEOUT(follower.HasEnded(), queueJob(job).Told().constData(), 60000);
    QCOMPARE(follower.StatusLine(), told);
    const QJsonObject line = recorded(history.FilePath(), id);
    QCOMPARE(line.value(QLatin1String("desfecho")).toString(), desfecho);
    QCOMPARE(line.value(QLatin1String("motivo")).toString(), motivo);
    QVERIFY(QDateTime::fromString(line.value(QLatin1String("em")).toString(), Qt::ISODate).isValid());
}

// The queue tells the pages as the device takes them.
void TestJobFollow::slowDevice()
{
    const int job = submit(QStringLiteral("VexloTest-Slow"), 3);
    TJobFollower::Settings settings;
    // Keep this equal to the page count submitted above: the lines expected below end in "of 3".
    settings.pages = 3;
    TJobFollower follower(QStringLiteral("VexloTest-Slow"), job, settings);
    QStringList lines;
    connect(&follower, &TJobFollower::statusChanged, this, [&](const QString& line) { lines.append(line); });
    QTRY_VERIFY2_WITH_TIMEOUT(follower.HasEnded(), queueJob(job).Told().constData(), 60000);
    // One page line is enough, since timing decides which of the three pages are seen. It also
    // means that lines is not empty when last() is called.
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^Printing page [1-3] of 3$"))).size() >= 1,
        qPrintable(lines.join(u'|')));
    QCOMPARE(lines.last(), QStringLiteral("Print printed"));
}

// A print whose end the program did not hear gets its outcome at the next start; one the
// print system never made stays open.
void TestJobFollow::leftOpenAtExit()
{
    // No follower is attached to these two jobs, so nothing records their ends, as if the program
    // had quit after sending them.
    const int aborted = submit(QStringLiteral("VexloTest-Failing"));
    const int printed = submit(QStringLiteral("VexloTest-Driverless"));
    // In IPP the final job states come last: cancelled is 7, aborted 8 and completed 9, so this
    // comparison holds for any ending. Both jobs must be over before the lookup, or they would not
    // be found ended.
    QTRY_VERIFY2_WITH_TIMEOUT(
        queueJob(aborted).state >= IPP_JSTATE_CANCELED, queueJob(aborted).Told().constData(), 40000);
    QTRY_VERIFY2_WITH_TIMEOUT(
        queueJob(printed).state >= IPP_JSTATE_CANCELED, queueJob(printed).Told().constData(), 40000);

    QTemporaryDir dir;
    const TPrintHistory history(dir.filePath(QStringLiteral("VexloGED.history")));
    // Writes the print line alone. Without an outcome line for the same id, the print counts as
    // open.
    const auto print = [&](const QString& id, const QString& queue, int job) {
        TImpressaoHistorico entry;
        entry.id = id;
        entry.impressora = queue;
        entry.trabalho = job;
        entry.impressaEm = QDateTime::currentDateTime();
        QVERIFY(history.Append(entry).isEmpty());
    };
    print(QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001"), QStringLiteral("VexloTest-Failing"), aborted);
    print(QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002"), QStringLiteral("VexloTest-Driverless"), printed);
    // A job id the print system handed out long ago, for another print.
    print(QStringLiteral("cccccccc-0000-4000-8000-000000000003"), QStringLiteral("VexloPDF"), 999999);
    // Already known: not looked up again.
    print(QStringLiteral("dddddddd-0000-4000-8000-000000000004"), QStringLiteral("VexloTest-Driverless"), printed);
    // This print shares its job with the second one, which did print. The outcome written here
    // keeps it out of the open list, whatever the queue would say about the job.
    QVERIFY(
        history
            .AppendLine(TPrintHistory::DesfechoLine(QStringLiteral("dddddddd-0000-4000-8000-000000000004"),
                QStringLiteral("cancelada"), QString(), QDateTime::currentDateTime()))
            .isEmpty());

    const QList<TImpressaoAberta> open = ImpressoesAbertas(ReadHistory(history.FilePath(), 3).linhas);
    // Four prints less the one with an outcome. The checks below go by position: 0 is the failing
    // queue, 1 the driverless one, 2 the id never handed out, so the list has to keep the order of
    // writing.
    QCOMPARE(open.size(), 3);
    QList<TJobLeftOpen> jobs;
    // The history id is not passed on, so a result finds its print again by index alone: looked[i]
    // belongs to open[i].
    for (const TImpressaoAberta& a : open)
        jobs.append({ a.impressora, a.trabalho, a.impressaEm });
    const QList<TJobLookedUp> looked = LookUpJobsLeftOpen(jobs);
    QCOMPARE(looked.size(), 3);
    for (qsizetype i = 0; i < looked.size(); ++i) {
        // A job that is not known to have ended gets no line, which leaves its print open for
        // another lookup.
        if (looked[i].kind == TJobLookedUp::Ended)
            QVERIFY(history
                        .AppendLine(TPrintHistory::DesfechoLine(open[i].id, OutcomeKey(looked[i].outcome),
                            looked[i].motivo, QDateTime::currentDateTime()))
                        .isEmpty());
    }
    // No outcome was written for job 999999, since the print system could not say how it ended.
    QCOMPARE(looked[2].kind, TJobLookedUp::Unknown);

    const QJsonObject abortedLine = recorded(history.FilePath(), open[0].id);
    QCOMPARE(abortedLine.value(QLatin1String("desfecho")).toString(), QStringLiteral("abortada"));
    QCOMPARE(abortedLine.value(QLatin1String("motivo")).toString(), QStringLiteral("the device jammed"));
    QCOMPARE(recorded(history.FilePath(), open[1].id).value(QLatin1String("desfecho")).toString(),
        QStringLiteral("impressa"));
    // The print lines themselves are as they were: the outcome is a line of its own.
    const THistoryRead lido = ReadHistory(history.FilePath(), 3);
    QCOMPARE(lido.danos.size(), 0);
    // Two of the three open prints have received outcomes, so the one with the unknown job is
    // left.
    QCOMPARE(ImpressoesAbertas(lido.linhas).size(), 1);
}

QTEST_MAIN(TestJobFollow)
#include "tst_jobfollow.moc"
