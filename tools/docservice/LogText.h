#pragma once

#include <string>
#include <string_view>

// Text from a request made safe for one log line: control characters (C0, DEL, C1), bytes that
// are not UTF-8 and the backslash become \xHH, so no request can start a line or reach the terminal.
std::string logSafe(std::string_view text);
