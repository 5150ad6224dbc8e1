// This file keeps the freedesktop autostart entries in step with HKEY_CURRENT_USER's Run key.
#include "host/registry/RunKeyMirror.h"

#include "host/base/Root.h"
#include "host/base/SystemInfo.h"
#include "host/registry/AutostartEntry.h"
#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace host::registry {

namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool MirrorEnabled() {
    const std::string setting = Setting("ORB_AUTOSTART");
    if (!setting.empty())
        return setting != "0";
    return Setting("ORB_ROOT").empty();
}

// $XDG_CONFIG_HOME when it is absolute (the base directory rules ignore a relative one), else ~/.config.
std::string ConfigHome() {
    if (const std::string config = Setting("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
        return config;
    std::string home = Setting("HOME");
    if (home.empty())
        if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
            home = user->pw_dir;
    return home.empty() ? std::string() : home + "/.config";
}

// The part of every entry's file name that says whose it is: this installation and its user.
std::string EntryPrefix() {
    char user[257] = {};
    DWORD size = sizeof user;
    if (!GetUserNameA(user, &size))
        user[0] = '\0';
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08X", StableHash(InstallRoot() + '\n' + user));
    return std::string("orb-run-") + tag + "-";
}

// What a self-contained installation's helper needs to find it again at login.
std::vector<std::string> EntryEnvironment() {
    std::vector<std::string> variables;
    for (const char* name : {"ORB_ROOT", "ORB_USERNAME"})
        if (const std::string value = Setting(name); !value.empty())
            variables.push_back(std::string(name) + "=" + value);
    return variables;
}

// The entries the Run key asks for, by file name; false when the key cannot be read (a missing key asks
// for none).
bool WantedEntries(const std::string& prefix, std::map<std::string, std::string>& entries) {
    UniqueKey run;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, run.put());
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const std::vector<std::string> environment = EntryEnvironment();
    std::vector<char> name(MAX_VALUE_NAME_LENGTH + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameChars = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD bytes = 0;
        const LONG found =
            RegEnumValueA(run.get(), index, name.data(), &nameChars, nullptr, &type, nullptr, &bytes);
        if (found == ERROR_NO_MORE_ITEMS)
            return true;
        if (found != ERROR_SUCCESS)
            return false;
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            continue; // Windows runs only strings
        std::string data(bytes, '\0');
        if (RegQueryValueExA(run.get(), name.data(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                             &bytes) != ERROR_SUCCESS)
            return false;
        data.resize(std::strlen(data.c_str()));
        RunCommand command;
        if (!ParseRunCommand(data, command))
            continue;
        const std::string valueName(name.data(), nameChars);
        if (std::string text = AutostartEntryText(valueName, command, environment); !text.empty())
            entries[AutostartFileName(prefix, valueName)] = std::move(text);
    }
}

std::string ReadFile(const std::string& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// Replaces the file at once (a session starting meanwhile sees the old entry or the new, never half).
void WriteFile(const std::string& directory, const std::string& name, const std::string& text) {
    std::string temporary = directory + "/.orb-run-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return;
    const bool written = fchmod(fd, 0644) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    if (!written || rename(temporary.c_str(), (directory + "/" + name).c_str()) != 0)
        unlink(temporary.c_str());
}

bool MakeDirectories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Serialises the mirrors of all processes of the installation, so that the last change wins.
class MirrorLock {
public:
    MirrorLock()
        : fd_(open((RootSubdirectory("run") + "/autostart.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                   0600)) {
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~MirrorLock() {
        if (fd_ >= 0)
            close(fd_); // releases the lock
    }
    MirrorLock(const MirrorLock&) = delete;
    MirrorLock& operator=(const MirrorLock&) = delete;

private:
    int fd_;
};

} // namespace

std::string AutostartDirectory() {
    if (!MirrorEnabled())
        return {};
    const std::string config = ConfigHome();
    return config.empty() ? std::string() : config + "/autostart";
}

bool IsRunKey(RegistrySqlite& store, KeyId key) {
    static const std::vector<std::string> path = {"Software", "Microsoft", "Windows", "CurrentVersion",
                                                  "Run"};
    if (!MirrorEnabled())
        return false;
    KeyId run = 0;
    return store.OpenPath(RegistrySqlite::kRootKey, path, run) == ERROR_SUCCESS && run == key;
}

void MirrorRunKey() {
    const std::string directory = AutostartDirectory();
    if (directory.empty())
        return;
    const MirrorLock lock;
    const std::string prefix = EntryPrefix();
    std::map<std::string, std::string> wanted;
    if (!WantedEntries(prefix, wanted) || !MakeDirectories(directory))
        return;
    for (const auto& [name, text] : wanted)
        if (ReadFile(directory + "/" + name) != text)
            WriteFile(directory, name, text);
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr)
        return;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const bool ours = name.starts_with(prefix) && name.ends_with(".desktop");
        if (ours && !wanted.contains(name))
            stale.push_back(name);
    }
    closedir(listing);
    for (const std::string& name : stale)
        unlink((directory + "/" + name).c_str());
}

} // namespace host::registry
