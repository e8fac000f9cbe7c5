#pragma once

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <rapidjson/document.h>

// Nesting deeper than this is no answer of the service; a reader that walks the value
// recursively (writing a member's JSON text, for one) stays well within its stack.
inline constexpr int kMaxJsonDepth = 512;

struct JsonReadOptions {
    bool numbersAsText = false; // numbers kept as the text the answer gave them (as strings)
};

struct JsonReading {
    std::unique_ptr<rapidjson::Document> document; // none when the text was not read
    bool tooDeep = false; // stopped at the nesting bound
    rapidjson::ParseErrorCode error = rapidjson::kParseErrorNone;
    std::size_t errorOffset = 0;
};

// The one way JSON from outside is read: RapidJSON's iterative parser, which does not recurse
// however deep the text nests, stopped at the nesting bound. Reads a copy of the bytes.
JsonReading ReadJson(const QByteArray& utf8, const JsonReadOptions& options = {});
// The same without a document, for a reader that builds its own structure as the text is read:
// the handler gets RapidJSON's events, the strings they carry living only until the handler
// returns; the text (NUL-terminated) is left as it is. Every nesting level reaches the handler,
// so it must not recurse on them.
template<typename Handler> rapidjson::ParseResult ReadJsonEvents(const char* text, Handler& handler)
{
    rapidjson::StringStream input(text);
    rapidjson::Reader reader;
    return reader.Parse<rapidjson::kParseIterativeFlag>(input, handler);
}

// The document, or none when the text is not JSON or nests deeper than kMaxJsonDepth.
std::unique_ptr<rapidjson::Document> ParseJsonValue(const QByteArray& utf8);
