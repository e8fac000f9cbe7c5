#pragma once

#include <functional>

class QObject;

// Runs update each time the GUI thread's event loop is about to wait for events, for as long as
// context lives: the moment the window system is idle, when actions re-evaluate their rules.
void OnIdle(QObject* context, std::function<void()> update);
