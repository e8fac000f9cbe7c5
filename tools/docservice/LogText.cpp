/*
 * Copies text character by character into a log-ready string, writing unwanted bytes as hex
 * escapes. ASCII is judged by its byte, anything longer by the code point that decodeUtf8 finds.
 */
#include "LogText.h"

#include "ControlCharacter.h"
#include "Utf8Text.h"

#include <cstdio>

std::string logSafe(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // Escaping the backslash keeps escapes unambiguous: a typed \x0A comes out as \x5Cx0A,
            // while a real newline becomes \x0A.
            if (isControlCharacter(c) || c == '\\')
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const Utf8Char decoded = decodeUtf8(text, i);
        const size_t len = decoded.length;
        if (len == 0 || isControlCharacter(decoded.code)) {
            // Every byte of a decoded control character is escaped, so U+0085 gives \xC2\x85; an
            // undecodable byte is escaped alone.
            for (size_t k = 0; k < (len ? len : 1); ++k)
                escape(static_cast<unsigned char>(text[i + k]));
            i += len ? len : 1;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}
