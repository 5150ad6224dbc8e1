// How orbui reads window handles, message numbers and parameters from its command line.
#pragma once

#include "host/base/WinTypes.h"

#include <optional>
#include <string>

namespace orbui {

// A message by name ("WM_CLOSE", "WM_USER+1", "WM_APP+3", any case) or number ("1025", "0x401").
std::optional<host::UINT> ParseMessage(const std::string& text);
// A window handle or parameter: decimal, 0x-hexadecimal, or negative decimal for parameters.
std::optional<host::DWORD> ParseHandle(const std::string& text);
std::optional<long long> ParseInteger(const std::string& text);

} // namespace orbui
