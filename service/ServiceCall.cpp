/*
 * Runs one piece of work on its own thread and brings its end back to the owner's thread. start()
 * creates the Flight and its worker; the worker posts finish() to the owner's event loop, which
 * joins the thread, settles the outcome and calls the follow-on. run() wraps the same path in a
 * nested event loop. The worker reaches its Flight through a raw pointer, so a Flight may be freed
 * only after its worker is joined.
 */
#include "ServiceCall.h"

#include "Log.h"
#include "VexloError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>
#include <exception>
#include <thread>

namespace {

// Counts calls across all TServiceCall objects: raised once in start() and lowered once where a
// flight ends, in finish(), run() or the destructor.
std::atomic<int> g_running { 0 };

} // namespace

QString TServiceCall::errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VexloError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QCoreApplication::translate("TServiceCall", "An unexpected error occurred.");
}

struct TServiceCall::Flight {
    TCancelToken token;
    std::thread worker;
    std::exception_ptr error; // written by the worker before it posts its end
    bool abandoned = false;
    // Tells a context that was never given from one destroyed since: the QPointer is null in both
    // cases, but only the second drops the follow-on.
    bool hasContext = false;
    QPointer<QObject> context;
    Done done;
};

TServiceCall::TServiceCall(QObject* parent)
    : QObject(parent)
{
}

TServiceCall::~TServiceCall()
{
    if (!m_flight)
        return;
    m_flight->token.cancel();
    // Bounded: every wait of a call hears its token. The worker's posted end dies with this
    // object, so its follow-on never runs.
    if (m_flight->worker.joinable())
        m_flight->worker.join();
    --g_running;
}

bool TServiceCall::anyRunning()
{
    return g_running.load() > 0;
}

// True means the token was set, not that the call is over; running() stays true until finish() has
// run.
bool TServiceCall::cancel()
{
    if (!m_flight || m_kind != Kind::Cancelable)
        return false;
    m_flight->token.cancel();
    return true;
}

void TServiceCall::abandon()
{
    m_abandoned = true;
    if (m_flight) {
        m_flight->abandoned = true;
        m_flight->token.cancel();
    }
}

bool TServiceCall::start(
    Kind kind, const QString& what, std::function<void()> work, QObject* context, Done done)
{
    if (m_flight || m_abandoned)
        return false;
    auto flight = std::make_unique<Flight>();
    flight->hasContext = context != nullptr;
    flight->context = context;
    flight->done = std::move(done);
    Flight* f = flight.get();
    try {
        f->worker = std::thread([this, f, work = std::move(work)] {
            {
                const TCancelToken::Scope scope(&f->token);
                try {
                    work();
                } catch (...) {
                    f->error = std::current_exception();
                }
            }
            QMetaObject::invokeMethod(
                this, [this, f] { finish(f); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        qCWarning(lcService).noquote() << "no thread for a service call:" << e.what();
        return false;
    }
    // Marked only now that the work runs.
    m_flight = std::move(flight);
    m_kind = kind;
    m_what = what;
    m_clock.start();
    ++g_running;
    emit started();
    emit busyChanged(true);
    return true;
}

void TServiceCall::finish(Flight* f)
{
    // The posted end of a flight that run() gave up may still arrive; the pointer is compared, not
    // read, because that Flight is already gone.
    if (m_flight.get() != f)
        return;
    f->worker.join();
    Result result;
    // A cancel outranks the result: work that completed or threw although the token was set still
    // ends as Cancelled or Abandoned.
    if (f->token.cancelled())
        result.outcome = f->abandoned ? Outcome::Abandoned : Outcome::Cancelled;
    else if (f->error) {
        result.outcome = Outcome::Failed;
        result.error = errorText(f->error);
    }
    // Emptied before the signals and the follow-on, so that either can start the next call.
    const std::unique_ptr<Flight> ended = std::move(m_flight);
    m_what.clear();
    --g_running;
    emit finished();
    emit busyChanged(false);
    if (ended->done && (!ended->hasContext || ended->context)) {
        try {
            ended->done(result);
        } catch (const std::exception& e) {
            qCCritical(lcService).noquote() << "a call's follow-on failed:" << e.what();
        }
    }
}

// The wrapper catches what work throws, so such a call counts as Completed in finish() and the
// error is rethrown at the end here; after a cancel the error is dropped and the answer is false.
bool TServiceCall::run(Kind kind, const QString& what, const std::function<void()>& work)
{
    QEventLoop loop;
    std::optional<Result> ended;
    std::exception_ptr error;
    const bool began = start(
        kind, what,
        [&work, &error] {
            try {
                work();
            } catch (...) {
                // Kept whole, so that the caller gets the very error back.
                error = std::current_exception();
            }
        },
        &loop,
        [&](const Result& result) {
            ended = result;
            loop.quit();
        });
    if (!began)
        return false;
    loop.exec();
    if (!ended) {
        // The application quit under the dialog: the worker reads this frame, so it ends here.
        abandon();
        const std::unique_ptr<Flight> left = std::move(m_flight);
        if (left) {
            left->worker.join();
            --g_running;
            m_what.clear();
            emit finished();
            emit busyChanged(false);
        }
        return false;
    }
    if (ended->completed() && error)
        std::rethrow_exception(error);
    return ended->completed();
}
