#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A CUPS job as one look at the scheduler finds it.
struct TJobStatus {
    int jobId = 0;
    bool known = false; // the scheduler answered for the job
    QString erro; // why it did not, in words
    int state
        = 0; // job-state: 3 pending, 4 held, 5 processing, 6 stopped, 7 cancelled, 8 aborted, 9 completed
    QStringList reasons; // job-state-reasons
    QString message; // job-printer-state-message, or else job-state-message
    QStringList printerReasons; // job-printer-state-reasons
    int pagesDone = 0; // job-impressions-completed
    int pages = 0; // job-impressions; 0 when the queue does not say
    int jobsAhead = -1; // jobs before it on its queue; -1 unknown
    QDateTime createdAt; // time-at-creation

    bool Ended() const { return state >= 7; }
};
Q_DECLARE_METATYPE(TJobStatus)

// How a job ended, as the history keeps it.
enum class JobOutcome { Printed, Aborted, Cancelled, Delivered };

// "impressa", "abortada", "cancelada", "entregue": the history's words, never translated.
QString OutcomeKey(JobOutcome outcome);
// The outcome in the user's language, for what the user is told.
QString OutcomeInWords(JobOutcome outcome);

// The outcome of an ended job on a queue that does or does not report after the hand-over.
JobOutcome OutcomeOf(const TJobStatus& status, bool queueReports);
// Why it ended so, in words; empty for a job that simply completed.
QString ReasonOf(const TJobStatus& status);

// One look at the job (Get-Job-Attributes). Reentrant; blocks for one request.
TJobStatus ReadJobStatus(int jobId);
// One look at the queue's unfinished jobs (Get-Jobs): the job's status with the jobs ahead of it,
// or known with state 0 when it is no longer among them (it has ended).
TJobStatus ReadJobInQueue(const QString& printer, int jobId);
// The ended jobs the scheduler keeps for the queue (which-jobs=completed), by id: one request.
// erro, when given, hears why the scheduler could not be asked.
QHash<int, TJobStatus> ReadEndedJobs(const QString& printer, QString* erro = nullptr);
// Cancels the job; empty when the scheduler took the cancel, otherwise why not.
QString CancelCupsJob(int jobId);
