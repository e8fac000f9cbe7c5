#pragma once

#include <string>
#include <string_view>

// Length of the valid UTF-8 sequence that starts at s[i], 0 when none does.
size_t utf8SequenceLength(std::string_view s, size_t i);

// Appends a JSON string literal of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
void appendJsonString(std::string& out, std::string_view utf8);
