// The library's own settings in the registry (HKEY_LOCAL_MACHINE "Software\NORVA\TWAPI").
#pragma once

#include <string>

namespace twapi {

inline constexpr const char* kSettingsKey = "Software\\NORVA\\TWAPI";

// A DWORD of the settings key (or of its subkey), or `fallback` when it is missing.
long ReadSetting(const char* subkey, const char* name, long fallback);
bool WriteSetting(const char* subkey, const char* name, long value);
// A string of the settings key's subkey; empty when missing.
std::string ReadTextSetting(const std::string& subkey, const char* name);
// A string of any key of HKEY_LOCAL_MACHINE; empty when missing.
std::string ReadMachineText(const std::string& key, const char* name);
// Milliseconds each exchange with a device may take.
int ExchangeTimeoutMs();

} // namespace twapi
