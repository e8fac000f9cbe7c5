/*
 * Follows one print job until it ends, by asking the scheduler at intervals, and turns the answers
 * into signals and a line of text. TJobLooker does the asking on a thread of its own and sends
 * each status across to TJobFollower, which passes on what has changed. Cancel goes the other way,
 * as a call queued to the looker. While a job waits, looks at the job and at its queue alternate;
 * once it has left the unfinished jobs, it is asked for by its id to learn how it ended.
 */
#include "JobFollower.h"

#include "QueueState.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <cups/ipp.h>

// Lives on the follower's thread: every request to the scheduler is made here.
class TJobLooker : public QObject {
    Q_OBJECT
public:
    TJobLooker(QString printer, int jobId, std::chrono::milliseconds interval,
        std::optional<bool> queueReports, std::shared_ptr<TJobFollower::RequestCount> requests)
        : FRequests(std::move(requests))
        , FPrinter(std::move(printer))
        , FJobId(jobId)
        , FInterval(interval)
        , FQueueReports(queueReports)
    {
    }

    // The timer is made here, on the follower's thread, because a timer has to be started from the
    // thread it belongs to.
    void start()
    {
        // Started again after each look, so that two looks are never within the interval.
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        // A coarse timer may fire up to 5 percent early, after 950 ms instead of 1000, which would
        // break the least distance between looks.
        FTimer->setTimerType(Qt::PreciseTimer);
        FTimer->setInterval(FInterval);
        connect(FTimer, &QTimer::timeout, this, &TJobLooker::look);
        if (!FQueueReports) {
            // One look at the queue now; the job's first look waits for the next second.
            counted();
            FQueue = ReadQueueState(FPrinter);
            // A queue that could not be read is taken as one that reports. From here on
            // FQueueReports has a value, which lookOnce relies on when it dereferences it.
            FQueueReports = !FQueue.known || ReportsAfterHandOver(FQueue);
            FTimer->start();
        } else {
            look();
        }
    }

    void cancel()
    {
        if (FDone)
            return;
        ++FRequests->count;
        const QString why = CancelCupsJob(FJobId);
        if (!why.isEmpty())
            emit cancelFailed(why);
        else
            FAskEnded = true;
    }

signals:
    void status(const TJobStatus& status, bool queueReports);
    void cancelFailed(const QString& why);

private:
    // A job that waits has not met its printer yet: what stops it is the queue's state, looked
    // at every other second.
    TJobStatus withQueue(TJobStatus s) const
    {
        // s is a copy, so FLast keeps the job's own reasons; otherwise a "paused" from an earlier
        // look would stay after the queue had resumed.
        const bool waits = s.state == IPP_JSTATE_PENDING || s.state == IPP_JSTATE_HELD;
        if (!waits || !FQueue.known)
            return s;
        // JobStatusLine and onStatus look for this word to tell a stopped printer from plain
        // waiting.
        if (FQueue.state == IPP_PSTATE_STOPPED && !s.printerReasons.contains(QStringLiteral("paused")))
            s.printerReasons.append(QStringLiteral("paused"));
        for (const QString& reason : FQueue.reasons) {
            if (!s.printerReasons.contains(reason))
                s.printerReasons.append(reason);
        }
        if (s.message.isEmpty())
            s.message = FQueue.message;
        return s;
    }

    // A look at the scheduler, timed from the one before.
    void counted()
    {
        ++FRequests->count;
        if (FSinceRequest.isValid()) {
            // Measured from the start of one request to the start of the next; a negative
            // shortestMs means none yet. Requests starting at 0, 1250 and 2300 ms give 1250 and
            // 1050, so 1050 is kept.
            const qint64 ms = FSinceRequest.elapsed();
            const qint64 shortest = FRequests->shortestMs.load();
            if (shortest < 0 || ms < shortest)
                FRequests->shortestMs = ms;
        }
        FSinceRequest.start();
    }

    void look()
    {
        lookOnce();
        if (!FDone)
            FTimer->start();
    }

