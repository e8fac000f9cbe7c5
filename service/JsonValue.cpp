/*
 * Parses JSON bytes into a RapidJSON document through a handler that sits between reader and
 * document and counts the open objects and arrays. ReadJson wraps the bytes in a stream and picks
 * the parse flags, then read runs the parse inside Document::Populate. The outcome is either a
 * document or an error code with its offset, plus a flag telling the nesting bound from broken
 * syntax. ParseJsonValue keeps just the document.
 */
#include "JsonValue.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace {

// Hands the parser's events to the document and stops the parse at the nesting bound.
class DepthBoundHandler {
public:
    explicit DepthBoundHandler(rapidjson::Document& document)
        : m_document(document)
    {
    }

    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    // Called when numbers are kept as text; the document stores the digits as a string value, so
    // IsString() holds for them afterwards.
    bool RawNumber(const char* str, rapidjson::SizeType length, bool copy)
    {
        return m_document.RawNumber(str, length, copy);
    }
    bool String(const char* str, rapidjson::SizeType length, bool copy)
    {
        return m_document.String(str, length, copy);
    }
    bool Key(const char* str, rapidjson::SizeType length, bool copy)
    {
        return m_document.Key(str, length, copy);
    }
    bool StartObject() { return enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndObject(count);
    }
    bool StartArray() { return enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType count)
    {
        --m_depth;
        return m_document.EndArray(count);
    }

private:
    // With the bound at 512, the 512th open level passes and the 513th returns false, which makes
    // the reader stop with a termination error. EndObject and EndArray give the level back, so
    // siblings do not add up.
    bool enter()
    {
        m_tooDeep = ++m_depth > kMaxJsonDepth;
        return !m_tooDeep;
    }

    rapidjson::Document& m_document;
    int m_depth = 0;
    bool m_tooDeep = false;
};

constexpr unsigned kIterative = rapidjson::kParseIterativeFlag;
constexpr unsigned kNumbersAsText = rapidjson::kParseNumbersAsStringsFlag;

template<unsigned Flags, typename Stream> JsonReading read(Stream& input)
{
    JsonReading reading;
    auto document = std::make_unique<rapidjson::Document>();
    rapidjson::ParseResult result;
    bool tooDeep = false;
    auto generate = [&](rapidjson::Document& target) {
        DepthBoundHandler handler(target);
        rapidjson::Reader reader;
        result = reader.Parse<Flags>(input, handler);
        tooDeep = handler.tooDeep();
        return !result.IsError();
    };
    // Populate takes over the built value when the generator returns true; after a failed parse it
    // must return false, as no complete root value is there.
    document->Populate(generate);
    reading.tooDeep = tooDeep;
    if (result.IsError()) {
        reading.error = result.Code();
        reading.errorOffset = result.Offset();
        return reading;
    }
    reading.document = std::move(document);
    return reading;
}

} // namespace

JsonReading ReadJson(const QByteArray& utf8, const JsonReadOptions& options)
{
    rapidjson::MemoryStream bytes(utf8.constData(), std::size_t(utf8.size()));
    // This stream skips a leading UTF-8 byte order mark, which the reader would otherwise refuse
    // as a value.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    if (options.numbersAsText)
        return read<kIterative | kNumbersAsText>(input);
    return read<kIterative>(input);
}

std::unique_ptr<rapidjson::Document> ParseJsonValue(const QByteArray& utf8)
{
    return ReadJson(utf8).document;
}
