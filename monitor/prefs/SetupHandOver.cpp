// Handing the sharing settings to the library's setup program: where it is, its command line, the wait.
#include "monitor/prefs/SetupHandOver.h"

#include "monitor/startup/CRegistryKey.h"

#include "host/base/Paths.h"
#include "host/base/Profile.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

std::atomic<host::UINT> setupWaitTime{45000};

} // namespace

host::UINT GetSetupWaitTime() {
    return setupWaitTime;
}

void SetSetupWaitTime(host::UINT milliseconds) {
    setupWaitTime = milliseconds;
}

std::string GetTwapiSetupDirectory() {
    CRegistryKey info(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\TWAPIInfo");
    std::string directory = info.IsOpen() ? info.ReadString("InstallDir") : std::string();
    if (directory.empty()) {
        char windows[host::MAX_PATH] = {};
        host::GetWindowsDirectoryA(windows, sizeof windows);
        // "C:\WINDOWS" gives "C:"; a path without a drive letter gives an empty drive, and the
        // directory then starts at the root.
        const std::string drive = windows[0] != '\0' && windows[1] == ':' ? std::string(windows, 2) : "";
        directory = drive + "\\Program Files\\Common Files\\NORVA\\eTWAPI";
    }
    // back() needs a non-empty string, which the fallback above guarantees.
    if (directory.back() != '\\')
        directory += '\\';
    return directory;
}

std::string GetTwapiSetupProgram(const char* profilePath, const char* modelName) {
    char program[host::MAX_PATH] = {};
    host::GetPrivateProfileStringA(modelName, "TWAPISetup", "twapiset.exe", program, sizeof program,
                                   profilePath);
    return GetTwapiSetupDirectory() + program;
}

std::string MakeTwapiSetupCommandLine(const std::string& program, host::HWND dialog, int agentRequest,
                                      int serviceRequest) {
    char answer[64] = {};
    // Both numbers are written in hex without a prefix: window 0x1A2B and message 1034 give
    // "/Ret=WM:1a2b;40a".
    std::snprintf(answer, sizeof answer, " /Act=Ch /TWP=A:NC /Ret=WM:%lx;%x",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(dialog)), WM_TWAPI_SETUP_END);
    std::string commandLine = "\"" + program + "\"" + answer;
    if (agentRequest != 0)
        commandLine += agentRequest == 1 ? " /Agt=On" : " /Agt=Off";
    if (serviceRequest != 0)
        commandLine += serviceRequest == 2 ? " /EMS=TERM" : " /EMS=EXE";
    return commandLine;
}
