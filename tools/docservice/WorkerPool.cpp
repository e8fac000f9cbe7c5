/*
 * Runs queued jobs on threads that are started on demand and kept until shutdown. enqueue and work
 * share the queue, the idle count and the stop flag under m_mutex, and m_wake announces a new job
 * or the end. A job must not call shutdown, which joins every worker.
 */
#include "WorkerPool.h"

#include <system_error>

WorkerPool::WorkerPool(size_t maxThreads)
    : m_maxThreads(maxThreads)
{
}

WorkerPool::~WorkerPool()
{
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> job)
{
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    // The new job is already counted: two queued jobs and one idle worker start another thread.
    if (m_jobs.size() > m_idle && m_threads.size() < m_maxThreads) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads for now: the job waits for a running worker.
        }
    }
    m_wake.notify_one();
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined without the lock, which the workers need to finish.
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            // Stopping ends a worker only once the queue is empty.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}
