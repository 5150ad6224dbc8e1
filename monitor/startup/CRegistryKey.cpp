// The scoped registry key: opening, enumerating values, typed reads with defaults, and writes.
#include "monitor/startup/CRegistryKey.h"

#include <cstring>
#include <vector>

// Owns one registry handle and turns registry values into strings and numbers. Open replaces the
// handle, Close or the destructor gives it back, and the value methods work on whatever key is
// open at that moment. Typed reads look at the stored type first, so a closed key, a missing value
// and a wrong type all end in the caller's default. Writes and name enumeration answer a registry
// result code instead, ERROR_INVALID_HANDLE when no key is open.
CRegistryKey::CRegistryKey(host::HKEY root, const char* subkey, host::BOOL create, host::REGSAM access) {
    Open(root, subkey, create, access);
}

CRegistryKey::~CRegistryKey() {
    Close();
}

host::LONG CRegistryKey::Open(host::HKEY root, const char* subkey, host::BOOL create, host::REGSAM access,
                              host::BOOL* created) {
    // The object holds one handle, so reopening must give back the old one first or it would leak.
    Close();
    if (created != nullptr)
        *created = 0;
    if (!create)
        return host::RegOpenKeyExA(root, subkey, 0, access != 0 ? access : host::KEY_READ, &m_hKey);
    host::DWORD disposition = 0;
    const host::LONG result =
        host::RegCreateKeyExA(root, subkey, 0, nullptr, host::REG_OPTION_NON_VOLATILE,
                              access != 0 ? access : host::KEY_ALL_ACCESS, nullptr, &m_hKey, &disposition);
    // The disposition means something only after success; on failure *created keeps the 0 set
    // above.
    if (result != host::ERROR_SUCCESS)
        m_hKey = nullptr;
    else if (created != nullptr)
        *created = disposition == host::REG_CREATED_NEW_KEY;
    return result;
}

void CRegistryKey::Close() {
    if (m_hKey != nullptr)
        host::RegCloseKey(m_hKey);
    // Cleared so that an explicit Close followed by the destructor does not close the same handle
    // twice.
    m_hKey = nullptr;
}

host::LONG CRegistryKey::GetValueName(host::DWORD index, char* name, host::DWORD size) const {
    if (m_hKey == nullptr)
        return host::ERROR_INVALID_HANDLE;
    host::DWORD length = size;
    return host::RegEnumValueA(m_hKey, index, name, &length, nullptr, nullptr, nullptr, nullptr);
}

host::DWORD CRegistryKey::GetValueType(const char* name) const {
    host::DWORD type = host::REG_NONE;
    if (m_hKey == nullptr ||
        host::RegQueryValueExA(m_hKey, name, nullptr, &type, nullptr, nullptr) != host::ERROR_SUCCESS)
        return host::REG_NONE;
    return type;
}

bool CRegistryKey::ReadString(const char* name, char* buffer, host::DWORD size, const char* def) const {
    if (buffer == nullptr || size == 0)
        return false;
    const std::string value = ReadString(name, nullptr);
    // The text alone cannot tell an empty stored string from a missing one, so the type decides
    // whether def applies.
    const bool found = GetValueType(name) == host::REG_SZ || GetValueType(name) == host::REG_EXPAND_SZ;
    const char* text = found ? value.c_str() : (def != nullptr ? def : "");
    // Longer text is cut and still counts as read: with size 4, "COM10:" becomes "COM". Shorter
    // text is padded with NULs, so size must not exceed the real buffer.
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
    return found;
}

std::string CRegistryKey::ReadString(const char* name, const char* def) const {
    const std::string fallback = def != nullptr ? def : "";
    host::DWORD type = 0;
    host::DWORD size = 0;
    if (m_hKey == nullptr ||
        host::RegQueryValueExA(m_hKey, name, nullptr, &type, nullptr, &size) != host::ERROR_SUCCESS ||
        (type != host::REG_SZ && type != host::REG_EXPAND_SZ))
        return fallback;
    // Registry strings may be stored without their NUL; the spare zero byte ends them, so 4 stored
    // bytes "LPT1" get a buffer of 5.
    std::vector<char> data(size + 1, '\0');
    if (host::RegQueryValueExA(m_hKey, name, nullptr, &type, reinterpret_cast<host::LPBYTE>(data.data()),
                               &size) != host::ERROR_SUCCESS)
        return fallback;
    return std::string(data.data()); // up to the first NUL, as a string value is read
}

host::LONG CRegistryKey::WriteString(const char* name, const char* value) const {
    if (m_hKey == nullptr)
        return host::ERROR_INVALID_HANDLE;
    const char* text = value != nullptr ? value : "";
    // The byte count includes the NUL: "LPT1" is stored as 5 bytes, a null value as 1.
    return host::RegSetValueExA(m_hKey, name, 0, host::REG_SZ, reinterpret_cast<const host::BYTE*>(text),
                                static_cast<host::DWORD>(std::strlen(text) + 1));
}

bool CRegistryKey::IsDword(const char* name) const {
    const host::DWORD type = GetValueType(name);
    return type == host::REG_DWORD || type == host::REG_DWORD_BIG_ENDIAN;
}

host::DWORD CRegistryKey::ReadDword(const char* name, host::DWORD def) const {
    if (!IsDword(name))
        return def;
    host::DWORD value = 0;
    host::DWORD size = sizeof value;
    host::DWORD type = 0;
    if (host::RegQueryValueExA(m_hKey, name, nullptr, &type, reinterpret_cast<host::LPBYTE>(&value), &size) !=
        host::ERROR_SUCCESS)
        return def;
    // Stored bytes 00 00 00 05 load as 0x05000000 on a little-endian machine; swapping gives 5.
    if (type == host::REG_DWORD_BIG_ENDIAN)
        value = __builtin_bswap32(value);
    return value;
}

host::LONG CRegistryKey::WriteDword(const char* name, host::DWORD value) const {
    if (m_hKey == nullptr)
        return host::ERROR_INVALID_HANDLE;
    return host::RegSetValueExA(m_hKey, name, 0, host::REG_DWORD, reinterpret_cast<const host::BYTE*>(&value),
                                sizeof value);
}