    void lookOnce()
    {
        counted();
        // Each call makes one request, so for a waiting job the looks go job, queue, job, queue.
        // This branch sends the last job status again with the fresh queue state.
        if (FQueueNext) {
            FQueueNext = false;
            FQueue = ReadQueueState(FPrinter);
            emit status(withQueue(FLast), *FQueueReports);
            return;
        }
        TJobStatus s;
        if (FAskEnded) {
            s = ReadJobStatus(FJobId);
            // A job that has not ended, for instance while a cancel takes effect, goes back to
            // being looked up among the unfinished ones.
            if (s.known && !s.Ended())
                FAskEnded = false;
        } else {
            s = ReadJobInQueue(FPrinter, FJobId);
            // Gone from the unfinished jobs: the next look asks how it ended.
            if (s.known && s.state == 0) {
                // State 0 stands for a job that is not in the list, as IPP job states start at 3.
                // Nothing is emitted until a later look has read the job itself.
                FAskEnded = true;
                return;
            }
        }
        // A failed look emits nothing and leaves FLast as it was; look() tries again after the
        // interval, without a limit.
        if (!s.known)
            return;
        if (s.Ended()) {
            FDone = true;
            emit status(s, *FQueueReports);
            return;
        }
        FLast = s;
        FQueueNext = s.state == IPP_JSTATE_PENDING || s.state == IPP_JSTATE_HELD;
        emit status(withQueue(s), *FQueueReports);
    }

    // Shared with the follower, so the counters stay valid if this object outlives it.
    std::shared_ptr<TJobFollower::RequestCount> FRequests;
    QElapsedTimer FSinceRequest;
    QString FPrinter;
    int FJobId;
    std::chrono::milliseconds FInterval;
    std::optional<bool> FQueueReports;
    QTimer* FTimer = nullptr;
    bool FAskEnded = false;
    bool FDone = false;
    bool FQueueNext = false;
    TQueueState FQueue;
    TJobStatus FLast;
};

QString JobStatusLine(const TJobStatus& s, int pages)
{
    const auto said = [](const char* text) { return QCoreApplication::translate("JobFollower", text); };
    const QString printerWhy = !s.message.isEmpty() ? s.message : ReasonsInWords(s.printerReasons);
    switch (s.state) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
        if (s.printerReasons.contains(QStringLiteral("paused")))
            return said(QT_TRANSLATE_NOOP("JobFollower", "Printer stopped: %1"))
                .arg(printerWhy.isEmpty() ? said(QT_TRANSLATE_NOOP("JobFollower", "no reason given"))
                                          : printerWhy);
        if (s.state == IPP_JSTATE_HELD)
            return said(QT_TRANSLATE_NOOP("JobFollower", "Held in the print queue"));
        if (s.jobsAhead > 0)
            return QCoreApplication::translate(
                "JobFollower", "Waiting in the print queue: %n job(s) ahead", "", s.jobsAhead);
        return said(QT_TRANSLATE_NOOP("JobFollower", "Waiting in the print queue"));
    case IPP_JSTATE_PROCESSING: {
        const int total = s.pages > 0 ? s.pages : pages;
        // With no count from the scheduler, 5 pages known to the caller and 6 reported done, this
        // reads page 5 of 5. Until a page is done the line is plain "Printing".
        if (total > 0 && s.pagesDone > 0)
            return said(QT_TRANSLATE_NOOP("JobFollower", "Printing page %1 of %2"))
                .arg(std::min(s.pagesDone, total))
                .arg(total);
        return said(QT_TRANSLATE_NOOP("JobFollower", "Printing"));
    }
    case IPP_JSTATE_STOPPED:
        return said(QT_TRANSLATE_NOOP("JobFollower", "Printer stopped: %1"))
            .arg(printerWhy.isEmpty() ? said(QT_TRANSLATE_NOOP("JobFollower", "no reason given"))
                                      : printerWhy);
    default:
        return QString();
    }
}

TJobFollower::TJobFollower(QString printer, int jobId, QObject* parent)
    : TJobFollower(std::move(printer), jobId, Settings(), parent)
{
}

