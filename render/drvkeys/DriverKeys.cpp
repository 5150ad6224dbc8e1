// Reading numbered keys of the driver configuration file and building module paths from them.
#include "render/drvkeys/DriverKeys.h"

#include "host/base/Profile.h"
#include "render/drvkeys/DriverKeyTable.h"

#include <cstring>

namespace drvkeys {

namespace {

constexpr const char* kAbsent = "Error";

// The length of the directory part of a path, its final separator included. Paths here may use either
// separator.
std::size_t DirectoryLength(const char* path) {
    const char* lastSeparator = nullptr;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/')
            lastSeparator = p;
    }
    return lastSeparator == nullptr ? 0 : static_cast<std::size_t>(lastSeparator - path) + 1;
}

} // namespace

int ReadDriverKey(host::WORD number, const char* configPath, char* buffer, host::DWORD size) {
    const char* name = DriverKeyName(number);
    // A size of 0x10000 becomes 0 here and is refused.
    const host::DWORD size16 = size & 0xFFFF;
    if (name == nullptr || buffer == nullptr || size16 == 0)
        return 0;
    host::GetPrivateProfileStringA(kDriverKeySection, name, kAbsent, buffer, size16, configPath);
    // The comparison is case-sensitive, so "error" counts as a value.
    return std::strcmp(buffer, kAbsent) != 0 ? 1 : 0;
}

int BuildModulePath(host::WORD number, char* out, host::DWORD outSize, const char* configPath) {
    if (out == nullptr || configPath == nullptr)
        return 0;
    char value[host::MAX_PATH];
    if (ReadDriverKey(number, configPath, value, sizeof value) == 0)
        return 0;
    const std::size_t directory = DirectoryLength(configPath);
    const std::size_t valueLength = std::strlen(value);
    // For "C:\drv\a.ini" and "out.dll" this needs 7 + 7 + 1 = 15 bytes.
    if (directory + valueLength + 1 > outSize)
        return 0;
    std::memcpy(out, configPath, directory);
    // The extra byte carries the terminator.
    std::memcpy(out + directory, value, valueLength + 1);
    return 1;
}

} // namespace drvkeys
