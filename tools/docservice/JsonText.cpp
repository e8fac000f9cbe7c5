/*
 * Turns UTF-8 text into JSON string literals in one pass: ASCII bytes are copied or escaped, and
 * longer sequences are copied whole once utf8SequenceLength has accepted them. A length of 0 from
 * that check makes the writer put a replacement character and go on with the next byte.
 */
#include "JsonText.h"

#include <cstdio>

// Needs i < s.size(). An ASCII byte also gives 0, so callers must handle ASCII before they ask.
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    unsigned min;
    unsigned code;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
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
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past Unicode's end: E0 80 80 decodes to 0,
    // below the minimum 0x800, and ED A0 80 decodes to 0xD800.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

void appendJsonString(std::string& out, std::string_view utf8)
{
    out += '"';
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        const size_t len = utf8SequenceLength(utf8, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping one byte keeps what follows a broken start: in C3 41 only C3 is replaced
            // and "A" survives.
            ++i;
        } else {
            out.append(utf8.substr(i, len));
            i += len;
        }
    }
    out += '"';
}
