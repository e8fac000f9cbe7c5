/*
 * Ties the ids of prints to the followers of their jobs and turns each job's end into a history
 * line and signals. Jobs come in through Follow, called from outside or by the look-up for a job
 * still running. They leave through Ended, reached from a follower's signal or from a look-up that
 * found the job over. The look-up's thread works on a copy of the history and posts its findings
 * to the GUI thread, so the follower tables are touched there alone.
 */
#include "PrintFollowUp.h"

#include "Log.h"
#include "OpenJobs.h"
#include "PrintOutcomes.h"
#include "PrintRecords.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

TPrintFollowUp::TPrintFollowUp(TPrintHistory history, QObject* parent)
    : QObject(parent)
    , FHistory(std::move(history))
{
}

TPrintFollowUp::~TPrintFollowUp()
{
    // The look-up asks the local scheduler; a job still open is looked up at the next start.
    if (FLookUp && !FLookUp->wait(3000)) {
        // Destroying a running QThread ends the program, and as a child it would be destroyed with
        // this object. Without a parent it deletes itself once it has finished.
        FLookUp->setParent(nullptr);
        connect(FLookUp, &QThread::finished, FLookUp, &QObject::deleteLater);
    }
}

void TPrintFollowUp::Follow(const QString& id, const QString& printer, int jobId)
{
    // A second call for the same id is ignored, so a look-up's late finding cannot put a second
    // follower on the job.
    if (jobId <= 0 || FFollowers.contains(id))
        return;
    auto* follower = new TJobFollower(printer, jobId, this);
    FFollowers.insert(id, follower);
    connect(follower, &TJobFollower::statusChanged, this, &TPrintFollowUp::statusChanged);
    // Shared by the two signals below. A print no longer followed gets no offer, and a job that
    // stops twice is reported twice by jobStopped but offered for cancelling once.
    const auto offer = [this, id, printer](const QString& why) {
        if (!FOffered.contains(id) && FFollowers.contains(id)) {
            FOffered.insert(id);
            emit cancelOffered(id, printer, why);
        }
    };
    connect(follower, &TJobFollower::stopped, this, [this, printer, offer](const QString& why) {
        emit jobStopped(printer, why);
        offer(why);
    });
    connect(follower, &TJobFollower::stillWaiting, this, [this, printer, offer](const QString& why) {
        emit statusChanged(QCoreApplication::translate(
            "PrintFollowUp", "The print still waits on the printer %1 after 5 minutes: %2")
                               .arg(printer, why));
        offer(why);
    });
    connect(follower, &TJobFollower::ended, this,
        [this, id, printer](JobOutcome outcome, const QString& motivo, const QDateTime& when) {
            Ended(id, printer, outcome, motivo, when);
        });
}

void TPrintFollowUp::Cancel(const QString& id)
{
    // The follower stays in the table; it leaves in Ended, when the job's end is reported.
    if (TJobFollower* follower = FFollowers.value(id))
        follower->Cancel();
}

void TPrintFollowUp::Ended(const QString& id, const QString& printer, JobOutcome outcome,
    const QString& motivo, const QDateTime& when)
{
    // Taken out first, so IsFollowing is already false when the signals below go out. Deletion is
    // deferred because this may run inside the follower's own signal. A job found ended by the
    // look-up has no follower.
    if (TJobFollower* follower = FFollowers.take(id))
        follower->deleteLater();
    const QString erro
        = FHistory.AppendLine(TPrintHistory::DesfechoLine(id, OutcomeKey(outcome), motivo, when));
    if (!erro.isEmpty())
        qCWarning(lcJournal).noquote() << "print history:" << erro;
    emit this->outcome(printer, OutcomeKey(outcome), motivo);
    emit ended(id, outcome, motivo);
    if (outcome == JobOutcome::Aborted || outcome == JobOutcome::Cancelled)
        emit badNews(QCoreApplication::translate(
            "PrintFollowUp", "The print %1 on the printer %2 did not come out: %3 (%4). It stays counted.")
                         .arg(id.left(8), printer, OutcomeInWords(outcome), motivo));
}

void TPrintFollowUp::LookUpLeftOpen()
{
    // The pointer is never reset, so the look-up runs once per object.
    if (FLookUp)
        return;
    const TPrintHistory history = FHistory;
    QPointer<TPrintFollowUp> self(this);
    FLookUp = QThread::create([history, self] {
        const QList<TImpressaoAberta> open
            = ImpressoesAbertas(ReadHistory(history.FilePath(), TPrintHistory::DefaultKeep).linhas);
        if (open.isEmpty())
            return;
        QList<TJobLeftOpen> jobs;
        for (const TImpressaoAberta& a : open)
            jobs.append({ a.impressora, a.trabalho, a.impressaEm });
        // Results are matched to prints by position, which needs them in the order of the jobs
        // asked for.
        const QList<TJobLookedUp> looked = LookUpJobsLeftOpen(jobs);
        for (qsizetype i = 0; i < looked.size(); ++i) {
            const TJobLookedUp& l = looked[i];
            const QString id = open[i].id;
            // Applied on the GUI thread, and only while the follow-up is there.
            QMetaObject::invokeMethod(
                qApp,
                [self, l, id] {
                    if (!self)
                        return;
                    // The end is dated at the moment the finding is applied. Any other kind
                    // changes nothing.
                    if (l.kind == TJobLookedUp::Ended)
                        self->Ended(id, l.job.printer, l.outcome, l.motivo, QDateTime::currentDateTime());
                    else if (l.kind == TJobLookedUp::Running)
                        self->Follow(id, l.job.printer, l.job.jobId);
                },
                Qt::QueuedConnection);
        }
    });
    FLookUp->setParent(this);
    FLookUp->start();
}
