#pragma once

#include <climits>
#include <optional>
#include <string_view>

// Decimal digits with an optional leading "-", nothing else (no blanks, no "+"), within
// [min, max]. How the service reads ids from queries and numbers from its command line.
std::optional<long long> parseInteger(
    std::string_view text, long long min = LLONG_MIN, long long max = LLONG_MAX);
