#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs steps on the next modal window of type W once it shows (the modal run blocks the
// caller, so the steps are queued before it starts). Polls the event loop of the modal run.
template<typename W> void whenModal(const std::function<void(W&)>& steps)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        steps(*window);
    });
    timer->start();
}
