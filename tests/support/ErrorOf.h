#pragma once

#include "VexloError.h"

#include <QString>

#include <functional>

// The message of the VexloError the action throws; empty when it throws none.
inline QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const VexloError& error) {
        return error.message();
    }
    return QString();
}
