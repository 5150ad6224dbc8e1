// The hand-over to the communication library's setup program (outside/setup): where the program is,
// the command line it gets, its answer to the preferences dialog, the bound on the wait; and the wait
// dialog shown meanwhile.
#include "monitor/prefs/SetupHandOver.h"
#include "monitor/prefs/RelayWaitDialog.h"

#include "monitor/prefs/tests/AnswerWindow.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"

#include "host/base/Handle.h"
#include "host/base/Profile.h"
#include "host/base/module/Module.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Gives the handle as lower-case hex with no prefix or padding, the form the `/Ret=WM:` switch is
// expected to carry: a handle of 0x1a2b becomes "1a2b".
std::string Hex(host::HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window)));
    return text;
}

// Each test gets its own root, environment and answer window; the window stands in for the
// preferences dialog as the receiver of the setup program's answer.
class SetupHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        window = prefstest::CreateAnswerWindow();
        // A failure here keeps the test body from running, so the tests can use `window`
        // unchecked.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        host::DestroyWindow(window);
        // The wait time outlives the fixture object; putting it back lets the next test in the
        // same process start from 45000 again.
        SetSetupWaitTime(45000);
    }
    // Starts the command line as the preferences dialog does; 1 when the program started.
    int Start(std::string commandLine) {
        // CreateProcessA needs a writable command line, hence the by-value parameter passed
        // through `data()`. On failure the result is 0 and `process` keeps what it held.
        host::STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        host::PROCESS_INFORMATION info{};
        if (!host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                                  &startup, &info))
            return 0;
        // The process handle is kept so that a test can wait for the end and read the exit code;
        // the thread handle is not needed and is closed at once.
        process.reset(info.hProcess);
        host::CloseHandle(info.hThread);
        return 1;
    }
    std::string Setting(const char* key, const char* name) {
        // The default "(none)" keeps a value that was never written apart from one stored as an
        // empty string.
        return CRegistryKey(host::HKEY_LOCAL_MACHINE, key).ReadString(name, "(none)");
    }

    // Members are destroyed in reverse order, so the process handle and the environment go before
    // the root.
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    host::HWND window = nullptr;
    host::UniqueHandle process;
};

TEST_F(SetupHandOverTest, TheCommandLineNamesTheAnswerAndOnlyTheRequestsMade) {
    struct Case {
        // For both numbers 0 means no request, and the switch is left out. Agent 1 is On and 2 is
        // Off; service 1 is EXE and 2 is TERM. With both set, the agent's switch comes first.
        int agent, service;
        const char* tail;
    };
    const Case cases[] = {
        {1, 0, " /Agt=On"},  {2, 0, " /Agt=Off"},          {0, 2, " /EMS=TERM"},
        {0, 1, " /EMS=EXE"}, {1, 2, " /Agt=On /EMS=TERM"}, {2, 1, " /Agt=Off /EMS=EXE"},
    };
    const std::string head =
        "\"C:\\Program Files\\eTWAPI\\twapiset.exe\" /Act=Ch /TWP=A:NC /Ret=WM:" + Hex(window) + ";40a";
    for (const Case& c : cases)
        EXPECT_EQ(
            MakeTwapiSetupCommandLine("C:\\Program Files\\eTWAPI\\twapiset.exe", window, c.agent, c.service),
            head + c.tail)
            << c.agent << " " << c.service;
}

