/*
 * Asks the CUPS scheduler about jobs and turns its answers into TJobStatus values, and those into
 * outcomes and reasons in words. The readers build an IPP request naming the attributes in
 * JobAttributes, send it through DoCupsRequest and let jobsOf split the answer into jobs, with
 * setAttribute filling one field per attribute. When a request fails, the scheduler's reason
 * travels back as text beside an otherwise unfilled result. No state is kept between calls, so two
 * looks at the same job may differ.
 */
#include "JobStatus.h"

#include "CupsLib.h"
#include "CupsRequest.h"
#include "QueueState.h"

#include <QCoreApplication>

// Delivered leaves the switch and shares the return below it. With no default label, a compiler
// can warn when an outcome is added to the enum but not here.
QString OutcomeKey(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Printed:
        return QStringLiteral("impressa");
    case JobOutcome::Aborted:
        return QStringLiteral("abortada");
    case JobOutcome::Cancelled:
        return QStringLiteral("cancelada");
    case JobOutcome::Delivered:
        break;
    }
    return QStringLiteral("entregue");
}

QString OutcomeInWords(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Printed:
        return QCoreApplication::translate("JobStatus", "printed");
    case JobOutcome::Aborted:
        return QCoreApplication::translate("JobStatus", "aborted");
    case JobOutcome::Cancelled:
        return QCoreApplication::translate("JobStatus", "cancelled");
    case JobOutcome::Delivered:
        break;
    }
    return QCoreApplication::translate("JobStatus", "delivered to the printer");
}

// Expects a job that has ended: a state other than cancelled or aborted lands in the default, so a
// pending job (3) would count as printed as well. State 9 gives Printed on a queue that reports
// after the hand-over and Delivered on one that does not, where completion says no more than that
// the device took the data.
JobOutcome OutcomeOf(const TJobStatus& status, bool queueReports)
{
    switch (status.state) {
    case IPP_JSTATE_CANCELED:
        return JobOutcome::Cancelled;
    case IPP_JSTATE_ABORTED:
        return JobOutcome::Aborted;
    default:
        return queueReports ? JobOutcome::Printed : JobOutcome::Delivered;
    }
}

// Gathers up to three parts, in order: a sentence for the job's reasons, the message, and the
// printer's reasons. An aborted job with document-format-error, the message "Filter failed" and no
// printer reasons gives "the document could not be printed; Filter failed". The general sentences
// at the end are used when nothing else was found, so a cancelled or aborted job always gets some
// text.
QString ReasonOf(const TJobStatus& status)
{
    QStringList why;
    if (status.state == IPP_JSTATE_CANCELED) {
        if (status.reasons.contains(QStringLiteral("job-canceled-by-user")))
            why.append(QCoreApplication::translate("JobStatus", "cancelled by its owner"));
        else if (status.reasons.contains(QStringLiteral("job-canceled-by-operator")))
            why.append(QCoreApplication::translate("JobStatus", "cancelled by an administrator"));
        else if (status.reasons.contains(QStringLiteral("job-canceled-at-device")))
            why.append(QCoreApplication::translate("JobStatus", "cancelled at the printer"));
    } else if (status.state == IPP_JSTATE_ABORTED) {
        if (status.reasons.contains(QStringLiteral("document-format-error"))
            || status.reasons.contains(QStringLiteral("document-unprintable-error")))
            why.append(QCoreApplication::translate("JobStatus", "the document could not be printed"));
    } else if (status.state == IPP_JSTATE_COMPLETED) {
        // Returns before the message is looked at, so words the scheduler left on a completed job
        // are not taken for a reason.
        return QString();
    }
    if (!status.message.isEmpty() && !why.contains(status.message))
        why.append(status.message);
    // The printer's condition is added for an aborted job but not for a cancelled one, where it
    // would read as the cause of the cancel.
    const QString printer = ReasonsInWords(status.printerReasons);
    if (!printer.isEmpty() && status.state != IPP_JSTATE_CANCELED)
        why.append(printer);
    // The scheduler forgets who cancelled soon after.
    if (why.isEmpty() && status.state == IPP_JSTATE_CANCELED)
        why.append(QCoreApplication::translate("JobStatus", "cancelled in the print system"));
    if (why.isEmpty() && status.state == IPP_JSTATE_ABORTED)
        why.append(QCoreApplication::translate("JobStatus", "the print system gave up on the job"));
    return why.join(QStringLiteral("; "));
}

