#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The query of a request target, read as the client writes it: items split at "&", each at its
// first "=", then percent-decoded. "+" stays "+" and "=" inside a value stays in the value.
using QueryItems = std::vector<std::pair<std::string, std::string>>;

std::string percentDecode(std::string_view text);
QueryItems parseQueryText(std::string_view query);
// The query part of a target ("/a/?x=1" -> "x=1"), without any "#" fragment.
std::string_view queryOfTarget(std::string_view target);
// The first value of a key; found tells whether the key was there at all.
std::string queryValue(const QueryItems& items, std::string_view key, bool* found = nullptr);
// The keys in their order, for the log: "entity&fields&where".
std::string queryKeys(const QueryItems& items);
