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

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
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
    bool enter() { return ++m_depth <= kMaxJsonDepth; }

    rapidjson::Document& m_document;
    int m_depth = 0;
};

} // namespace

std::unique_ptr<rapidjson::Document> ParseJsonValue(const QByteArray& utf8)
{
    auto document = std::make_unique<rapidjson::Document>();
    bool parsed = false;
    auto generate = [&utf8, &parsed](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(utf8.constData(), std::size_t(utf8.size()));
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        DepthBoundHandler handler(target);
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(input, handler).IsError();
        return parsed;
    };
    document->Populate(generate);
    if (!parsed)
        return nullptr;
    return document;
}
