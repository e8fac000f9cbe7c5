/*
 * Asks the CUPS scheduler about print jobs and waits for the file that a job leaves behind. Job
 * ids are listed per queue in rising order, which is what finding the newest job and the jobs
 * after a given one rest on. The state and attributes of a single job are fetched afresh with each
 * query, and the wait for output polls that query until the job has ended and then looks for the
 * file by its id.
 */
#include "QueueJobs.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <cups/cups.h>
#include <memory>

namespace {

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

QList<int> jobIds(const QString& queue)
{
    cups_job_t* jobs = nullptr;
    const int count
        = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 1, CUPS_WHICHJOBS_ALL);
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(jobs[i].id);
    cupsFreeJobs(count, jobs);
    // The callers need rising order: lastJobId takes the last element as the highest id.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}

QueueJob queueJob(int id)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    // cupsDoRequest frees the request itself, so only the answer needs an owner here.
    const Ipp answer(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    QueueJob job;
    // Without an answer the state stays 0, which is below the ended states, so waitForOutput
    // simply asks again.
    if (!answer)
        return job;
    for (ipp_attribute_t* a = ippFirstAttribute(answer.get()); a; a = ippNextAttribute(answer.get())) {
        // Attributes without a name are the separators between groups.
        if (!ippGetName(a))
            continue;
        char text[1024];
        ippAttributeString(a, text, sizeof text);
        job.attributes.insert(ippGetName(a), QString::fromUtf8(text));
        if (qstrcmp(ippGetName(a), "job-state") == 0)
            job.state = ippGetInteger(a, 0);
    }
    return job;
}

QByteArray QueueJob::Told() const
{
    return QStringLiteral("job-state %1, %2, \"%3\"")
        .arg(state)
        .arg(attributes.value("job-state-reasons"), attributes.value("job-printer-state-message"))
        .toUtf8();
}

int lastJobId(const QString& queue)
{
    const QList<int> ids = jobIds(queue);
    return ids.isEmpty() ? 0 : ids.last();
}

QList<int> jobsAfter(const QString& queue, int after)
{
    QList<int> ids = jobIds(queue);
    ids.removeIf([after](int id) { return id <= after; });
    return ids;
}

QString waitForOutput(int id)
{
    // cups-pdf writes into the job owner's home (its "Out" setting) with the job's id in the name,
    // and the job ends once the file is whole.
    const QStringList folders { QDir::homePath() + QStringLiteral("/PDF"),
        QStringLiteral("/var/spool/cups-pdf/ANONYMOUS") };
    const QString pattern = QStringLiteral("*job_%1.pdf").arg(id);
    for (int i = 0; i < 1200; ++i) {
        const int state = queueJob(id).state;
        // The ended states are numbered from canceled up through aborted to completed. A completed
        // job without a file gets further rounds until i passes 600, about a minute, while the
        // other two give up at once.
        if (state >= IPP_JSTATE_CANCELED) {
            for (const QString& folder : folders) {
                const QStringList found = QDir(folder).entryList({ pattern }, QDir::Files);
                if (!found.isEmpty())
                    return QDir(folder).filePath(found.first());
            }
            // An ended job that wrote nothing will not write later.
            if (state != IPP_JSTATE_COMPLETED || i > 600)
                return QString();
        }
        QTest::qWait(100);
    }
    return QString();
}
