#include "LoginAnswer.h"

#include "FDMemTable.h"
#include "JsonValue.h"

#include <optional>
#include <rapidjson/document.h>

namespace {

using Value = rapidjson::Value;

const Value* member(const Value& object, const char* name)
{
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The value as text: a string as it is, a number as its JSON text, the literals as written.
// An object or array carries no usable text.
std::optional<QString> textOf(const Value* value)
{
    if (!value)
        return std::nullopt;
    if (value->IsString())
        return QString::fromUtf8(value->GetString(), qsizetype(value->GetStringLength()));
    if (value->IsTrue())
        return QStringLiteral("true");
    if (value->IsFalse())
        return QStringLiteral("false");
    if (value->IsNull())
        return QStringLiteral("null");
    return std::nullopt;
}

} // namespace

TLoginAnswerReading ReadLoginAnswer(const QString& body)
{
    TLoginAnswerReading reading;
    // Numbers are kept as the text the answer gave them, which is what id is read from.
    JsonReadOptions options;
    options.numbersAsText = true;
    const JsonReading json = ReadJson(body.toUtf8(), options);
    if (json.tooDeep)
        reading.kind = TLoginAnswerReading::TooDeep;
    if (!json.document || !json.document->IsObject())
        return reading;
    const rapidjson::Document& document = *json.document;

    const auto token = textOf(member(document, "token"));
    if (!token) {
        reading.kind = TLoginAnswerReading::NoToken;
        return reading;
    }
    reading.kind = TLoginAnswerReading::Incomplete;
    const Value* user = member(document, "user");
    if (!user || !user->IsObject())
        return reading;
    const auto id = textOf(member(*user, "id"));
    const auto name = textOf(member(*user, "name"));
    const auto email = textOf(member(*user, "email"));
    const auto avatar = textOf(member(*user, "avatar_url"));
    const auto adm = textOf(member(*user, "adm"));
    if (!id || !name || !email || !avatar || !adm)
        return reading;

    reading.kind = TLoginAnswerReading::Complete;
    reading.answer.token = *token;
    reading.answer.id = parseInteger(*id).value_or(0);
    reading.answer.name = *name;
    reading.answer.email = *email;
    reading.answer.avatar_url = *avatar;
    reading.answer.adm = *adm == u"true";
    return reading;
}
