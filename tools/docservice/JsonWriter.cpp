/*
 * Passes strings to RapidJSON's writer only after checking that they are UTF-8. Both text and key
 * writing go through writeValid, which picks the original view or a repaired copy, and errorJson
 * builds its object on top of them.
 */
#include "JsonWriter.h"

#include "Utf8Text.h"

namespace {

bool allValid(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t len = decodeUtf8(text, i).length;
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// The text as it is when it is UTF-8 (the usual case, no copy), else a mended copy.
template<typename Write> void writeValid(std::string_view utf8, Write write)
{
    if (allValid(utf8)) {
        write(utf8);
    } else {
        // The copy is a named local so that the view given to write stays valid for the whole
        // call.
        const std::string text = validUtf8(utf8);
        write(std::string_view(text));
    }
}

} // namespace

void writeText(JsonWriter& writer, std::string_view utf8)
{
    writeValid(utf8, [&writer](std::string_view text) {
        // The length is passed explicitly, so a zero byte inside the text does not end it.
        writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
    });
}

void writeKey(JsonWriter& writer, std::string_view utf8)
{
    writeValid(utf8, [&writer](std::string_view text) {
        writer.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()), true);
    });
}

std::string errorJson(std::string_view message)
{
    std::string json;
    // The sink keeps a reference to json, so json must be declared first and outlive the writer.
    StringSink sink(json);
    JsonWriter writer(sink);
    writer.StartObject();
    writer.Key("error");
    writeText(writer, message);
    writer.EndObject();
    return json;
}
