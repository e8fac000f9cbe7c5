#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// A 10 ms timer on the thread that makes it (the GUI thread in a benchmark); the longest gap
// between two of its ticks is how long that thread's event loop was kept from running.
class Heartbeat : public QObject {
public:
    explicit Heartbeat(int intervalMs = 10, QObject* parent = nullptr)
        : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    // Starts a new measure: the gap counts from now.
    void start()
    {
        m_longestMs = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    // The longest gap in milliseconds since start(), the time since the last tick included.
    qint64 longestGapMs() const
    {
        return m_sinceLast.isValid() ? std::max(m_longestMs, m_sinceLast.elapsed()) : m_longestMs;
    }

private:
    void tick()
    {
        if (m_sinceLast.isValid())
            m_longestMs = std::max(m_longestMs, m_sinceLast.restart());
    }

    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestMs = 0;
};
