// A scoped registry key with typed reads (with defaults) and writes; closed on destruction.
#pragma once

#include "host/registry/Registry.h"

#include <string>

class CRegistryKey {
public:
    CRegistryKey() = default;
    // Opens at once; IsOpen tells whether it worked.
    CRegistryKey(host::HKEY root, const char* subkey, host::BOOL create = 0, host::REGSAM access = 0);
    ~CRegistryKey();
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens (or, with create, creates) the subkey: access read by default, all access when creating.
    // *created tells whether the key is new. Answers the registry's result.
    host::LONG Open(host::HKEY root, const char* subkey, host::BOOL create = 0, host::REGSAM access = 0,
                    host::BOOL* created = nullptr);
    void Close();
    bool IsOpen() const { return m_hKey != nullptr; }
    host::HKEY Handle() const { return m_hKey; }

    // The name of value number index: ERROR_SUCCESS, ERROR_NO_MORE_ITEMS ...
    host::LONG GetValueName(host::DWORD index, char* name, host::DWORD size) const;
    // The type of a value; REG_NONE when the value or the key is missing.
    host::DWORD GetValueType(const char* name) const;
    // A string value into buffer (size characters with the NUL); def when missing or not a string.
    // Answers whether the value was read.
    bool ReadString(const char* name, char* buffer, host::DWORD size, const char* def = "") const;
    std::string ReadString(const char* name, const char* def = "") const;
    host::LONG WriteString(const char* name, const char* value) const;
    // Whether the value is a DWORD (REG_DWORD or REG_DWORD_BIG_ENDIAN).
    bool IsDword(const char* name) const;
    // A DWORD value; def when the key or the value is missing or of another type.
    host::DWORD ReadDword(const char* name, host::DWORD def = 0) const;
    host::LONG WriteDword(const char* name, host::DWORD value) const;

private:
    host::HKEY m_hKey = nullptr;
};
