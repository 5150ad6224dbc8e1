// After OK: the resident helper's Run value and command file updated or removed, and the helper started.
#include "monitor/prefs/HelperRunEntry.h"

#include "monitor/prefs/StartExe.h"
#include "monitor/startup/CCommandLine.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/ResidentHelper.h"

#include "host/registry/Registry.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Writing and removing must both take the name from here, or an entry could not be found again.
const char* RunValueName(const char* printer, const char* port) {
    return printer[0] != '\0' ? printer : port;
}

std::string HelperPath(const char* model) {
    char path[260] = {};
    return FindHelperProgram(path, sizeof path, nullptr, model) ? path : "";
}

// The options of a Run value begin after the program's path, which may itself hold slashes.
const char* OptionsOf(const std::string& value) {
    // A slash counts only after a blank: in C:/Tools/helper.exe /A "x" the options start at the
    // blank before /A. Without a match the whole value is parsed.
    const std::size_t options = value.find(" /");
    return value.c_str() + (options == std::string::npos ? 0 : options);
}

void RemoveRunEntry(const char* name) {
    CRegistryKey run(host::HKEY_CURRENT_USER, kRunKey, 0, host::KEY_ALL_ACCESS);
    if (!run.IsOpen())
        return;
    // Read before the value is deleted, since it is the only record here of which command file
    // belongs to the entry.
    const std::string value = run.ReadString(name);
    if (!value.empty()) {
        CCommandLine entry(OptionsOf(value));
        if (entry.m_szReadFile[0] != '\0')
            entry.DeleteCommandFile(entry.m_szReadFile);
    }
    host::RegDeleteValueA(run.Handle(), name);
}

} // namespace

void UpdateRunEntry(int trayIconEnabled, const char* printer, const char* port, const char* model) {
    if (!trayIconEnabled) {
        RemoveRunEntry(RunValueName(printer, port));
        return;
    }
    CCommandLine options;
    const int written = options.MakeRunCommandFile(printer, port, model);
    // Without the helper a Run value could only name a program that is not there.
    const std::string helper = HelperPath(model);
    if (helper.empty()) {
        // The file was written before the helper was looked up, and no Run value will refer to it.
        if (written)
            options.DeleteCommandFile(options.m_szFileName);
        return;
    }
    char value[1024] = {};
    if (written)
        std::snprintf(value, sizeof value, "%s /A \"%s%s\"", helper.c_str(), options.m_szCommandFileDir,
                      options.m_szFileName);
    else
        std::snprintf(value, sizeof value, "%s /P%d \"%s\" /O%d \"%s\" /M \"%s\"", helper.c_str(),
                      static_cast<int>(std::strlen(printer)), printer, static_cast<int>(std::strlen(port)),
                      port, model);
    CRegistryKey run(host::HKEY_CURRENT_USER, kRunKey, 1);
    if (run.IsOpen())
        run.WriteString(RunValueName(printer, port), value);
}

void StartTrayProgram(int trayIconEnabled, const char* printer, const char* /*port*/, const char* model) {
    const std::string helper = HelperPath(model);
    if (helper.empty())
        return;
    CCommandLine options;
    // Must be set before MakeCommandFile, as the command line with /F carries no /R of its own.
    options.m_bR = trayIconEnabled ? 0 : 1;
    char commandLine[1024] = {};
    const int written = options.MakeCommandFile(printer, "", model);
    // The helper's path is quoted: it usually stands below "Program Files", and an unquoted path with
    // blanks would start whatever program its first word names.
    if (written)
        std::snprintf(commandLine, sizeof commandLine, "\"%s\" /F \"%s\"", helper.c_str(),
                      options.m_szFileName);
    else
        std::snprintf(commandLine, sizeof commandLine, "\"%s\" /P%d \"%s\" /M \"%s\" %s", helper.c_str(),
                      static_cast<int>(std::strlen(printer)), printer, model, trayIconEnabled ? "" : " /R");
    // After a successful start the file has to stay, because the helper is given only its name.
    if (!StartExe(commandLine) && written)
        options.DeleteCommandFile(options.m_szFileName);
}
