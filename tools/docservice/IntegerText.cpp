/*
 * Turns text into a number only when all of it parses and the value lies within min and max.
 */
#include "IntegerText.h"

#include <charconv>

std::optional<long long> parseInteger(std::string_view text, long long min, long long max)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}
