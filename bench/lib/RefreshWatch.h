#pragma once

#include "DocumentosGrid.h"
#include "GEDPrinterPrincipal.h"
#include "ServiceCall.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTableView>
#include <QTimer>

// Follows a refresh of the main window to its end. The refresh runs on a worker and hands its
// table to the grid later, so its end is the first paint of the grid's rows after the grid's
// model took the new table, not the return of the call that starts it.
class RefreshWatch : public QObject {
public:
    explicit RefreshWatch(TfrmGEDPrinterPrincipal& window)
        : m_window(window)
    {
        window.grid()->view()->viewport()->installEventFilter(this);
        QObject::connect(window.grid()->model(), &QAbstractItemModel::modelReset, this, [this] { m_reset = true; });
        QObject::connect(window.Chamada(), &TServiceCall::started, this, [this] { m_call.start(); });
        QObject::connect(window.Chamada(), &TServiceCall::finished, this, [this] {
            if (m_call.isValid())
                m_callsNs += m_call.nsecsElapsed();
            m_call.invalidate();
        });
        // Wakes the wait now and then, so that a refresh that never ends runs out of time.
        m_wake.setInterval(100);
        QObject::connect(&m_wake, &QTimer::timeout, this, [] {});
    }

    // What the refresh timer does, and the wait until its rows are painted. False when they were
    // not painted within timeoutMs.
    bool refresh(int timeoutMs)
    {
        m_reset = false;
        m_painted = false;
        m_callsNs = 0;
        m_call.invalidate();
        m_wake.start();
        QElapsedTimer waited;
        waited.start();
        m_window.TimerTimer();
        // The paint is over when the event that carried it has been handled.
        while (!m_painted && waited.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
        m_wake.stop();
        return m_painted;
    }

    // The time the last refresh's service calls took from their start to their end on this thread
    // (the waiting prints, the request and its table): parts of the refresh.
    qint64 callsNs() const { return m_callsNs; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_reset)
            m_painted = true;
        return false;
    }

private:
    TfrmGEDPrinterPrincipal& m_window;
    QTimer m_wake;
    QElapsedTimer m_call;
    qint64 m_callsNs = 0;
    bool m_reset = false;
    bool m_painted = false;
};
