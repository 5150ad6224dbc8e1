// ShellExecuteA: opening a document or address with the program the desktop associates with it.
#include "host/shell/ShellExecute.h"

#include "host/base/Files.h"
#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/base/NoCase.h"
#include "host/base/Paths.h"
#include "host/kernel/Process.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace host {
namespace {

bool IsAddress(std::string_view file) {
    for (std::string_view scheme : {"http://", "https://", "file://"})
        if (file.size() > scheme.size() && EqualNoCase(file.substr(0, scheme.size()), scheme))
            return true;
    return false;
}

// The program that opens documents, or empty when the desktop has none.
std::string Opener() {
    if (const char* setting = std::getenv("ORB_SHELL_OPENER"); setting != nullptr && *setting != '\0')
        return setting;
    return "xdg-open";
}

} // namespace

INT_PTR ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
    if (verb != nullptr && *verb != '\0' && !EqualNoCase(verb, "open"))
        return SE_ERR_NOASSOC;
    if (file == nullptr || *file == '\0')
        return SE_ERR_FNF;
    std::string target = file;
    if (!IsAddress(target)) {
        target = ResolvePath(target);
        if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES)
            return SE_ERR_FNF;
    }
    // The document is the opener's one argument: its quotes keep it whole through the command line's
    // split (paths and addresses carry no double quotes; one that does is not ours to open).
    if (target.find('"') != std::string::npos)
        return SE_ERR_FNF;
    std::string opener = Opener();
    std::string commandLine = "\"" + opener + "\" \"" + target + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return GetLastError() == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_NOASSOC;
    // The opener runs on its own; the process watcher reaps it.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 42; // any value above 32 means success; Windows itself commonly answers 42
}

} // namespace host
