// This file finds the helper's printers in the Run key and reads what the tray icon shows of them.
#include "MonitoredPrinters.h"

#include "host/base/NoCase.h"
#include "host/base/Paths.h"
#include "host/base/Profile.h"
#include "host/kernel/Process.h"
#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"
#include "host/spooler/Spooler.h"

#include <sys/stat.h>

#include <cstring>
#include <string_view>

namespace {

// Finds the printers this helper stands for and gathers what the tray shows of them.
// ReadMonitoredPrinters walks the user's Run key and keeps the values whose command line resolves
// to the running executable; the value's name then serves as the printer name for the other
// lookups. The tray switches come from the user's target entries, the state and driver name from
// the spooler, and the driver name leads through the registry to a profile file and its resource
// library. Nothing is cached, so a caller that polls sees changes, and a failed lookup turns into
// a default instead of an error.
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kLocalTargets[] = "software\\NORVA\\ORB3\\ORBData\\NVLTarget";
constexpr char kProfiles[] = "software\\NORVA\\ORB3\\Profile";
constexpr char kDriverKey[] = "software\\NORVA\\ORB3\\Driver\\";

// Compares device and inode, not text, so a symbolic link or another spelling of the path still
// matches. A path that cannot be examined, an empty one included, matches nothing.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether the command line starts this program: its program token as CreateProcess reads it (quoted, or
// the shortest text up to a blank that names a program).
bool StartsThisProgram(const std::string& commandLine) {
    // Linux's link to the running executable; stat follows it to the real file.
    const std::string self = "/proc/self/exe";
    if (!commandLine.empty() && commandLine.front() == '"') {
        // The search starts at 1 to step over the opening quote. For "a b" /R with its quotes,
        // close is 4 and the token is the 3 characters a b; without a closing quote the rest of
        // the text is taken.
        const std::size_t close = commandLine.find('"', 1);
        return SameFile(
            host::FindProgramFile(commandLine.substr(1, close == std::string::npos ? close : close - 1)),
            self);
    }
    // The end runs up to and including size(), so the whole text is the last candidate. For C:\My
    // Apps\h.exe /R the candidates are C:\My, then C:\My Apps\h.exe, then the full text.
    for (std::size_t end = 0; end <= commandLine.size(); ++end) {
        if (end < commandLine.size() && commandLine[end] != ' ' && commandLine[end] != '\t')
            continue;
        // The first candidate that names a program decides, even when it is a different program;
        // longer candidates are not tried after it.
        if (const std::string program = host::FindProgramFile(commandLine.substr(0, end)); !program.empty())
            return SameFile(program, self);
    }
    return false;
}

// Returns "" for a missing key, a failed query or a value that is not a string, so callers cannot
// tell these from an empty value. REG_EXPAND_SZ text comes back as stored, with its variables
// unexpanded.
std::string ReadString(host::HKEY root, const std::string& key, const char* name) {
    host::UniqueKey opened;
    if (host::RegOpenKeyExA(root, key.c_str(), 0, host::KEY_READ, opened.put()) != host::ERROR_SUCCESS)
        return {};
    char value[host::MAX_PATH + 1] = {};
    // One byte of the zeroed buffer is held back, so data stored without a terminator still ends
    // in one.
    host::DWORD size = sizeof value - 1;
    host::DWORD type = 0;
    if (host::RegQueryValueExA(opened.get(), name, nullptr, &type, reinterpret_cast<host::BYTE*>(value),
                               &size) != host::ERROR_SUCCESS ||
        (type != host::REG_SZ && type != host::REG_EXPAND_SZ))
        return {};
    return value;
}

host::DWORD ReadDword(host::HKEY key, const char* name, host::DWORD def) {
    host::DWORD value = 0;
    host::DWORD size = sizeof value;
    host::DWORD type = 0;
    if (host::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<host::BYTE*>(&value), &size) !=
            host::ERROR_SUCCESS ||
        type != host::REG_DWORD)
        return def;
    return value;
}

// The printer's target entry: the tray switches the preferences wrote there. False when the tray icon is
// off; an entry not found counts as on (the Run value says the preferences asked for the helper).
bool ReadTraySettings(const std::string& printer, int& icon) {
    host::UniqueKey list;
    // Set before the first return, so the caller has a valid icon number even when no entry is
    // found.
    icon = 0;
    if (host::RegOpenKeyExA(host::HKEY_CURRENT_USER, kLocalTargets, 0, host::KEY_READ, list.put()) !=
        host::ERROR_SUCCESS)
        return true;
    char sub[256];
    for (host::DWORD i = 0; host::RegEnumKeyA(list.get(), i, sub, sizeof sub) == host::ERROR_SUCCESS; ++i) {
        const std::string path = std::string(kLocalTargets) + "\\" + sub;
        // The subkey's own name plays no part: the entry is matched by its "Name" value, ignoring
        // case.
        if (host::CompareNoCase(ReadString(host::HKEY_CURRENT_USER, path, "Name"), printer) != 0)
            continue;
        host::UniqueKey entry;
        if (host::RegOpenKeyExA(host::HKEY_CURRENT_USER, path.c_str(), 0, host::KEY_READ, entry.put()) !=
            host::ERROR_SUCCESS)
            return true;
        // An entry that lacks both values shows the first icon: the selection defaults to 0 and
        // the switch to 1.
        const host::DWORD selected = ReadDword(entry.get(), "TrayIconSelected", 0);
        icon = selected <= 2 ? static_cast<int>(selected) : 0; // three icons; anything else is the first
        return ReadDword(entry.get(), "TrayIconEnable", 1) != 0;
    }
    return true;
}

