// The sign-in answer as the client reads it: the request client's text through ReadLoginAnswer,
// the reader sign-in uses. Answers nested up to and beyond the bound come from the seeds.
#include "FuzzCheck.h"
#include "JsonValue.h"
#include "LoginAnswer.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Opening brackets outside strings: how deep the text would nest if it were JSON.
int deepestNesting(const QByteArray& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The answer text is the body decoded as UTF-8.
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLoginAnswerReading reading = ReadLoginAnswer(answer);

    // Refused for its depth exactly when it nests beyond the bound before it goes wrong otherwise.
    // The reader ends at a NUL, as the text it is given does.
    QByteArray read = answer.toUtf8();
    if (const qsizetype nul = read.indexOf('\0'); nul >= 0)
        read.truncate(nul);
    if (reading.kind == TLoginAnswerReading::TooDeep)
        FUZZ_CHECK(deepestNesting(read) > kMaxJsonDepth);
    else if (reading.kind != TLoginAnswerReading::NotAnObject)
        FUZZ_CHECK(deepestNesting(read) <= kMaxJsonDepth);

    if (reading.kind != TLoginAnswerReading::Complete) {
        FUZZ_CHECK(reading.answer.token.isEmpty() && reading.answer.id == 0 && !reading.answer.adm);
        return 0;
    }
    // What was read is what the object holds, as the generic JSON reading sees it too.
    const auto json = ParseJsonValue(answer.toUtf8());
    FUZZ_CHECK(json && json->IsObject());
    const rapidjson::Value& token = (*json)["token"];
    if (token.IsString())
        FUZZ_CHECK(
            reading.answer.token == QString::fromUtf8(token.GetString(), qsizetype(token.GetStringLength())));
    const rapidjson::Value& id = (*json)["user"]["id"];
    if (id.IsInt())
        FUZZ_CHECK(reading.answer.id == id.GetInt());
    const rapidjson::Value& adm = (*json)["user"]["adm"];
    FUZZ_CHECK(reading.answer.adm == (adm.IsTrue() || (adm.IsString() && adm == "true")));
    return 0;
}
