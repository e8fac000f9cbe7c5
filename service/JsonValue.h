#pragma once

#include <QByteArray>
#include <memory>
#include <rapidjson/document.h>

// Nesting deeper than this is no answer of the service; a reader that walks the value
// recursively (writing a member's JSON text, for one) stays well within its stack.
inline constexpr int kMaxJsonDepth = 512;

// Parses without recursion; none when the text is not JSON or nests deeper than kMaxJsonDepth.
std::unique_ptr<rapidjson::Document> ParseJsonValue(const QByteArray& utf8);
