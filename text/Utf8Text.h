#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The valid UTF-8 sequence that starts at s[i]: its code point and length, length 0 when none
// does (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
struct Utf8Char {
    char32_t code = 0;
    size_t length = 0;
};
Utf8Char decodeUtf8(std::string_view s, size_t i);

// The text with every byte that starts no valid sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);
