#pragma once

#include <QString>
#include <QStringList>

// A CUPS queue's state as the scheduler tells it before a print is counted.
struct TQueueState {
    bool known = false; // the scheduler answered for the queue
    QString erro; // why it did not, in words
    int state = 0; // printer-state: 3 idle, 4 processing, 5 stopped
    bool accepting = true; // printer-is-accepting-jobs
    QStringList reasons; // printer-state-reasons, the keywords as they are ("none" left out)
    QString message; // printer-state-message
    QString deviceUri; // device-uri, to know whether the device reports back
    QString makeAndModel; // printer-make-and-model
};

// Asks the scheduler once; blocks for that request. Reentrant.
TQueueState ReadQueueState(const QString& printer);

// What the state means for a print about to be counted.
struct TQueueVerdict {
    enum Kind { Ready, Warning, Refused };
    Kind kind = Ready;
    QString message; // in the user's language; empty when ready with nothing to say
};

// Stopped or not taking jobs: refused, naming the printer and why. Warnings (toner or paper
// low) are said and do not block. A queue the scheduler does not know is left to the print
// itself, which says why it cannot reach it.
TQueueVerdict JudgeQueue(const QString& printer, const TQueueState& state);

// The reasons that say something to a user, each in words, joined by "; ".
QString ReasonsInWords(const QStringList& reasons);

// Whether the queue hears of a job after handing it to the device. A raw socket or LPD
// printer only takes the bytes: its jobs end "completed" whether or not a sheet came out.
bool ReportsAfterHandOver(const TQueueState& state);
