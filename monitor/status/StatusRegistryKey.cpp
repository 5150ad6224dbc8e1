/*
 * Opens one key and reads single values from it, turning a failed open or read into a default, so
 * callers cannot tell a missing key from a missing value.
 */
#include "monitor/status/StatusRegistryKey.h"

#include <vector>

using host::DWORD;

StatusRegistryKey::StatusRegistryKey(host::HKEY root, const std::string& path, host::REGSAM access) {
    if (host::RegOpenKeyExA(root, path.c_str(), 0, access, key_.put()) != host::ERROR_SUCCESS)
        key_.release();
}

DWORD StatusRegistryKey::ReadDword(const char* name, DWORD fallback) const {
    if (!key_)
        return fallback;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (host::RegQueryValueExA(key_.get(), name, nullptr, &type, reinterpret_cast<host::BYTE*>(&value),
                               &size) != host::ERROR_SUCCESS)
        return fallback;
    if (type != host::REG_DWORD || size != sizeof(value))
        return fallback;
    return value;
}

std::string StatusRegistryKey::ReadString(const char* name, DWORD limit) const {
    if (!key_ || limit == 0)
        return {};
    std::vector<char> text(limit, '\0');
    DWORD type = 0;
    DWORD size = limit;
    // A value longer than the limit makes the query fail and gives an empty string, not a
    // shortened one.
    if (host::RegQueryValueExA(key_.get(), name, nullptr, &type, reinterpret_cast<host::BYTE*>(text.data()),
                               &size) != host::ERROR_SUCCESS)
        return {};
    if (type != host::REG_SZ && type != host::REG_EXPAND_SZ)
        return {};
    // Registry strings may be stored without a terminator, so the last byte is forced to NUL
    // before the text is read as a C string.
    text.back() = '\0';
    return std::string(text.data());
}
