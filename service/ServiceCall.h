#pragma once

#include "CancelToken.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One service call at a time on a worker thread, without blocking the thread that owns it: the
// window keeps painting and answering while the call is out, and what follows the call runs on
// the owner's thread once it ended. The requests of the call hear of a cancel through its token
// (TCancelToken::current() on the worker). Only the owner's thread (the GUI thread) calls it;
// work runs on the worker and gives its result back, it writes no shared state.
class TServiceCall : public QObject {
    Q_OBJECT

public:
    enum class Kind {
        Cancelable, // a list, a download, a stamp: the user may leave it
        Background, // a hand-over, a registration: it goes on; only closing stops it
    };
    enum class Outcome {
        Completed,
        Cancelled, // left by the user
        Abandoned, // the program is closing
        Failed, // work threw; the reason is in Result::error
    };
    struct Result {
        Outcome outcome = Outcome::Completed;
        QString error; // Failed: what failed, in words
        bool completed() const { return outcome == Outcome::Completed; }
    };
    using Done = std::function<void(const Result&)>;

    explicit TServiceCall(QObject* parent = nullptr);
    // Stops a call still running and waits for its worker, whose waits all hear the token;
    // its follow-on is dropped.
    ~TServiceCall() override;

    // Starts work on a worker and returns at once; done runs on this thread once work ended,
    // unless context was given and has gone meanwhile. False, with nothing started or marked,
    // while another call runs, after abandon(), or when no thread could be started.
    bool start(Kind kind, const QString& what, std::function<void()> work, QObject* context, Done done);
    // The same for work that answers a value, handed to done when it completed.
    template<class T>
    bool start(Kind kind, const QString& what, std::function<T()> work, QObject* context,
        std::function<void(const Result&, std::optional<T>&)> done)
    {
        auto value = std::make_shared<std::optional<T>>();
        return start(
            kind, what, [work = std::move(work), value] { value->emplace(work()); }, context,
            [done = std::move(done), value](const Result& result) {
                if (!result.completed())
                    value->reset();
                done(result, *value);
            });
    }

    // Waits for a call inside a modal dialog's own loop (the sign-in), where a dialog waits
    // anyway. True when work ran to its end; an error that escaped work is thrown here.
    bool run(Kind kind, const QString& what, const std::function<void()>& work);

    bool running() const { return m_flight != nullptr; }
    Kind kind() const { return m_kind; }
    // What the running call waits for, as the status says it.
    QString what() const { return m_what; }
    qint64 elapsedMs() const { return running() ? m_clock.elapsed() : 0; }

    // Ends a cancelable call; a background one goes on (false).
    bool cancel();
    // Ends whatever runs, background calls included, and starts no other: the program is closing.
    void abandon();
    bool abandoned() const { return m_abandoned; }

    // Whether a call runs anywhere in the process.
    static bool anyRunning();
    // What an error that escaped a call's work says, in the words Result::error gives it.
    static QString errorText(const std::exception_ptr& error);

signals:
    // Bound to the actions that must not start while a call is out.
    void busyChanged(bool busy);
    void started();
    void finished();

private:
    struct Flight;
    void finish(Flight* flight);

    std::unique_ptr<Flight> m_flight;
    bool m_abandoned = false;
    Kind m_kind = Kind::Cancelable;
    QString m_what;
    QElapsedTimer m_clock;
};