namespace {

// What the readers ask for. setAttribute has a branch for each name; one added here without a
// branch there would be fetched and dropped.
const char* const JobAttributes[] { "job-id", "job-state", "job-state-reasons", "job-state-message",
    "job-printer-state-message", "job-printer-state-reasons", "job-impressions", "job-impressions-completed",
    "time-at-creation" };

// Fills one field of status from one attribute, chosen by name; names without a branch are
// ignored. It is called once per attribute, so a field whose attribute is absent keeps the default
// from TJobStatus.
void setAttribute(TJobStatus& status, ipp_t* message, ipp_attribute_t* a)
{
    const CupsApi& cups = *cupsApi();
    const QByteArray name = cups.getName(a);
    const auto strings = [&] {
        QStringList values;
        for (int i = 0; i < cups.getCount(a); ++i) {
            if (const char* text = cups.getString(a, i, nullptr))
                values.append(QString::fromUtf8(text));
        }
        return values;
    };
    if (name == "job-id")
        status.jobId = cups.getInteger(a, 0);
    else if (name == "job-state")
        status.state = cups.getInteger(a, 0);
    else if (name == "job-state-reasons")
        status.reasons = strings();
    else if (name == "job-printer-state-reasons") {
        status.printerReasons = strings();
        // IPP sends the keyword "none" where there is no reason to give; without it the list is
        // simply empty for a printer with nothing to report.
        status.printerReasons.removeAll(QStringLiteral("none"));
    } else if (name == "job-printer-state-message") {
        // The printer's own words win over the scheduler's summary of the job.
        const QString text = IppString(message, nullptr, a).trimmed();
        if (!text.isEmpty())
            status.message = text;
    } else if (name == "job-state-message") {
        // Fills the message only while it is empty, so the printer's words stay whichever of the
        // two attributes comes first in the answer.
        if (status.message.isEmpty())
            status.message = IppString(message, nullptr, a).trimmed();
    } else if (name == "job-impressions")
        status.pages = cups.getInteger(a, 0);
    else if (name == "job-impressions-completed")
        status.pagesDone = cups.getInteger(a, 0);
    else if (name == "time-at-creation")
        status.createdAt = QDateTime::fromSecsSinceEpoch(cups.getInteger(a, 0));
}

// Each job of an answer, in its order; a job's attributes end at a nameless separator.
QList<TJobStatus> jobsOf(ipp_t* answer)
{
    // CUPS keeps the position of this walk inside the message itself, so a call in the loop that
    // walked or searched the same answer would lose the place.
    const CupsApi& cups = *cupsApi();
    QList<TJobStatus> jobs;
    TJobStatus current;
    bool inJob = false;
    for (ipp_attribute_t* a = cups.firstAttribute(answer); a; a = cups.nextAttribute(answer)) {
        if (!cups.getName(a)) {
            if (inJob)
                jobs.append(current);
            current = TJobStatus();
            inJob = false;
            continue;
        }
        // An answer opens with operation attributes such as its charset. Skipping them leaves
        // inJob false, so the separator after them adds no empty job to the list.
        if (cups.getGroupTag(a) != IPP_TAG_JOB)
            continue;
        inJob = true;
        current.known = true;
        setAttribute(current, answer, a);
    }
    // No separator follows the last job, which would be lost without this.
    if (inJob)
        jobs.append(current);
    return jobs;
}

// Addresses a job by its id alone, without its queue. When no request could be made the null is
// returned as it is, which is why ReadJobStatus tests it before adding attributes.
IppMessage jobRequest(ipp_op_t op, int jobId)
{
    IppMessage request = NewCupsRequest(op);
    if (request) {
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
        cupsApi()->addString(
            request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    }
    return request;
}

}

TJobStatus ReadJobStatus(int jobId)
{
    TJobStatus status;
    status.jobId = jobId;
    IppMessage request = jobRequest(IPP_OP_GET_JOB_ATTRIBUTES, jobId);
    if (request)
        AddRequested(request.get(), JobAttributes);
    const IppMessage answer = DoCupsRequest(std::move(request), status.erro);
    if (!answer)
        return status;
    const QList<TJobStatus> jobs = jobsOf(answer.get());
    if (jobs.isEmpty()) {
        status.erro = QCoreApplication::translate("JobStatus", "the print system does not know the job");
        return status;
    }
    // The assignment replaces the whole status, id included, so the id asked for is put back in
    // case the answer left it out.
    status = jobs.first();
    status.jobId = jobId;
    return status;
}

TJobStatus ReadJobInQueue(const QString& printer, int jobId)
{
    TJobStatus status;
    status.jobId = jobId;
    IppMessage request = NewQueueRequest(IPP_OP_GET_JOBS, printer);
    if (request) {
        cupsApi()->addString(
            request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
        AddRequested(request.get(), JobAttributes);
    }
    const IppMessage answer = DoCupsRequest(std::move(request), status.erro);
    if (!answer)
        return status;
    status.known = true;
    // Counts the jobs listed before this one that have a lower id and are pending or processing.
    // With 5 processing, 6 held and 7 pending listed before job 8, jobsAhead becomes 2.
    int ahead = 0;
    for (const TJobStatus& job : jobsOf(answer.get())) {
        if (job.jobId == jobId) {
            status = job;
            status.jobsAhead = ahead;
            return status;
        }
        // Held jobs wait for someone: they are not ahead.
        if (job.jobId < jobId && (job.state == IPP_JSTATE_PENDING || job.state == IPP_JSTATE_PROCESSING))
            ++ahead;
    }
    return status;
}

// The hash is empty both when the queue keeps no ended jobs and when the request failed; erro
// tells the two apart. It is not written on success, so the caller passes in an empty string.
QHash<int, TJobStatus> ReadEndedJobs(const QString& printer, QString* erro)
{
    QHash<int, TJobStatus> ended;
    IppMessage request = NewQueueRequest(IPP_OP_GET_JOBS, printer);
    if (request) {
        cupsApi()->addString(
            request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "completed");
        AddRequested(request.get(), JobAttributes);
    }
    QString why;
    const IppMessage answer = DoCupsRequest(std::move(request), why);
    if (!answer) {
        if (erro)
            *erro = why;
        return ended;
    }
    for (const TJobStatus& job : jobsOf(answer.get()))
        ended.insert(job.jobId, job);
    return ended;
}

QString CancelCupsJob(int jobId)
{
    QString why;
    // An empty return means the cancel was taken, so a failure that came without words gets a text
    // of its own; otherwise it would read as success.
    if (!DoCupsRequest(jobRequest(IPP_OP_CANCEL_JOB, jobId), why))
        return why.isEmpty() ? QCoreApplication::translate("JobStatus", "the print system refused") : why;
    return QString();
}
