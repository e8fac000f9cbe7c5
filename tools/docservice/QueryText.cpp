/*
 * Takes the query out of a request target, splits it into decoded pairs and looks values up in
 * them. The usual path is queryOfTarget, then parseQueryText, then queryValue for a single key.
 * Order and duplicates are kept in the list, so the first of several equal keys wins a lookup.
 */
#include "QueryText.h"

#include "HexDigit.h"

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it stays as it is. "%41" gives 4 * 16 + 1 = 65, "A",
        // and decoded output is not decoded again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0
            && hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

QueryItems parseQueryText(std::string_view query)
{
    QueryItems items;
    size_t start = 0;
    // A start equal to the size gives one empty item, which is skipped; the next start lies past
    // the end and stops the loop.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view item = query.substr(start, end - start);
        if (!item.empty()) {
            const size_t eq = item.find('=');
            // Splitting comes before decoding, so an encoded "%26" or "%3D" ends up in the data
            // and not as a separator. "a=b=c" gives key "a" with value "b=c"; a bare "a" gets an
            // empty value.
            if (eq == std::string_view::npos)
                items.emplace_back(percentDecode(item), std::string());
            else
                items.emplace_back(percentDecode(item.substr(0, eq)), percentDecode(item.substr(eq + 1)));
        }
        start = end + 1;
    }
    return items;
}

std::string_view queryOfTarget(std::string_view target)
{
    // The fragment goes first, otherwise the "?" in "/a#b?c" would be taken for the start of a
    // query.
    const size_t hash = target.find('#');
    if (hash != std::string_view::npos)
        target = target.substr(0, hash);
    const size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
}

std::string queryValue(const QueryItems& items, std::string_view key, bool* found)
{
    for (const auto& [name, value] : items) {
        if (name == key) {
            if (found)
                *found = true;
            return value;
        }
    }
    // The flag is what separates a missing key from "key=", since both return an empty string.
    if (found)
        *found = false;
    return {};
}

std::string queryKeys(const QueryItems& items)
{
    std::string keys;
    for (const auto& item : items) {
        if (!keys.empty())
            keys += '&';
        // Keys are the client's fixed words; anything odd in them is not echoed.
        for (char c : item.first)
            keys += (c >= 0x21 && c <= 0x7e && c != '%') ? c : '?';
    }
    return keys;
}
