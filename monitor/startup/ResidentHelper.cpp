// The resident helper program: finding it, restarting its Run entries and removing stale command files.
#include "monitor/startup/ResidentHelper.h"

#include "host/base/Files.h"
#include "host/base/Handle.h"
#include "host/base/Paths.h"
#include "host/kernel/Process.h"
#include "host/registry/Registry.h"
#include "host/spooler/Spooler.h"
#include "host/window/UserTypes.h"
#include "monitor/startup/CCommandLine.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/ResourceLibrary.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr const char* kDriverKey = "software\\NORVA\\ORB3\\Driver\\";
constexpr const char* kHelperFile = "N_ORBIC1.EXE";

bool FileExists(const char* path) {
    return path != nullptr && *path != '\0' &&
           host::GetFileAttributesA(path) != host::INVALID_FILE_ATTRIBUTES;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    // The size test comes first because the subtraction would otherwise point before the start of
    // text.
    return text.size() >= tail.size() &&
           strcasecmp(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

// The driver of a printer, from its level-2 information; "" when it cannot be read.
std::string PrinterDriver(const char* printerName) {
    host::HANDLE printer = nullptr;
    if (!host::OpenPrinterA(printerName, &printer, nullptr))
        return {};
    std::string driver;
    host::DWORD needed = 0;
    // Asks for the size only; needed stays 0 when the spooler gives none, and the driver is then
    // left empty.
    host::GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> buffer(needed);
    if (needed > 0 && host::GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
        const auto& info = *reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
        driver = info.pDriverName != nullptr ? info.pDriverName : "";
    }
    host::ClosePrinter(printer);
    return driver;
}

} // namespace

int ReadDriverValue(char* value, host::DWORD size, const char* valueName, const char* driver,
                    const char* model) {
    if (value == nullptr || size == 0)
        return 0;
    // Emptied before anything can fail, so a caller may look at value even when the answer is 0.
    value[0] = '\0';
    char profile[host::MAX_PATH] = {};
    GetProfileFilePath(model, profile, sizeof profile);
    const std::string name = GetDriverNameForModel(driver, model, profile);
    CRegistryKey key(host::HKEY_LOCAL_MACHINE, (kDriverKey + name).c_str());
    if (!key.IsOpen())
        return 0;
    return key.ReadString(valueName, value, size) ? 1 : 0;
}

int LocateProgram(char* path, host::DWORD size, const char* valueName, const char* defaultFile,
                  const char* driver, const char* model) {
    if (path == nullptr || size == 0)
        return 0;
    // The result can be ignored: a failed read leaves path empty, FileExists refuses that, and the
    // install directory is tried.
    ReadDriverValue(path, size, valueName, driver, model);
    if (!FileExists(path)) {
        std::string directory;
        if (defaultFile == nullptr || !GetInstallDirectory(driver, model, directory))
            return 0;
        // Joined without a separator, so the directory has to end in a backslash.
        const std::string candidate = directory + defaultFile;
        // The size includes the NUL. On this failure path may still hold the stored name of a file
        // that is gone, so it is to be used only when the answer is 1.
        if (candidate.size() + 1 > size || !FileExists(candidate.c_str()))
            return 0;
        std::memcpy(path, candidate.c_str(), candidate.size() + 1);
    }
    char profile[host::MAX_PATH] = {};
    GetProfileFilePath(model, profile, sizeof profile);
    // Opened anew with create set, which makes a missing key and asks for all access; the open in
    // ReadDriverValue is for reading only.
    CRegistryKey key(host::HKEY_LOCAL_MACHINE,
                     (kDriverKey + GetDriverNameForModel(driver, model, profile)).c_str(), 1);
    key.WriteString(valueName, path); // may fail for lack of rights; the path stands either way
    return 1;
}

int FindHelperProgram(char* path, host::DWORD size, const char* driver, const char* model) {
    return LocateProgram(path, size, "N_SICN", kHelperFile, driver, model);
}

void RestartResidentHelpers() {
    CRegistryKey run(host::HKEY_CURRENT_USER, kRunKey);
    if (!run.IsOpen())
        return;
    for (host::DWORD index = 0;; ++index) {
        char name[host::MAX_PATH + 1] = {};
        char data[host::MAX_PATH + 1] = {};
        host::DWORD nameLength = sizeof name;
        // One byte is held back so that the zeroed buffer ends in a NUL even when the stored
        // string lacks one. Longer data makes the call fail, and the entry is skipped below.
        host::DWORD dataLength = sizeof data - 1;
        host::DWORD type = 0;
        const host::LONG result = host::RegEnumValueA(run.Handle(), index, name, &nameLength, nullptr, &type,
                                                      reinterpret_cast<host::LPBYTE>(data), &dataLength);
        if (result == host::ERROR_NO_MORE_ITEMS)
            break;
        if (result != host::ERROR_SUCCESS || type != host::REG_SZ)
            continue;
        // The value's name is taken as a printer name. Entries of other programs normally drop out
        // here, since no printer opens under their name.
        const std::string driver = PrinterDriver(name);
        if (driver.empty())
            continue;
        char model[host::MAX_PATH + 1] = {};
        CRegistryKey driverKey(host::HKEY_LOCAL_MACHINE, (kDriverKey + driver).c_str());
        if (!driverKey.ReadString("ModelID", model, sizeof model) || model[0] == '\0')
            continue;
        char helper[host::MAX_PATH + 1] = {};
        if (!FindHelperProgram(helper, sizeof helper, driver.c_str(), model))
            continue;
        const std::size_t helperLength = std::strlen(helper);
        // The command must begin with the helper's full path, arguments may follow. The second
        // test is needed because LocateProgram takes any existing file the registry names,
        // whatever it is called.
        if (strncasecmp(data, helper, helperLength) != 0 || !EndsWithNoCase(helper, kHelperFile))
            continue;
        // The entry's own command line runs the helper, as the Run key would at logon. The program is the
        // helper the entry was matched against: its path may hold blanks without quotes.
        host::STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        // Without this flag wShowWindow would be ignored.
        startup.dwFlags = host::STARTF_USESHOWWINDOW;
        startup.wShowWindow = host::SW_SHOWNORMAL;
        host::PROCESS_INFORMATION process = {};
        if (host::CreateProcessA(helper, data, nullptr, nullptr, 0, 0, nullptr, nullptr, &startup,
                                 &process)) {
            host::CloseHandle(process.hThread);
            host::CloseHandle(process.hProcess);
        }
    }
}

// Answers 0 only when the system directory cannot be used, else 1, even if nothing was removed. An
// empty or null model matches the files of every model.
int RemoveStaleCommandFiles(const char* model) {
    char system[host::MAX_PATH + 1] = {};
    const host::UINT length = host::GetSystemDirectoryA(system, sizeof system);
    // With MAX_PATH at 260 and the pattern's 9 characters, a directory of up to 250 passes. The
    // test also catches the larger size reported when the buffer was too small.
    if (length == 0 || length + std::strlen("\\N_L*.tmp") >= host::MAX_PATH)
        return 0;
    const std::string directory = std::string(system) + "\\";
    // The names are gathered and the search closed before anything is deleted, so the deletions
    // cannot disturb a running search.
    std::vector<std::string> files;
    host::WIN32_FIND_DATAA found = {};
    host::HANDLE find = host::FindFirstFileA((directory + "N_L*.tmp").c_str(), &found);
    if (find != host::INVALID_HANDLE_VALUE) {
        do {
            if (directory.size() + std::strlen(found.cFileName) < host::MAX_PATH)
                files.emplace_back(found.cFileName);
        } while (host::FindNextFileA(find, &found));
        host::FindClose(find);
    }
    for (const std::string& file : files) {
        const std::string path = directory + file;
        CCommandLine commands;
        std::strncpy(commands.m_szReadFile, path.c_str(), sizeof commands.m_szReadFile - 1);
        if (!commands.ReadCommandFile())
            continue;
        if (model != nullptr && *model != '\0' && std::strcmp(commands.m_szModelName, model) != 0)
            continue;
        if (commands.m_szPrinterName[0] == '\0')
            continue;
        // The file goes whether or not a Run entry refers to it; the checks below concern only the
        // entry.
        host::DeleteFileA(path.c_str());
        // Deleting a value needs write access, which the default read access would not give.
        CRegistryKey run(host::HKEY_CURRENT_USER, kRunKey, 0, host::KEY_ALL_ACCESS);
        if (run.GetValueType(commands.m_szPrinterName) != host::REG_SZ)
            continue;
        const std::string entry = run.ReadString(commands.m_szPrinterName);
        // An entry that names another command file is still in use and stays.
        if (entry.find(file) != std::string::npos)
            host::RegDeleteValueA(run.Handle(), commands.m_szPrinterName);
    }
    return 1;
}
