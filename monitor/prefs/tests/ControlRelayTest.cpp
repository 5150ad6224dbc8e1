// CControlRelay against the sharing agent's control library (outside/relay): which libraries it takes,
// the exports each command calls on the control thread, the answer posted to the window, the lock held
// around a call, and the destructor's wait for a command still running.
#include "monitor/prefs/CControlRelay.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/prefs/tests/AnswerWindow.h"
#include "monitor/startup/CRegistryKey.h"

#include "host/base/Paths.h"
#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kDriver = "ORB Driver";
constexpr const char* kDriverKey = "software\\NORVA\\ORB3\\Driver\\ORB Driver";
constexpr const char* kAgentKey = "Software\\NORVA\\TWAPI\\Agent";
// The same number as WM_AGENT_CONTROL_RET; NextAnswer takes only messages with it from the queue.
constexpr host::UINT kAnswer = 1035;

// The relay library writes one "export:driver" line per call into the agent's key. Reading them
// back shows both which exports ran and in what order.
std::string Calls() {
    return CRegistryKey(host::HKEY_LOCAL_MACHINE, kAgentKey).ReadString("Calls");
}

// Before each test the driver's key names the relay library and a plain window is ready for the
// answers. Test and library talk through the agent's registry key: the test sets values such as
// DelayMs and FailCall, the library leaves Calls, CallerThread and InCall.
class ControlRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        UseLibrary(ORB_RELAY_LIBRARY);
        window = prefstest::CreateAnswerWindow();
        ASSERT_NE(window, nullptr);
    }
    // Tests that read the log turn tracing on; switching it off here keeps it from reaching the
    // next test.
    void TearDown() override {
        host::DestroyWindow(window);
        SetTraceMask(0);
    }
    // The 1 opens the key for writing and makes it when it is missing, which the first test relies
    // on after deleting it.
    void UseLibrary(const char* path, host::DWORD relayType = 1) {
        CRegistryKey driver(host::HKEY_LOCAL_MACHINE, kDriverKey, 1);
        driver.WriteDword("RelayType", relayType);
        driver.WriteString("RelayControlDll", path);
    }
    void SetAgent(const char* name, host::DWORD value) {
        CRegistryKey(host::HKEY_LOCAL_MACHINE, kAgentKey, 1).WriteDword(name, value);
    }
    void SetAgentText(const char* name, const char* value) {
        CRegistryKey(host::HKEY_LOCAL_MACHINE, kAgentKey, 1).WriteString(name, value);
    }
    host::DWORD Agent(const char* name) {
        return CRegistryKey(host::HKEY_LOCAL_MACHINE, kAgentKey).ReadDword(name);
    }
    // Describes an installed, running agent by registry values alone, so Calls stays empty until a
    // command runs. AgentData set back to 0 afterwards means installed but stopped.
    void StartAgent() {
        SetAgent("Installed", 1);
        SetAgent("WorkingType", 3);
        SetAgent("AgentData", 1);
    }
    // The next answer posted to the window: (wParam, lParam).
    std::pair<int, int> NextAnswer() {
        host::MSG msg{};
        // Blocks until an answer is queued, so no polling is needed while the control thread
        // works. Call it once for each command given a window.
        EXPECT_GT(host::GetMessageA(&msg, window, kAnswer, kAnswer), 0);
        return {static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)};
    }
    std::string Log() {
        std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    host::HWND window = nullptr;
};

// Every case must leave the object unloaded: Initialize answers 0, the handle and export pointer
// stay null, and both later calls answer -1.
TEST_F(ControlRelayTest, OnlyALibraryTheDriverNamesWithAllFourExportsIsUsed) {
    struct Case {
        const char* label;
        const char* path; // null: no "RelayControlDll"
        host::DWORD relayType;
    };
    const Case cases[] = {
        {"relay type 0", ORB_RELAY_LIBRARY, 0},
        {"relay type 2", ORB_RELAY_LIBRARY, 2},
        {"no library named", nullptr, 1},
        {"a file that is not there", "C:\\NOWHERE\\ORBRELAY.DLL", 1},
        {"a library without the exports", ORB_TWAPI_LIBRARY, 1},
    };
    // Tracing must be on before Initialize, because the last check looks in the log for its line
    // about the four exports.
    SetTraceMask(1);
    for (const Case& c : cases) {
        // Deleting the key keeps one case's values out of the next; otherwise "no library named"
        // would still find the path of the case before it.
        host::RegDeleteKeyA(host::HKEY_LOCAL_MACHINE, kDriverKey);
        if (c.path != nullptr)
            UseLibrary(c.path, c.relayType);
        else
            CRegistryKey(host::HKEY_LOCAL_MACHINE, kDriverKey, 1).WriteDword("RelayType", 1);
        CControlRelay relay;
        EXPECT_EQ(relay.Initialize(kDriver), 0) << c.label;
        EXPECT_EQ(relay.m_bLoaded, 0) << c.label;
        EXPECT_EQ(relay.m_hModule, nullptr) << c.label;
        EXPECT_EQ(relay.m_pInstallRelay, nullptr) << c.label;
        EXPECT_EQ(relay.ControlRelay(CControlRelay::kCommandOn, window, kAnswer), -1) << c.label;
        // 7 is a marker: a failing CheckRelay must leave the caller's variable as it was.
        int state = 7;
        EXPECT_EQ(relay.CheckRelay(&state), -1) << c.label;
        EXPECT_EQ(state, 7) << c.label;
    }
    EXPECT_EQ(Calls(), "") << "no export of any library was called";
    EXPECT_NE(Log().find("InstallRelay:0, StartRelay:0, CheckRelay:0, UninstallRelay:0"), std::string::npos);
}

