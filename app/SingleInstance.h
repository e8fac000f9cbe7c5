#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One program per user and desktop session. The first start listens on a local socket in the
// user's runtime folder; a later start of the same user on the same display connects to it,
// asks it to show its window and leaves. A socket left by a program that died is taken over.
// QtCore and QtNetwork only; GUI thread.
class TSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        // This program listens: later starts come to it.
        First,
        // Another program of this user and session took the request; this one should leave.
        HandedOver,
        // No folder of this user's own to meet in: the program runs on its own.
        Alone,
    };

    explicit TSingleInstance(QObject* parent = nullptr);
    ~TSingleInstance() override;

    Outcome start();
    // Where the programs of this user and session meet; empty when the runtime folder is
    // missing or not the user's own (owned by the user, closed to everyone else).
    static QString serverPath();

signals:
    // A later start asked for the window.
    void showRequested();

private:
    bool handOver(const QString& path);
    void answer(QLocalSocket* socket);

    QLocalServer* FServer = nullptr;
};
