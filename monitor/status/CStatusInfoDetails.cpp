// The trouble-shooting entries of a status: titles from the resource library, help files named in
// the model profile file, text resources.
#include "monitor/status/CStatusInfo.h"

#include "host/base/Files.h"
#include "host/base/Profile.h"
#include "host/base/module/Resource.h"
#include "monitor/startup/CRegistryKey.h"

#include <cstdio>

using host::DWORD;

namespace {

// Supplies a status with its trouble-shooting entries, each driven by one bit of the row's
// detailBits. SetProfileFile comes first: it stores the path that the look-ups read and the HTML
// switch that decides whether help files are sought. FillDetails then gathers title, help file and
// text resource for each set bit, using the language section and resource module of the shared
// environment.
inline constexpr host::UINT kFirstDetailTitle = 9000;
inline constexpr host::WORD kFirstDetailText = 9050;

// Pads to three digits, so "TSF" and 7 give "TSF007".
std::string NumberedKey(const char* prefix, int number) {
    char key[16];
    std::snprintf(key, sizeof(key), "%s%03d", prefix, number);
    return key;
}

} // namespace

void CStatusInfo::SetProfileFile(const char* path) {
    profileFile_ = path ? path : "";
    canOpenHtml_ = false;
    if (path)
        canOpenHtml_ = CRegistryKey(host::HKEY_CLASSES_ROOT, ".HTM").IsOpen();
}

// Takes the file name from the profile and the directory from the driver key's InstallPath, or the
// current directory when that is empty, and answers only with a file that exists.
std::string CStatusInfo::GetHelpFilePath(int number) const {
    const std::string section = environment_ ? environment_->languageSection : "";
    char value[host::MAX_PATH] = {};
    host::GetPrivateProfileStringA(section.c_str(), NumberedKey("TSF", number).c_str(), "", value,
                                   sizeof(value), profileFile_.c_str());
    if (value[0] == '\0')
        return {};
    std::string directory;
    if (environment_)
        directory = CRegistryKey(host::HKEY_LOCAL_MACHINE, environment_->driverKeyPath.c_str())
                        .ReadString("InstallPath");
    if (directory.empty())
        directory = ".";
    std::string path = directory + "\\" + value;
    if (!host::FileExists(path.c_str()))
        return {};
    return path;
}

void CStatusInfo::FillDetails(CStatusObject& status) const {
    for (StatusDetailEntry& entry : status.details)
        entry = {};
    const host::HMODULE module = environment_ ? environment_->resourceModule : nullptr;
    const std::string section = environment_ ? environment_->languageSection : "";
    int filled = 0;
    // Bit j selects everything by offset: bit 4 gives title 9004, keys TSF005 and TSS005, text
    // 9054 and sort key 5. Bits left over once the slots are full are dropped.
    for (int j = 0; j < 32 && filled < kStatusDetailEntries; ++j) {
        if (!(status.row.detailBits & (DWORD{1} << j)))
            continue;
        StatusDetailEntry entry;
        char title[host::MAX_PATH] = {};
        host::LoadStringA(module, kFirstDetailTitle + j, title, sizeof(title));
        entry.title = title;
        if (canOpenHtml_)
            entry.helpFile = GetHelpFilePath(j + 1);
        // The text resource is looked up only when the profile sets this key to a non-zero number.
        if (host::GetPrivateProfileIntA(section.c_str(), NumberedKey("TSS", j + 1).c_str(), 0,
                                        profileFile_.c_str()))
            entry.resource =
                host::FindResourceA(module, host::MAKEINTRESOURCEA(kFirstDetailText + j), host::RT_RCDATA);
        // A bit that yields nothing to show takes no slot, so the filled entries stay together at
        // the front.
        if (entry.title.empty() && entry.helpFile.empty() && !entry.resource)
            continue;
        entry.sortKey = j + 1;
        status.details[filled++] = std::move(entry);
    }
    if (filled == 0)
        status.row.detailBits = 0; // the view then hides the trouble-shooting button
}
