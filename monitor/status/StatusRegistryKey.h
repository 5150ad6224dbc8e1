// A registry key opened for the status model's reads, closed when it goes out of scope.
#pragma once

#include "host/base/WinTypes.h"
#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"

#include <string>

class StatusRegistryKey {
public:
    StatusRegistryKey(host::HKEY root, const std::string& path, host::REGSAM access);

    explicit operator bool() const { return static_cast<bool>(key_); }
    // A DWORD value, or `fallback` when the value is missing or not a DWORD.
    host::DWORD ReadDword(const char* name, host::DWORD fallback = 0) const;
    // A string value of at most `limit` - 1 characters; empty when missing or not a string.
    std::string ReadString(const char* name, host::DWORD limit = host::MAX_PATH) const;

private:
    host::UniqueKey key_;
};
