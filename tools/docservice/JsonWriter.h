#pragma once

#include <rapidjson/writer.h>
#include <string>
#include <string_view>

// The end of a std::string, as RapidJSON's Writer writes to it.
class StringSink {
public:
    using Ch = char;
    explicit StringSink(std::string& out)
        : m_out(out)
    {
    }
    void Put(char c) { m_out.push_back(c); }
    void Flush() { }

private:
    std::string& m_out;
};

using JsonWriter = rapidjson::Writer<StringSink>;

// UTF-8 text as a JSON string or key; bytes that are not UTF-8 become U+FFFD.
void writeText(JsonWriter& writer, std::string_view utf8);
void writeKey(JsonWriter& writer, std::string_view utf8);

// The service's answer to a refused request: {"error": message}.
std::string errorJson(std::string_view message);