// With no agent set up, switching on runs all three steps: install, check, then start because the
// check finds nothing running. The answer is the pair (2, 0), command and result.
TEST_F(ControlRelayTest, SwitchingOnInstallsAndStartsOnTheControlThreadAndPostsTheResult) {
    // Named as an installation names it: by its Windows path beside the driver's files.
    std::filesystem::create_directories(root.path() + "/drive_c/Program Files/NORVA/ORB3");
    std::filesystem::copy_file(ORB_RELAY_LIBRARY,
                               root.path() + "/drive_c/Program Files/NORVA/ORB3/ORBRELAY.DLL");
    UseLibrary("C:\\Program Files\\NORVA\\ORB3\\ORBRELAY.DLL");
    CControlRelay relay;
    ASSERT_EQ(relay.Initialize(kDriver), 1);
    EXPECT_STREQ(relay.m_szDriverName, kDriver);
    EXPECT_EQ(relay.ControlRelay(CControlRelay::kCommandOn, window, kAnswer), 0);
    EXPECT_EQ(NextAnswer(), std::make_pair(2, 0));
    EXPECT_EQ(Calls(), "InstallRelay:ORB Driver\nCheckRelay:ORB Driver\nStartRelay:ORB Driver\n");
    EXPECT_NE(Agent("CallerThread"), host::GetCurrentThreadId()) << "the exports ran on the control thread";
    EXPECT_EQ(Agent("WorkingType"), 3u);
    EXPECT_EQ(Agent("AgentData"), 1u);
    int state = -1;
    EXPECT_EQ(relay.CheckRelay(&state), 0);
    EXPECT_EQ(state, CControlRelay::kStateRunning);
}

// The agent runs before the command comes, so the check after the install makes StartRelay
// unnecessary and Calls ends after two lines.
TEST_F(ControlRelayTest, AnAgentAlreadyRunningIsInstalledButNotStartedAgain) {
    StartAgent();
    CControlRelay relay;
    ASSERT_EQ(relay.Initialize(kDriver), 1);
    relay.ControlRelay(CControlRelay::kCommandOn, window, kAnswer);
    EXPECT_EQ(NextAnswer(), std::make_pair(2, 0));
    EXPECT_EQ(Calls(), "InstallRelay:ORB Driver\nCheckRelay:ORB Driver\n");
}

TEST_F(ControlRelayTest, TheAnswerCarriesTheResultOfStartOrUninstall) {
    struct Case {
        int command;
        const char* failing; // the export made to fail, or ""
        int result;
        const char* calls;
    };
    // The first number of the answer is the command itself. A failing StartRelay gives (2, -1)
    // after three calls; command 5 is neither on nor off, so it calls no export but is still
    // answered with (5, 0).
    const Case cases[] = {
        {CControlRelay::kCommandOff, "", 0, "UninstallRelay:ORB Driver\n"},
        {CControlRelay::kCommandOff, "UninstallRelay", -1, "UninstallRelay:ORB Driver\n"},
        {CControlRelay::kCommandOn, "StartRelay", -1,
         "InstallRelay:ORB Driver\nCheckRelay:ORB Driver\nStartRelay:ORB Driver\n"},
        // A check that fails leaves the agent alone: nothing is started, and the result stays 0.
        {CControlRelay::kCommandOn, "CheckRelay", 0, "InstallRelay:ORB Driver\nCheckRelay:ORB Driver\n"},
        {5, "", 0, ""},
    };
    for (const Case& c : cases) {
        // The agent's key outlives each relay object, so the call list and the forced failure are
        // set anew for each case.
        SetAgentText("Calls", "");
        SetAgentText("FailCall", c.failing);
        // StartAgent writes AgentData as 1, so the 0 that stops the agent has to follow it.
        StartAgent();
        SetAgent("AgentData", 0); // installed but stopped
        CControlRelay relay;
        ASSERT_EQ(relay.Initialize(kDriver), 1);
        relay.ControlRelay(c.command, window, kAnswer);
        EXPECT_EQ(NextAnswer(), std::make_pair(c.command, c.result)) << c.command << " " << c.failing;
        EXPECT_EQ(Calls(), c.calls) << c.command << " " << c.failing;
    }
}

