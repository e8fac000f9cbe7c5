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

// Inline: readers call it once a character, in loops over whole answers.
inline Utf8Char decodeUtf8(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t min;
    char32_t code;
    if (c < 0x80) {
        return { c, 1 };
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        min = 0x80;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        min = 0x800;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        min = 0x10000;
        code = c & 0x07;
    } else {
        return {};
    }
    if (i + len > s.size())
        return {};
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (cc & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return { code, len };
}

// The text with every byte that starts no valid sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);
