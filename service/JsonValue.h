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
    // Deeper values stop the reading; 0 for none, only for callers that walk the value with
    // a stack of their own.
    int maxDepth = kMaxJsonDepth;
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
// The same in place: the buffer (NUL-terminated) is changed and the document's strings point
// into it, so it must outlive the document.
JsonReading ReadJsonInPlace(char* buffer, const JsonReadOptions& options = {});

// The document, or none when the text is not JSON or nests deeper than kMaxJsonDepth.
std::unique_ptr<rapidjson::Document> ParseJsonValue(const QByteArray& utf8);
