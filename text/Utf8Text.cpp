/*
 * Copies text sequence by sequence, putting U+FFFD where decoding fails.
 */
#include "Utf8Text.h"

std::string validUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t len = decodeUtf8(text, i).length;
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skipping just one byte lets a valid character right behind it survive.
            ++i;
        } else {
            out.append(text.substr(i, len));
            i += len;
        }
    }
    return out;
}
