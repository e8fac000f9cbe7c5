#pragma once

#include "JobStatus.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Jobs handed over before the program last ended whose end was never heard, looked up in the
// jobs the print system keeps.
struct TJobLeftOpen {
    QString printer;
    int jobId = 0;
    QDateTime handedOver; // when it was handed over; an ended job made far from then is another one
};

struct TJobLookedUp {
    enum Kind { Ended, Running, Unknown };
    TJobLeftOpen job;
    Kind kind = Unknown; // Running: follow it; Unknown: the print system no longer knows it
    JobOutcome outcome = JobOutcome::Printed;
    QString motivo;
};

// One request per queue (and one for each queue's state), blocking: call it off the GUI thread.
// Reentrant.
QList<TJobLookedUp> LookUpJobsLeftOpen(const QList<TJobLeftOpen>& jobs);
