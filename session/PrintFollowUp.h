#pragma once

#include "JobFollower.h"
#include "PrintHistory.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// Follows each handed-over print's job to its end and writes its outcome to the history as a
// later line with the print's id; at start, looks up the jobs left open at the last exit. Bad
// news (abortada, cancelada) is said by badNews, whatever window is open. GUI thread only.
class TPrintFollowUp : public QObject {
    Q_OBJECT
public:
    TPrintFollowUp(TPrintHistory history, QObject* parent = nullptr);
    ~TPrintFollowUp() override;

    // Follows the job; nothing for a print that went to no print system job (jobId 0).
    void Follow(const QString& id, const QString& printer, int jobId);
    // Looks up, off the GUI thread, the history's prints whose job end was never heard.
    void LookUpLeftOpen();
    // Cancels the print's job while it waits or is stopped; the outcome comes as for any job.
    void Cancel(const QString& id);
    bool IsFollowing(const QString& id) const { return FFollowers.contains(id); }

signals:
    void statusChanged(const QString& line);
    void badNews(const QString& message);
    // Every ending, as the history's word ("impressa", "abortada", ...), and every stop at the
    // printer, for the desktop's notices.
    void outcome(const QString& printer, const QString& desfecho, const QString& motivo);
    // The same ending named by the print's id, for whoever follows that one print.
    void ended(const QString& id, JobOutcome outcome, const QString& motivo);
    void jobStopped(const QString& printer, const QString& why);
    // The job waits on a stopped printer, or has waited 5 minutes: the user may cancel it
    // (Cancel). Once per print.
    void cancelOffered(const QString& id, const QString& printer, const QString& why);

private:
    void Ended(const QString& id, const QString& printer, JobOutcome outcome, const QString& motivo,
        const QDateTime& when);

    TPrintHistory FHistory;
    QHash<QString, TJobFollower*> FFollowers;
    QSet<QString> FOffered;
    QThread* FLookUp = nullptr;
};
