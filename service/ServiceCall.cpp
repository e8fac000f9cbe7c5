#include "ServiceCall.h"

#include <QEventLoop>
#include <QPointer>
#include <atomic>
#include <exception>
#include <thread>

namespace {

std::atomic<int> g_running { 0 };

} // namespace

TServiceCall::TServiceCall(QObject* parent)
    : QObject(parent)
{
}

TServiceCall::~TServiceCall()
{
    // A call still waiting below this object on the stack joins its worker itself, once its
    // loop returns; the token only has to say stop.
    abandon();
}

bool TServiceCall::anyRunning()
{
    return g_running.load() > 0;
}

bool TServiceCall::cancel()
{
    if (!m_running || m_kind != Kind::Cancelable)
        return false;
    m_token->cancel();
    return true;
}

void TServiceCall::abandon()
{
    m_abandoned = true;
    if (m_running)
        m_token->cancel();
}

bool TServiceCall::run(Kind kind, const QString& what, const std::function<void()>& work)
{
    if (m_running)
        return false;
    TCancelToken token;
    std::exception_ptr error;
    std::atomic<bool> done { false };
    QEventLoop loop;

    m_running = true;
    m_abandoned = false;
    m_kind = kind;
    m_what = what;
    m_token = &token;
    m_clock.start();
    ++g_running;
    const QPointer<TServiceCall> self(this);
    emit started();

    std::thread worker([&] {
        {
            const TCancelToken::Scope scope(&token);
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        }
        done.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns when the worker is done, or early when the application quits; the worker is never
    // left running past this frame, since work reads what the caller's frame holds.
    if (!done.load())
        loop.exec();
    if (!done.load())
        token.cancel();
    worker.join();

    --g_running;
    const bool completed = !token.cancelled();
    if (self) {
        m_running = false;
        m_token = nullptr;
        m_what.clear();
        emit finished();
    }
    if (error && completed)
        std::rethrow_exception(error);
    return completed;
}
