/*
 * Ties a callback to the dispatcher of the context's own thread, which must exist when OnIdle
 * runs.
 */
#include "IdleUpdate.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QThread>
#include <utility>

void OnIdle(QObject* context, std::function<void()> update)
{
    auto* dispatcher = QAbstractEventDispatcher::instance(context->thread());
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context, std::move(update));
}
