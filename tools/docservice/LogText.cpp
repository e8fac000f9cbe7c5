#include "LogText.h"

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
            if (c < 0x20 || c == 0x7F || c == '\\')
                escape(c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t len = decodeUtf8(text, i).length;
        // U+0080..U+009F (C2 80..C2 9F) are control characters too.
        const bool c1 = len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (len == 0 || c1) {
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
