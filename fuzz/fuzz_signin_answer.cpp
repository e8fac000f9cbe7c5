// The sign-in answer as the sign-in dialog reads it: the request client's text, parsed through
// TConsumoAPI's JSONValue path, then every key the dialog stores, each as its JSON text without
// double quotes.
#include "FuzzCheck.h"
#include "JsonValue.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// The value's JSON text without its double quotes; empty when the key is missing.
QString unquotedText(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject())
        return {};
    const auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return {};
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    FUZZ_CHECK(member->value.Accept(writer));
    return QString::fromUtf8(text.GetString(), qsizetype(text.GetSize())).remove(u'"');
}

const rapidjson::Value& member(const rapidjson::Value& object, const char* key)
{
    static const rapidjson::Value none;
    if (!object.IsObject())
        return none;
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? none : found->value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The answer text is the body decoded as UTF-8; JSONValue parses its UTF-8 form.
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto json = ParseJsonValue(answer.toUtf8());
    if (!json || !json->IsObject())
        return 0;

    const QString token = unquotedText(*json, "token");
    const rapidjson::Value& user = member(*json, "user");
    bool ok = false;
    const int id = unquotedText(user, "id").toInt(&ok);
    const QString name = unquotedText(user, "name");
    const QString email = unquotedText(user, "email");
    const QString avatar = unquotedText(user, "avatar_url");
    const bool adm = unquotedText(user, "adm") == QLatin1String("true");
    FUZZ_CHECK(ok || id == 0);
    FUZZ_CHECK(
        !token.contains(u'"') && !name.contains(u'"') && !email.contains(u'"') && !avatar.contains(u'"'));
    (void)adm;
    return 0;
}
