// Reading and writing the library's own registry settings, and the exchange time-out from them.
#include "outside/twapi/TwSettings.h"

#include "host/registry/UniqueKey.h"

namespace twapi {

namespace {

// An empty subkey gives the settings key itself with no trailing backslash; "A" gives
// Software\NORVA\TWAPI\A.
std::string KeyPath(const std::string& subkey) {
    return subkey.empty() ? std::string(kSettingsKey) : std::string(kSettingsKey) + "\\" + subkey;
}

} // namespace

// A key that cannot be opened, a missing value and a value of another type all give `fallback`, so
// a caller cannot tell them apart. `subkey` must not be null, since it becomes a std::string.
long ReadSetting(const char* subkey, const char* name, long fallback) {
    host::UniqueKey key;
    if (host::RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, KeyPath(subkey).c_str(), 0, host::KEY_READ,
                            key.put()) != host::ERROR_SUCCESS)
        return fallback;
    host::DWORD value = 0, type = 0, size = sizeof value;
    if (host::RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<host::BYTE*>(&value),
                               &size) != host::ERROR_SUCCESS ||
        type != host::REG_DWORD)
        return fallback;
    // Going through int restores the sign where long has 64 bits: 0xFFFFFFFF comes back as -1, not
    // 4294967295.
    return static_cast<long>(static_cast<int>(value));
}

bool WriteSetting(const char* subkey, const char* name, long value) {
    host::UniqueKey key;
    if (host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, KeyPath(subkey).c_str(), 0, nullptr, 0,
                              host::KEY_ALL_ACCESS, nullptr, key.put(), nullptr) != host::ERROR_SUCCESS)
        return false;
    // Only the low 32 bits are stored; -1 becomes 0xFFFFFFFF, which ReadSetting turns back into
    // -1.
    const auto dword = static_cast<host::DWORD>(value);
    return host::RegSetValueExA(key.get(), name, 0, host::REG_DWORD,
                                reinterpret_cast<const host::BYTE*>(&dword),
                                sizeof dword) == host::ERROR_SUCCESS;
}

std::string ReadTextSetting(const std::string& subkey, const char* name) {
    return ReadMachineText(KeyPath(subkey), name);
}

std::string ReadMachineText(const std::string& path, const char* name) {
    char text[512] = {};
    // The size passed in counts the terminator, so the text itself has at most 511 characters.
    host::DWORD size = sizeof text;
    if (host::RegGetValueA(host::HKEY_LOCAL_MACHINE, path.c_str(), name, host::RRF_RT_REG_SZ, nullptr, text,
                           &size) != host::ERROR_SUCCESS)
        return {};
    return std::string(text);
}

int ExchangeTimeoutMs() {
    const long ms = ReadSetting("", "TimeoutMs", 2000);
    // Values out of range are replaced, not clamped: 600000 is kept, but 600001, 0 and -5 each
    // give 2000.
    return ms > 0 && ms <= 600000 ? static_cast<int>(ms) : 2000;
}

} // namespace twapi
