// A key as people write it: "HKEY_LOCAL_MACHINE\Software\Norva" (or HKLM\..., HKCU\..., HKCR\...).
#pragma once

#include "host/registry/Registry.h"

#include <string>
#include <string_view>

namespace orbreg {

struct KeyAddress {
    host::HKEY root = nullptr;
    std::string rootName; // the full name of the root, as .reg files write it
    std::string subKey;   // the path below the root, as given (the registry ignores a trailing separator)
    std::string Text() const { return subKey.empty() ? rootName : rootName + "\\" + subKey; }
};

// Parses a key address; the root name compares without case. False when the root is unknown.
bool ParseKeyAddress(std::string_view text, KeyAddress& address);

} // namespace orbreg