TEST_F(SetupHandOverTest, TheProgramStandsInTheLibrarysInstallDirectory) {
    const char* profile = "C:\\NV5000.INI";
    // Neither the install directory nor a program name is recorded yet, so both parts come from
    // the defaults.
    EXPECT_EQ(GetTwapiSetupProgram(profile, "NV-5000"),
              "C:\\Program Files\\Common Files\\NORVA\\eTWAPI\\twapiset.exe")
        << "no install directory recorded";
    CRegistryKey info(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\TWAPIInfo", 1);
    info.WriteString("InstallDir", "D:\\TW");
    EXPECT_EQ(GetTwapiSetupDirectory(), "D:\\TW\\");
    // The directory now ends in a backslash, which must not be doubled; the model's `TWAPISetup`
    // entry then replaces the file name alone, giving D:\TW\setup2.exe.
    info.WriteString("InstallDir", "D:\\TW\\");
    host::WritePrivateProfileStringA("NV-5000", "TWAPISetup", "setup2.exe", profile);
    EXPECT_EQ(GetTwapiSetupProgram(profile, "NV-5000"), "D:\\TW\\setup2.exe");
    EXPECT_EQ(GetTwapiSetupProgram(profile, "NV-9000"), "D:\\TW\\twapiset.exe")
        << "another model keeps the default";
}

TEST_F(SetupHandOverTest, TheSetupProgramChangesTheSettingsAndAnswersTheDialog) {
    struct Case {
        int agent, service;
        const char* service_value;
        host::DWORD agentData;
    };
    // The second round reverses the first, so a setting left over from round one would fail the
    // comparison.
    const Case cases[] = {{1, 2, "NorvaBidirectionalService", 1}, {2, 1, "", 0}};
    for (const Case& c : cases) {
        const std::string commandLine =
            MakeTwapiSetupCommandLine(ORB_SETUP_PROGRAM, window, c.agent, c.service);
        ASSERT_EQ(Start(commandLine), 1);
        host::MSG msg{};
        // Blocks until the answer arrives at the window. GetMessageA returns 0 for WM_QUIT and -1
        // for an error, so only a result above 0 means a message was fetched.
        ASSERT_GT(host::GetMessageA(&msg, window, WM_TWAPI_SETUP_END, WM_TWAPI_SETUP_END), 0);
        EXPECT_EQ(msg.hwnd, window);
        // The answer can come while the program is still running; its exit code is final only
        // after this wait.
        host::WaitForSingleObject(process.get(), host::INFINITE);
        host::DWORD exitCode = 1;
        host::GetExitCodeProcess(process.get(), &exitCode);
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(Setting("software\\NORVA\\eTWAPI\\Setup", "CommandLine"), commandLine);
        EXPECT_EQ(Setting("software\\NORVA\\eTWAPI\\eTWSVC", "Service"), c.service_value);
        // The default 9 matches neither expected value, so a missing `AgentData` fails the check.
        EXPECT_EQ(
            CRegistryKey(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\TWAPI\\Agent").ReadDword("AgentData", 9),
            c.agentData);
    }
}

TEST_F(SetupHandOverTest, ACommandLineWithoutAnAnswerIsRefusedAndChangesNothing) {
    // The line has a valid service request but no `/Ret`; exit code 1 and the untouched `Service`
    // value show that nothing was applied.
    ASSERT_EQ(Start(std::string("\"") + ORB_SETUP_PROGRAM + "\" /Act=Ch /EMS=TERM"), 1);
    host::WaitForSingleObject(process.get(), host::INFINITE);
    host::DWORD exitCode = 0;
    host::GetExitCodeProcess(process.get(), &exitCode);
    EXPECT_EQ(exitCode, 1u);
    EXPECT_EQ(Setting("software\\NORVA\\eTWAPI\\eTWSVC", "Service"), "(none)");
}

TEST_F(SetupHandOverTest, AProgramThatDoesNotStartIsEndedByTheWaitTimer) {
    EXPECT_EQ(GetSetupWaitTime(), 45000u);
    // 20 ms keeps the test short; the timer below takes its period from this setting.
    SetSetupWaitTime(20);
    EXPECT_EQ(Start(MakeTwapiSetupCommandLine("C:\\NOWHERE\\twapiset.exe", window, 1, 0)), 0);
    // Without a timer procedure the expiry arrives as a WM_TIMER message with the timer's id in
    // `wParam`.
    ASSERT_EQ(host::SetTimer(window, kSetupWaitTimerId, GetSetupWaitTime(), nullptr), kSetupWaitTimerId);
    host::MSG msg{};
    // No filter is given, so a posted answer would be fetched ahead of the timer message and fail
    // the next check.
    ASSERT_GT(host::GetMessageA(&msg, window, 0, 0), 0);
    EXPECT_EQ(msg.message, host::WM_TIMER) << "nothing else comes";
    EXPECT_EQ(msg.wParam, kSetupWaitTimerId);
    host::KillTimer(window, kSetupWaitTimerId);
}

TEST_F(SetupHandOverTest, TheWaitDialogIsShownOverItsOwnerAndClosedByIt) {
    for (const char* library : {ORB_RESOURCE_EN, ORB_RESOURCE_JP}) {
        // Loaded as a data file, the library supplies its resources without running its code.
        host::HMODULE module = host::LoadLibraryExA(library, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << library;
        CPrinterProfile profile;
        profile.m_hResource = module;
        SetPrinterProfile(&profile);
        host::HWND wait = ShowRelayWaitDialog(window);
        ASSERT_NE(wait, nullptr) << library;
        EXPECT_EQ(host::IsWindowVisible(wait), host::TRUE) << library;
        EXPECT_EQ(host::GetWindow(wait, host::GW_OWNER), window) << library;
        // Closing resets the caller's handle to null, so a copy is needed to check that the window
        // itself is gone.
        host::HWND closed = wait;
        CloseRelayWaitDialog(wait);
        EXPECT_EQ(wait, nullptr);
        EXPECT_EQ(host::IsWindow(closed), host::FALSE) << library;
        // `profile` is local to this round, so the global pointer must be cleared before it goes
        // out of scope and its module is freed.
        SetPrinterProfile(nullptr);
        host::FreeLibrary(module);
    }
}

} // namespace
