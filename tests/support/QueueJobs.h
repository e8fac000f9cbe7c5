#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// A job as the CUPS scheduler tells it: its state and its attributes as text.
struct QueueJob {
    int state = 0;
    QMap<QByteArray, QString> attributes;
    QString operator[](const char* name) const { return attributes.value(name); }
    // Its state, reasons and the printer's last word, for a test that waited for it in vain.
    QByteArray Told() const;
};

QueueJob queueJob(int id);

// The highest id of this user's jobs on the queue, ended or not; 0 when there is none.
int lastJobId(const QString& queue);
// This user's jobs on the queue with a higher id than after, oldest first.
QList<int> jobsAfter(const QString& queue, int after);

// Waits until the job has ended and the virtual printer (cups-pdf) has written its file, and
// answers the file's path; empty when that does not happen within two minutes.
QString waitForOutput(int id);
