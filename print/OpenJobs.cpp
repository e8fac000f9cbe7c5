/*
 * Settles each job by looking for it first among its queue's ended jobs and then among the
 * unfinished ones. A queue's state and ended jobs are read once, at its first job, and kept in
 * queues for the later ones; a job not matched there costs one more request.
 */
#include "OpenJobs.h"

#include "QueueState.h"

#include <QHash>
#include <cstdlib>

QList<TJobLookedUp> LookUpJobsLeftOpen(const QList<TJobLeftOpen>& jobs)
{
    struct Queue {
        bool asked = false;
        bool reachable = false;
        bool reports = true;
        QHash<int, TJobStatus> ended;
    };
    QHash<QString, Queue> queues;
    QList<TJobLookedUp> found;
    for (const TJobLeftOpen& job : jobs) {
        Queue& queue = queues[job.printer];
        if (!queue.asked) {
            queue.asked = true;
            const TQueueState state = ReadQueueState(job.printer);
            // A queue whose state is not known counts as reporting, so its completed jobs come out
            // as Printed.
            queue.reports = !state.known || ReportsAfterHandOver(state);
            QString erro;
            queue.ended = ReadEndedJobs(job.printer, &erro);
            queue.reachable = erro.isEmpty();
        }
        TJobLookedUp looked;
        looked.job = job;
        // When either time is missing the id alone decides; otherwise 3599 seconds apart still
        // match and 3600 do not.
        const auto it = queue.ended.constFind(job.jobId);
        // Ids start again on a new print system: a job made far from the hand-over is not ours.
        const bool same = it != queue.ended.cend()
            && (!job.handedOver.isValid() || !it->createdAt.isValid()
                || std::llabs(it->createdAt.secsTo(job.handedOver)) < 3600);
        if (same) {
            looked.kind = TJobLookedUp::Ended;
            looked.outcome = OutcomeOf(*it, queue.reports);
            looked.motivo = ReasonOf(*it);
        } else if (queue.reachable) {
            const TJobStatus now = ReadJobInQueue(job.printer, job.jobId);
            looked.kind = now.known && now.state != 0 ? TJobLookedUp::Running : TJobLookedUp::Unknown;
        }
        found.append(looked);
    }
    return found;
}
