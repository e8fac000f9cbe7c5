#pragma once

#include "CancelToken.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Runs one service call at a time on a worker thread and waits for it with the calling thread's
// event loop running: the window keeps painting and answering while the call is out, and the
// actions that must not start meanwhile look at running(). The requests of the call hear of a
// cancel through its token (TCancelToken::current() on the worker).
class TServiceCall : public QObject {
    Q_OBJECT

public:
    enum class Kind {
        Cancelable, // a list or a download: the user may leave it
        Background, // a print's registration: it goes on until answered; only closing stops it
    };

    explicit TServiceCall(QObject* parent = nullptr);
    // Stops a call still running and waits for its worker.
    ~TServiceCall() override;

    // Runs work off this thread and waits for it. True when it ran to its end; false when it was
    // cancelled or abandoned (whatever it gave is then not to be used). An error that escapes
    // work reaches the caller here. One call at a time: false at once while another runs.
    bool run(Kind kind, const QString& what, const std::function<void()>& work);

    bool running() const { return m_running; }
    Kind kind() const { return m_kind; }
    // What the running call waits for, as the status says it.
    QString what() const { return m_what; }
    qint64 elapsedMs() const { return m_running ? m_clock.elapsed() : 0; }

    // Ends a cancelable call; a background one goes on (false).
    bool cancel();
    // Ends whatever runs, background calls included: the program is closing.
    void abandon();

    // Whether a call runs anywhere in the process.
    static bool anyRunning();

signals:
    void started();
    void finished();

private:
    bool m_running = false;
    bool m_abandoned = false;
    Kind m_kind = Kind::Cancelable;
    QString m_what;
    QElapsedTimer m_clock;
    TCancelToken* m_token = nullptr;
};
