#pragma once

#include "JobStatus.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QThread;
class TJobLooker;

Q_DECLARE_METATYPE(JobOutcome)

// Follows one CUPS job from its hand-over until it ends, and says where it stands. The looks at
// the scheduler run on a thread of the follower's own, one a second at most; nothing waits on
// the thread that made the follower. GUI thread (the thread that made it) only.
class TJobFollower : public QObject {
    Q_OBJECT
public:
    struct Settings {
        std::chrono::milliseconds interval { 1000 }; // between two looks at the job
        std::chrono::milliseconds longWait { std::chrono::minutes(5) }; // waiting this long is told
        int pages = 0; // the sheets the print asked for, when the queue does not say; 0 unknown
        // Whether the queue hears of the job after the device takes it, when the caller knows
        // (from ReadQueueState before the print); otherwise it is read once at the start.
        std::optional<bool> queueReports;
    };

    TJobFollower(QString printer, int jobId, QObject* parent = nullptr);
    TJobFollower(QString printer, int jobId, Settings settings, QObject* parent = nullptr);
    ~TJobFollower() override;

    const QString& Printer() const { return FPrinter; }
    int JobId() const { return FJobId; }
    bool HasEnded() const { return FEnded; }
    // The requests made to the scheduler so far, and the shortest time between two looks (-1
    // before the second), for the benchmark.
    int Requests() const { return FRequests->count.load(); }
    qint64 ShortestSpacingMs() const { return FRequests->shortestMs.load(); }
    // The latest status line, in the user's language.
    const QString& StatusLine() const { return FStatusLine; }

    // Asks the print system to cancel the job; the outcome then comes through ended(), or
    // cancelFailed() says why not. Nothing once the job has ended.
    void Cancel();

signals:
    void waiting(int jobsAhead, const QString& why); // jobsAhead -1: not known
    void printing(int page, int pages); // 0: not said
    void stopped(const QString& why);
    void stillWaiting(const QString& why); // once, after Settings::longWait without printing
    void ended(JobOutcome outcome, const QString& motivo, const QDateTime& when);
    void cancelFailed(const QString& why);
    // Every change above as one status line.
    void statusChanged(const QString& line);

private:
    void onStatus(const TJobStatus& status, bool queueReports);
    void setStatus(const QString& line);

    QString FPrinter;
    int FJobId;
    Settings FSettings;
    QThread* FThread = nullptr;
    QPointer<TJobLooker> FLooker;
    struct RequestCount {
        std::atomic<int> count { 0 };
        std::atomic<qint64> shortestMs { -1 };
    };
    std::shared_ptr<RequestCount> FRequests = std::make_shared<RequestCount>();
    friend class TJobLooker;
    QElapsedTimer FSince;
    bool FEnded = false;
    bool FToldLongWait = false;
    bool FCancelAsked = false;
    QString FStatusLine;
};

// The status line for a job at status, in the user's language; pages is the follower's hint.
QString JobStatusLine(const TJobStatus& status, int pages);