TEST_F(ControlRelayTest, UninstallingStopsTheAgent) {
    StartAgent();
    CControlRelay relay;
    ASSERT_EQ(relay.Initialize(kDriver), 1);
    relay.ControlRelay(CControlRelay::kCommandOff, window, kAnswer);
    EXPECT_EQ(NextAnswer(), std::make_pair(3, 0));
    int state = -1;
    EXPECT_EQ(relay.CheckRelay(&state), 0);
    EXPECT_EQ(state, CControlRelay::kStateStopped);
    EXPECT_EQ(Agent("Installed"), 0u);
}

TEST_F(ControlRelayTest, TheLockIsHeldDuringACallAndANewCommandWaitsForThePrevious) {
    // The delay keeps the export inside its call long enough for the test to try the lock and to
    // issue a second command.
    SetAgent("DelayMs", 300);
    CControlRelay relay;
    ASSERT_EQ(relay.Initialize(kDriver), 1);
    relay.ControlRelay(CControlRelay::kCommandOff, window, kAnswer);
    // InCall becomes 1 once the export has begun. Trying the lock earlier could find it free
    // merely because the thread had not got that far.
    while (Agent("InCall") != 1)
        host::Sleep(1);
    // This tries without waiting. A critical section lets its owning thread enter again, so the
    // attempt proves something only because another thread holds the lock. If it does succeed, the
    // lock is given back so that the control thread can go on.
    const host::BOOL entered = host::TryEnterCriticalSection(&relay.m_lock);
    if (entered)
        host::LeaveCriticalSection(&relay.m_lock);
    EXPECT_EQ(entered, host::FALSE) << "the control thread holds the lock";
    // Given while the uninstall is still in its delay. The answers 3 and then 2, and the order of
    // Calls, show that the second command waited.
    relay.ControlRelay(CControlRelay::kCommandOn, window, kAnswer);
    EXPECT_EQ(NextAnswer().first, 3);
    EXPECT_EQ(NextAnswer().first, 2);
    EXPECT_EQ(Calls(), "UninstallRelay:ORB Driver\nInstallRelay:ORB Driver\nCheckRelay:ORB Driver\n"
                       "StartRelay:ORB Driver\n");
    ASSERT_EQ(host::TryEnterCriticalSection(&relay.m_lock), host::TRUE);
    host::LeaveCriticalSection(&relay.m_lock);
}

TEST_F(ControlRelayTest, WithoutAWindowTheCommandRunsInTheCaller) {
    CControlRelay relay;
    ASSERT_EQ(relay.Initialize(kDriver), 1);
    // A null window means no thread and no message: the exports have finished when ControlRelay
    // returns, so their effects can be checked at once.
    EXPECT_EQ(relay.ControlRelay(CControlRelay::kCommandOn, nullptr, 0), 0);
    EXPECT_EQ(relay.m_hThread, nullptr);
    EXPECT_EQ(Agent("CallerThread"), host::GetCurrentThreadId());
    EXPECT_EQ(Agent("AgentData"), 1u);
    host::MSG msg{};
    // PeekMessageA returns at once when nothing is queued, where NextAnswer would block.
    EXPECT_EQ(host::PeekMessageA(&msg, window, kAnswer, kAnswer, host::PM_REMOVE), host::FALSE)
        << "nobody to answer";
}

TEST_F(ControlRelayTest, TheDestructorWaitsForTheRunningCommand) {
    SetAgent("DelayMs", 200);
    SetTraceMask(1);
    {
        CControlRelay relay;
        ASSERT_EQ(relay.Initialize(kDriver), 1);
        relay.ControlRelay(CControlRelay::kCommandOff, window, kAnswer);
    }
    EXPECT_EQ(Agent("InCall"), 0u) << "the call had ended before the library was freed";
    EXPECT_EQ(Calls(), "UninstallRelay:ORB Driver\n");
    const std::string log = Log();
    for (const char* line :
         {"Relay control thread start", "Wait to finish thread", "Thread end", "Clear thread data"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

} // namespace
