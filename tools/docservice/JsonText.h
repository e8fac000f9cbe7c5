#pragma once

#include <string>
#include <string_view>

// Appends a JSON string literal of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
void appendJsonString(std::string& out, std::string_view utf8);
