#pragma once

#include <functional>

class QWidget;

// Runs a window's action or the creation of a window; an error that escapes it is shown in the
// error box with its text, and the window stays as it is. True when nothing escaped.
bool RunShowingErrors(QWidget* parent, const std::function<void()>& action);
