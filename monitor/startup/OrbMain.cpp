// orbmon's entry: parsing the options, the process-control modes, and the start for one printer.
#include "monitor/startup/OrbMain.h"

#include "host/base/Handle.h"
#include "host/base/SystemInfo.h"
#include "host/base/module/Module.h"
#include "host/kernel/Process.h"
#include "host/window/MessageBox.h"
#include "monitor/startup/CCommandLine.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/ChkPrinterPort.h"
#include "monitor/startup/InstanceTable.h"
#include "monitor/startup/ResidentHelper.h"
#include "monitor/startup/StartupHooks.h"
#include "monitor/startup/TargetEntries.h"

#include <cstdio>
#include <string>

namespace {

// Turns the command line into either a one-off process-control action or a session for one
// printer. The control modes are handled first and end the run without building a profile. A
// session checks the port, fills the profile, finds the target key and loads the resource library,
// in that order, and a step that fails ends the start quietly or with a message. The finished
// profile is published by pointer only while the preferences or monitor mode runs.
constexpr const char* kBackgroundMonitorClass = "ORB3V3SBackMon01WClass";

void WarnInvalidParameter() {
    host::MessageBoxA(nullptr, kInvalidParameterText, kOrbCaption, host::MB_OK | host::MB_ICONWARNING);
}

// Starts the resident helper with the option set, through a command file when one can be written.
void LaunchHelper(CCommandLine& options, const char* helper) {
    char arguments[1024];
    const bool haveFile = options.WriteNewCommandFile() != 0;
    if (haveFile) {
        std::snprintf(arguments, sizeof arguments, " /F \"%s\" /R", options.m_szFileName);
    } else {
        // Each name is preceded by its length: printer "Orb A" and model "X1" give /P5 "Orb A" /M2
        // "X1" /R.
        std::snprintf(arguments, sizeof arguments, " /P%d \"%s\" /M%d \"%s\" /R",
                      static_cast<int>(std::string(options.m_szPrinterName).size()), options.m_szPrinterName,
                      static_cast<int>(std::string(options.m_szModelName).size()), options.m_szModelName);
    }
    // The helper reads the file from the temporary directory when only its name is given.
    std::string commandLine = std::string("\"") + helper + "\"" + arguments;
    host::STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    host::PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line, so it gets the string's own modifiable
    // buffer. The quotes keep a helper path with spaces in one piece.
    if (!host::CreateProcessA(helper, commandLine.data(), nullptr, nullptr, 0, 0, nullptr, nullptr, &startup,
                              &process)) {
        // No helper will read the command file now, so it is removed here; after a successful
        // start it is left for the helper.
        if (haveFile)
            options.DeleteCommandFile(options.m_szFileName);
        return;
    }
    // Closing the handles does not stop the helper; nobody waits for it.
    host::CloseHandle(process.hThread);
    host::CloseHandle(process.hProcess);
}

} // namespace

void RunProcessControlModes(CCommandLine& options) {
    // m_bU cleans up first and then shares the helper launch with m_bR, so pruning happens even
    // when the missing model ends the call below.
    if (options.m_bU) {
        if (options.m_szModelName[0] != '\0')
            RemoveStaleCommandFiles(options.m_szModelName);
        PruneTargets();
    }
    if (options.m_bR || options.m_bU) {
        if (options.m_szModelName[0] == '\0') {
            WarnInvalidParameter();
            return;
        }
        char helper[host::MAX_PATH + 1] = {};
        if (FindHelperProgram(helper, sizeof helper, options.m_szDriverName, options.m_szModelName))
            LaunchHelper(options, helper);
        if (!options.m_bU)
            return; // helper launch mode ends here
        // A printer or port limits the closing to its own windows; with neither, every registered
        // window and the background monitor class are asked to close.
        if (options.m_szPrinterName[0] != '\0' || options.m_szPortName[0] != '\0') {
            CloseInstancesByName(options.m_szPrinterName, options.m_szPortName);
            CloseMappedWindow(options.m_szPrinterName, options.m_szPortName);
        } else {
            CloseAllInstances();
            CloseWindowsOfClass(kBackgroundMonitorClass);
        }
        return;
    }
    if (options.m_bC)
        RestartResidentHelpers();
}

int OrbMain(host::HINSTANCE instance, const char* commandLine) {
    CCommandLine options(commandLine != nullptr ? commandLine : "");
    if (options.m_bR || options.m_bU || options.m_bC) {
        RunProcessControlModes(options);
        return 0;
    }
    if (options.m_szPrinterName[0] == '\0' && options.m_szPortName[0] == '\0')
        return 0;
    // Must precede Build, because it may rewrite the port in options (such as "LPT1" to "LPT1:")
    // and the profile copies that text.
    if (!ChkPrinterPort(options.m_szPrinterName, options.m_szPortName, sizeof options.m_szPortName))
        return 0;

    static CPrinterProfile profile; // published for the whole process
    // Only -1 stops the start; a result of 0, a path not found, goes on to the library load below.
    if (profile.Build(instance, options.m_szPrinterName, options.m_szDriverName, options.m_szPortName,
                      options.m_szModelName, nullptr, nullptr) == -1)
        return 0;
    SetProfileFileCopy(profile.m_szProfilePath);
    host::DWORD userSize = 261;
    char user[261] = {};
    // The name is cut to the profile's field, and stays empty when the call fails.
    if (host::GetUserNameA(user, &userSize))
        std::snprintf(profile.m_szUserName, sizeof profile.m_szUserName, "%s", user);

    char targetKey[host::MAX_PATH] = {};
    const int target = GetTargetKey(options.m_szPrinterName, options.m_szPortName, options.m_szModelName,
                                    targetKey, sizeof targetKey);
    if (target == 0)
        return 0;
    // Only an answer of 2 imports the profile file's settings into the target key; other nonzero
    // answers skip it.
    if (target == 2)
        ImportInitialSettings(profile.m_szProfilePath, options.m_szModelName, targetKey);
    profile.SetTarget(targetKey,
                      (std::string("software\\NORVA\\ORB3\\Driver\\") + options.m_szDriverName).c_str());

    host::HMODULE library = host::LoadLibraryA(profile.m_szResourcePath);
    if (library == nullptr) {
        host::MessageBoxA(nullptr, kNoInformationText, kOrbCaption, host::MB_OK);
        return 0;
    }
    profile.m_hResource = library;
    // Published only once the paths, keys and library handle are in place, so GetPrinterProfile
    // never hands out a half-filled profile.
    SetPrinterProfile(&profile);

    if (options.m_bE)
        RunPreferencesMode(profile);
    else
        RunMonitor(profile, options.m_bMON != 0);

    // Withdrawn before the library is freed, so nobody can fetch a profile whose m_hResource is
    // already gone.
    SetPrinterProfile(nullptr);
    host::FreeLibrary(library);
    return 0;
}