TJobFollower::TJobFollower(QString printer, int jobId, Settings settings, QObject* parent)
    : QObject(parent)
    , FPrinter(std::move(printer))
    , FJobId(jobId)
    , FSettings(settings)
{
    qRegisterMetaType<TJobStatus>();
    qRegisterMetaType<JobOutcome>();
    FSince.start();
    // The thread has no parent, because a follower that is destroyed may have to leave it running.
    FThread = new QThread;
    FThread->setObjectName(QStringLiteral("job %1").arg(jobId));
    auto* looker = new TJobLooker(FPrinter, FJobId, FSettings.interval, FSettings.queueReports, FRequests);
    looker->moveToThread(FThread);
    FLooker = looker;
    connect(FThread, &QThread::started, looker, &TJobLooker::start);
    connect(FThread, &QThread::finished, looker, &QObject::deleteLater);
    connect(looker, &TJobLooker::status, this, &TJobFollower::onStatus);
    connect(looker, &TJobLooker::cancelFailed, this, [this](const QString& why) {
        // Cleared so that a later cancellation by someone else is not put down to the owner.
        FCancelAsked = false;
        emit cancelFailed(why);
    });
    FThread->start();
}

TJobFollower::~TJobFollower()
{
    FThread->quit();
    // A look under way ends with its request; the scheduler is on this machine. Should it not
    // answer, the thread is left to end on its own rather than holding the caller.
    if (FThread->wait(QDeadlineTimer(3000)))
        delete FThread;
    else
        connect(FThread, &QThread::finished, FThread, &QObject::deleteLater);
}

void TJobFollower::Cancel()
{
    if (FEnded || !FLooker)
        return;
    FCancelAsked = true;
    // Queued, so it runs on the looker's thread between two looks and the caller does not wait for
    // the scheduler.
    QMetaObject::invokeMethod(FLooker.data(), &TJobLooker::cancel, Qt::QueuedConnection);
}

void TJobFollower::setStatus(const QString& line)
{
    if (line.isEmpty() || line == FStatusLine)
        return;
    FStatusLine = line;
    emit statusChanged(line);
}

void TJobFollower::onStatus(const TJobStatus& s, bool queueReports)
{
    if (FEnded)
        return;
    const QString printerWhy = !s.message.isEmpty() ? s.message : ReasonsInWords(s.printerReasons);
    const bool printerStopped = s.printerReasons.contains(QStringLiteral("paused"));
    if (s.Ended()) {
        FEnded = true;
        const JobOutcome outcome = OutcomeOf(s, queueReports);
        // Both must hold: a job that completed before the cancel reached it keeps its own reason.
        const QString motivo = FCancelAsked && s.state == IPP_JSTATE_CANCELED
            ? QCoreApplication::translate("JobStatus", "cancelled by its owner")
            : ReasonOf(s);
        setStatus(motivo.isEmpty()
                ? QCoreApplication::translate("JobFollower", "Print %1").arg(OutcomeInWords(outcome))
                : QCoreApplication::translate("JobFollower", "Print %1: %2")
                      .arg(OutcomeInWords(outcome), motivo));
        emit ended(outcome, motivo, QDateTime::currentDateTime());
        return;
    }
    // Each signal says a change: the same look again says nothing.
    const QString line = JobStatusLine(s, FSettings.pages);
    if (line != FStatusLine) {
        switch (s.state) {
        case IPP_JSTATE_PENDING:
        case IPP_JSTATE_HELD:
            if (printerStopped)
                emit stopped(printerWhy);
            else
                emit waiting(s.jobsAhead, printerWhy);
            break;
        case IPP_JSTATE_PROCESSING:
            emit printing(s.pagesDone, s.pages > 0 ? s.pages : FSettings.pages);
            break;
        case IPP_JSTATE_STOPPED:
            emit stopped(printerWhy);
            break;
        default:
            break;
        }
        setStatus(line);
    }
    const bool notPrinting = s.state != IPP_JSTATE_PROCESSING;
    // The time runs from the follower's creation, not from the start of this wait, and the signal
    // is given once. The test stands outside the line comparison, so a wait whose text does not
    // change is still reported.
    if (notPrinting && !FToldLongWait && FSince.elapsed() >= FSettings.longWait.count()) {
        FToldLongWait = true;
        emit stillWaiting(printerWhy.isEmpty() ? QCoreApplication::translate("JobFollower", "no reason given")
                                               : printerWhy);
    }
}

#include "JobFollower.moc"