// The model's resource library: "ResDll" of the first language of the profile file whose library exists,
// in the driver's install directory or beside the profile file. The tray icons are the same in every
// language, so the user's language need not be chosen here.
std::string ResourceLibraryFor(const std::string& driver) {
    // Two steps: the driver's key gives the model, and the model is then the name of a value under
    // the profile key. An empty model skips the second step, since an empty value name would read
    // the key's default value.
    const std::string model = ReadString(host::HKEY_LOCAL_MACHINE, kDriverKey + driver, "ModelID");
    const std::string profile =
        model.empty() ? std::string() : ReadString(host::HKEY_LOCAL_MACHINE, kProfiles, model.c_str());
    if (profile.empty())
        return {};
    std::string directory = ReadString(host::HKEY_LOCAL_MACHINE, kDriverKey + driver, "InstallPath");
    if (directory.empty()) {
        const std::size_t slash = host::FindLastSeparator(profile);
        directory = slash == std::string::npos ? "." : profile.substr(0, slash);
    }
    // The section arrives as null-terminated lines with an empty line at the end. The vector
    // starts zeroed, so the loop below also ends at once when nothing was written.
    std::vector<char> languages(4096);
    host::GetPrivateProfileSectionA("Language", languages.data(), static_cast<host::DWORD>(languages.size()),
                                    profile.c_str());
    for (const char* line = languages.data(); *line != '\0'; line += std::strlen(line) + 1) {
        const std::string entry = line;
        // The part before '=' names the language's own section; an entry without '=' is used
        // whole.
        const std::string section = entry.substr(0, entry.find('='));
        char library[host::MAX_PATH] = {};
        host::GetPrivateProfileStringA(section.c_str(), "ResDll", "", library, sizeof library,
                                       profile.c_str());
        if (*library == '\0')
            continue;
        const std::string path = host::ResolvePath(host::JoinWindowsPath(directory, library));
        struct stat info {};
        if (stat(path.c_str(), &info) == 0)
            return path;
    }
    return {};
}

void ReadSpoolerState(MonitoredPrinter& printer) {
    // Set first, so it stands when the printer cannot be opened or its information cannot be read.
    printer.state = "Not available";
    host::HANDLE handle = nullptr;
    if (!host::OpenPrinterA(printer.name.c_str(), &handle, nullptr))
        return;
    host::DWORD needed = 0;
    // Asks just for the size: with no buffer the call is expected to fail, so its result is
    // ignored and needed is checked instead.
    host::GetPrinterA(handle, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> buffer(needed);
    if (needed > 0 && host::GetPrinterA(handle, 2, buffer.data(), needed, &needed)) {
        // The strings of the structure lie in the same buffer, which therefore has to outlive the
        // use of pDriverName below.
        const auto* info = reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
        // Paused wins over the job count: a paused printer with 3 jobs shows "Paused".
        if (info->Status & host::PRINTER_STATUS_PAUSED)
            printer.state = "Paused";
        else if (info->cJobs > 0)
            printer.state =
                "Printing (" + std::to_string(info->cJobs) + (info->cJobs == 1 ? " job)" : " jobs)");
        else
            printer.state = "Ready";
        if (info->pDriverName != nullptr)
            printer.resourceLibrary = ResourceLibraryFor(info->pDriverName);
    }
    host::ClosePrinter(handle);
}

} // namespace

// A Run key that cannot be opened gives an empty list, the same as no printer, and the resident
// loop ends on that.
std::vector<MonitoredPrinter> ReadMonitoredPrinters() {
    std::vector<MonitoredPrinter> printers;
    host::UniqueKey run;
    if (host::RegOpenKeyExA(host::HKEY_CURRENT_USER, kRunKey, 0, host::KEY_READ, run.put()) !=
        host::ERROR_SUCCESS)
        return printers;
    // The index moves on for skipped values too. A value that cannot be read is passed over and
    // does not cut the list short.
    for (host::DWORD index = 0;; ++index) {
        char name[host::MAX_PATH + 1] = {};
        char data[1024] = {};
        // Both sizes are set anew for each value because the call replaces them with the lengths
        // it found.
        host::DWORD nameChars = sizeof name;
        host::DWORD size = sizeof data - 1;
        host::DWORD type = 0;
        const host::LONG found = host::RegEnumValueA(run.get(), index, name, &nameChars, nullptr, &type,
                                                     reinterpret_cast<host::BYTE*>(data), &size);
        if (found == host::ERROR_NO_MORE_ITEMS)
            break;
        if (found != host::ERROR_SUCCESS || type != host::REG_SZ || !StartsThisProgram(data))
            continue;
        MonitoredPrinter printer;
        printer.name = name;
        // Checked before the spooler is asked, so a printer with its icon switched off costs no
        // spooler calls.
        if (!ReadTraySettings(printer.name, printer.trayIcon))
            continue;
        ReadSpoolerState(printer);
        printers.push_back(std::move(printer));
    }
    return printers;
}
