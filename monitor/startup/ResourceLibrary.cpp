// Choosing the profile's language section and the resource library it names beside the profile file.
#include "monitor/startup/ResourceLibrary.h"

#include "host/base/Files.h"
#include "host/base/Profile.h"
#include "host/base/SystemInfo.h"
#include "host/registry/Registry.h"
#include "monitor/startup/CRegistryKey.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kProfileKey = "software\\NORVA\\ORB3\\Profile";
constexpr const char* kDriverKey = "software\\NORVA\\ORB3\\Driver\\";

// One line of [Language]: the section name before the equals sign, then two hexadecimal numbers. A
// line without a second number keeps sub at 0.
struct LanguageEntry {
    std::string section;
    host::WORD primary = 0;
    host::WORD sub = 0;
};

// A hexadecimal field read digit by digit; other characters are passed over.
host::WORD ParseHexField(const std::string& field) {
    host::WORD value = 0;
    for (char c : field) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        // The x of "0x0409" is no digit and is skipped, so that field gives 0x409. With more than
        // four digits the cast keeps the low 16 bits, which are the last four digits.
        if (digit >= 0)
            value = static_cast<host::WORD>(value * 16 + digit);
    }
    return value;
}

// The [Language] entries in file order; false when the file or the section is missing.
bool ReadLanguageEntries(const char* file, std::vector<LanguageEntry>& entries) {
    entries.clear();
    if (file == nullptr || *file == '\0' || host::GetFileAttributesA(file) == host::INVALID_FILE_ATTRIBUTES)
        return false;
    std::vector<char> lines(32768);
    const host::DWORD length = host::GetPrivateProfileSectionA("Language", lines.data(),
                                                               static_cast<host::DWORD>(lines.size()), file);
    if (length == 0)
        return false;
    // The section arrives as strings laid end to end, each with its own terminator, and an empty
    // string ends the list.
    for (const char* line = lines.data(); *line != '\0'; line += std::strlen(line) + 1) {
        const std::string text = line;
        const auto equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        LanguageEntry entry;
        entry.section = text.substr(0, equals);
        const std::string fields = text.substr(equals + 1);
        const auto comma = fields.find(',');
        // Fields "09,01,5" give primary 9 and sub 1, and the third field is left out. Without a
        // comma the whole text is taken as the primary.
        entry.primary = ParseHexField(fields.substr(0, comma));
        if (comma != std::string::npos) {
            const auto next = fields.find(',', comma + 1);
            entry.sub =
                ParseHexField(fields.substr(comma + 1, next == std::string::npos ? next : next - comma - 1));
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// The result points into entries, so the vector must stay alive and unchanged while it is used. It
// is null only for an empty list.
const LanguageEntry* Choose(const std::vector<LanguageEntry>& entries, host::LANGID language) {
    if (entries.empty())
        return nullptr;
    // A language id holds the primary language in its low 10 bits and the sub language above them:
    // 1033 is 0x409, so primary 9 and sub 1.
    const host::WORD primary = language & 0x3FF;
    const host::WORD sub = language >> 10;
    for (const auto& e : entries)
        if (e.primary == primary && e.sub == sub)
            return &e;
    for (const auto& e : entries)
        if (e.primary == primary)
            return &e;
    for (const auto& e : entries)
        if (e.primary == 9)
            return &e;
    return &entries.front();
}

// The separator is kept so that a file name can be appended directly: "C:\drv\a.ini" gives
// "C:\drv\", and a bare "a.ini" gives ".\".
std::string DirectoryOf(const char* file) {
    const std::string path = file;
    const auto split = path.find_last_of("\\/");
    return split == std::string::npos ? std::string(".\\") : path.substr(0, split + 1);
}

// Whether the section's "ResDll" names a file beside the profile file.
bool LibraryExists(const char* file, const std::string& section) {
    char library[host::MAX_PATH] = {};
    host::GetPrivateProfileStringA(section.c_str(), "ResDll", "", library, sizeof library, file);
    if (library[0] == '\0')
        return false;
    return host::GetFileAttributesA((DirectoryOf(file) + library).c_str()) != host::INVALID_FILE_ATTRIBUTES;
}

// The size includes the terminator: a name of 5 characters needs a buffer of at least 6.
int CopySection(const std::string& name, char* section, host::DWORD size) {
    if (section == nullptr || name.size() + 1 > size)
        return kLanguageTooLong;
    std::memcpy(section, name.c_str(), name.size() + 1);
    return 0;
}

bool DirectoryExists(const std::string& path) {
    const host::DWORD attributes = host::GetFileAttributesA(path.c_str());
    return attributes != host::INVALID_FILE_ATTRIBUTES && (attributes & host::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

std::string ChooseLanguageEntry(const char* file, host::LANGID language) {
    std::vector<LanguageEntry> entries;
    ReadLanguageEntries(file, entries);
    const LanguageEntry* chosen = Choose(entries, language);
    return chosen != nullptr ? chosen->section : std::string();
}

int GetLanguageSection(const char* file, char* section, host::DWORD size) {
    std::vector<LanguageEntry> entries;
    if (!ReadLanguageEntries(file, entries) || entries.empty())
        return kLanguageNoSection;
    // Choose finds some entry for either language, because the list is not empty here. What moves
    // the search on is therefore a missing library file, not an unmatched language. A name too
    // long for the buffer ends the search at once with kLanguageTooLong.
    for (host::LANGID language : {host::GetUserDefaultLangID(), static_cast<host::LANGID>(1033)}) {
        const LanguageEntry* chosen = Choose(entries, language);
        if (chosen != nullptr && LibraryExists(file, chosen->section))
            return CopySection(chosen->section, section, size);
    }
    for (const auto& e : entries)
        if (LibraryExists(file, e.section))
            return CopySection(e.section, section, size);
    return kLanguageNoSection;
}

int ReadProfileString(const char* key, char* buffer, host::DWORD size, const char* file) {
    if (buffer == nullptr || size == 0)
        return -1;
    // Emptied first, so that a failed section lookup leaves "" in the buffer and not its former
    // content.
    buffer[0] = '\0';
    char section[host::MAX_PATH] = {};
    if (GetLanguageSection(file, section, sizeof section) != 0)
        return -1;
    host::GetPrivateProfileStringA(section, key, "", buffer, size, file);
    return buffer[0] == '\0' ? -1 : 0;
}

int ReadProfileNumber(const char* key, int def, const char* file) {
    char section[host::MAX_PATH] = {};
    if (GetLanguageSection(file, section, sizeof section) != 0)
        return -1;
    return static_cast<int>(host::GetPrivateProfileIntA(section, key, def, file));
}

bool GetProfileFilePath(const char* model, char* path, host::DWORD size) {
    if (model == nullptr || *model == '\0')
        return false;
    CRegistryKey profiles(host::HKEY_LOCAL_MACHINE, kProfileKey);
    return profiles.ReadString(model, path, size) && path[0] != '\0';
}

std::string GetDriverNameForModel(const char* driver, const char* model, const char* profileFile) {
    if (driver != nullptr && *driver != '\0')
        return driver;
    char name[host::MAX_PATH] = {};
    if (profileFile != nullptr)
        host::GetPrivateProfileStringA("Install", "DRVNAME", "", name, sizeof name, profileFile);
    if (name[0] != '\0')
        return name;
    return std::string("NORVA ") + (model != nullptr ? model : "");
}

// The directory argument is assigned only on success, after the folder has been found to exist.
bool GetInstallDirectory(const char* driver, const char* model, std::string& directory) {
    char profile[host::MAX_PATH] = {};
    if (!GetProfileFilePath(model, profile, sizeof profile))
        return false;
    const std::string driverName = GetDriverNameForModel(driver, model, profile);
    CRegistryKey key;
    // Opened for writing so that a found directory can be kept; without that right, read only.
    key.Open(host::HKEY_LOCAL_MACHINE, (kDriverKey + driverName).c_str(), 1);
    if (!key.IsOpen())
        key.Open(host::HKEY_LOCAL_MACHINE, (kDriverKey + driverName).c_str());
    std::string install = key.ReadString("InstallPath");
    if (install.empty()) {
        install = DirectoryOf(profile);
        if (install.size() > 1 && (install.back() == '\\' || install.back() == '/'))
            install.pop_back();
        key.WriteString("InstallPath", install.c_str()); // without the right to write, the value is not kept
    }
    // A stored value may end in separators too: "C:\drv" and "C:\drv\\" both become "C:\drv" here,
    // and the result gets exactly one backslash.
    while (!install.empty() && (install.back() == '\\' || install.back() == '/'))
        install.pop_back();
    if (install.empty() || !DirectoryExists(install))
        return false;
    directory = install + "\\";
    return true;
}

// The path is written as the last step, so a false result leaves the caller's buffer as it was.
bool GetResourceLibraryPath(const char* driver, const char* model, char* path, host::DWORD size) {
    char profile[host::MAX_PATH] = {};
    if (path == nullptr || size == 0 || !GetProfileFilePath(model, profile, sizeof profile))
        return false;
    char library[host::MAX_PATH] = {};
    if (ReadProfileString("ResDll", library, sizeof library, profile) != 0)
        return false;
    std::string directory;
    if (!GetInstallDirectory(driver, model, directory))
        directory = ".\\";
    const std::string full = directory + library;
    if (full.size() + 1 > size)
        return false;
    std::memcpy(path, full.c_str(), full.size() + 1);
    return true;
}
