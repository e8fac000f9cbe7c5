#pragma once

#include <climits>
#include <optional>
#include <string_view>

// Whether a leading "+" is read as a sign: the client reads the service's numbers that way, the
// substitute service reads only what the client writes, which never has one.
enum class PlusSign { Refused, Accepted };

// Decimal digits with an optional leading sign, nothing else (no blanks, no hex, no "0x"), within
// [min, max].
std::optional<long long> parseDecimal(std::string_view text, long long min = LLONG_MIN,
    long long max = LLONG_MAX, PlusSign plus = PlusSign::Refused);
