// Copying the model's default notification states into a target entry's "Notify" key.
#include "monitor/prefs/MigrateNotifySettings.h"

#include "host/base/Profile.h"
#include "host/registry/Registry.h"
#include "monitor/startup/CRegistryKey.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr host::DWORD kSectionBuffer = 32767;

} // namespace

int MigrateNotifySettings(const char* keyPath, const char* model, const char* profileFile) {
    if (keyPath == nullptr || model == nullptr)
        return 0;
    CRegistryKey notify;
    host::BOOL created = 0;
    if (notify.Open(host::HKEY_CURRENT_USER, (std::string(keyPath) + "\\Notify").c_str(), 1, 0, &created) !=
        host::ERROR_SUCCESS)
        return 0;
    const host::UINT count = host::GetPrivateProfileIntA(model, "ITEMNUM", 0, profileFile);
    if (count == 0)
        return 0;
    std::vector<char> section(kSectionBuffer);
    const host::DWORD length =
        host::GetPrivateProfileSectionA(model, section.data(), kSectionBuffer, profileFile);
    // A cut section is reported as the buffer size less two, here 32765.
    if (length >= kSectionBuffer - 2)
        return 0; // a full buffer may have cut the section
    host::UINT taken = 0;
    // The section is a run of null-terminated lines closed by an empty one.
    for (const char* line = section.data(); *line != '\0' && taken < count; line += std::strlen(line) + 1) {
        // ITEM007=1 gives the name 007 and the value 1; the three digits keep ITEMNUM out.
        const char* item = std::strstr(line, "ITEM");
        if (item == nullptr || !std::isdigit(static_cast<unsigned char>(item[4])) ||
            !std::isdigit(static_cast<unsigned char>(item[5])) ||
            !std::isdigit(static_cast<unsigned char>(item[6])) || item[7] != '=')
            continue;
        ++taken;
        const std::string name(item + 4, 3);
        if (!created && notify.GetValueType(name.c_str()) != host::REG_NONE)
            continue;
        notify.WriteDword(name.c_str(), static_cast<host::DWORD>(std::strtoul(item + 8, nullptr, 10)));
    }
    return 1;
}
