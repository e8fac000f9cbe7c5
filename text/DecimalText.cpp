/*
 * Turns a whole text into one bounded integer, or into nothing if any part of it fails.
 */
#include "DecimalText.h"

#include <charconv>

std::optional<long long> parseDecimal(std::string_view text, long long min, long long max, PlusSign plus)
{
    // from_chars takes a "-" but never a "+"; "+-1" must stay refused.
    if (plus == PlusSign::Accepted && text.starts_with('+') && !text.substr(1).starts_with('-'))
        text.remove_prefix(1);
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop check refuses leftovers: "12a" yields 12 but stops before the "a".
    if (error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}
