// Starts of the monitor controller: alone, beside another copy of this process, with a full instance
// table, in Monitor mode with its pause, and a second start in another process that hands its request to
// the status window of the first.
#include "monitor/engine/CMonitor.h"

#include "monitor/engine/CRequestBlock.h"
#include "monitor/engine/tests/MonitorFixture.h"
#include "monitor/startup/InstanceTable.h"

#include "host/base/Handle.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace {

using enginetest::MonitorFixture;

constexpr const char* kDelayClass = "ORB3V3SBackMon01WClass";

bool MutexExists(const char* name) {
    host::UniqueHandle mutex(host::OpenMutexA(host::SYNCHRONIZE, host::FALSE, name));
    return static_cast<bool>(mutex);
}

bool InstanceTableExists() {
    host::UniqueHandle table(
        host::OpenFileMappingA(host::FILE_MAP_ALL_ACCESS, host::FALSE, kInstanceTableName));
    return static_cast<bool>(table);
}

class MonitorStartup : public MonitorFixture {};

TEST_F(MonitorStartup, AloneItMonitorsAndHoldsTheStartMutexUntilReleased) {
    CMonitor monitor(&profile);
    ASSERT_EQ(monitor.Startup(CMonitor::kStatusWindowMode), 1);
    EXPECT_EQ(monitor.m_bMonitorMode, 0);
    EXPECT_EQ(monitor.m_hDelayWnd, nullptr);
    EXPECT_TRUE(MutexExists("ORBS_MUTEX_Demo Printer"));
    // The probe left nothing behind: its record is freed and the table handle closed.
    EXPECT_FALSE(InstanceTableExists());
    EXPECT_EQ(monitor.ReleaseInitMutex(), 1);
    EXPECT_FALSE(MutexExists("ORBS_MUTEX_Demo Printer"));
    EXPECT_EQ(monitor.ReleaseInitMutex(), 1); // nothing held any more
}

TEST_F(MonitorStartup, MutexIsNamedByThePortWithSlashesWhenThereIsNoPrinterName) {
    profile.m_szPrinterName[0] = '\0';
    std::snprintf(profile.m_szPortName, sizeof profile.m_szPortName, "\\\\SERVER\\Office");
    {
        CMonitor monitor(&profile);
        ASSERT_EQ(monitor.Startup(CMonitor::kStatusWindowMode), 1);
        EXPECT_TRUE(MutexExists("ORBS_MUTEX_//SERVER/Office"));
    }
    EXPECT_FALSE(MutexExists("ORBS_MUTEX_//SERVER/Office")); // the destructor let it go
}

TEST_F(MonitorStartup, AnotherStartWaitsForTheFirstAndMonitorsWhenNoWindowCame) {
    CMonitor first(&profile);
    ASSERT_EQ(first.Startup(CMonitor::kStatusWindowMode), 1);
    // The first holds the mutex until its window is registered: a second start waits for it.
    CMonitor second(&profile);
    auto started =
        std::async(std::launch::async, [&] { return second.Startup(CMonitor::kStatusWindowMode); });
    EXPECT_EQ(started.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // The first let it go without a window of this user (it failed, or serves another user): the second
    // looks again and monitors in its place.
    first.ReleaseInitMutex();
    EXPECT_EQ(started.get(), 1);
    EXPECT_TRUE(second.m_hStartMutex);
}

TEST_F(MonitorStartup, FullInstanceTableEndsTheStart) {
    std::vector<host::UniqueHandle> tables;
    for (int i = 0; i < kInstancePositions - 1; ++i) {
        char printer[32];
        std::snprintf(printer, sizeof printer, "Printer %d", i);
        host::HANDLE table = nullptr;
        host::HWND existing = nullptr;
        ASSERT_EQ(RegisterInstance(printer, "", "someone", 0, reinterpret_cast<host::HWND>(0x100 + i),
                                   &existing, &table),
                  kInstanceRegistered);
        tables.emplace_back(table);
    }
    CMonitor monitor(&profile);
    EXPECT_EQ(monitor.Startup(CMonitor::kMonitorMode), 0);
    EXPECT_FALSE(MutexExists("ORBS_MUTEX_Demo Printer"));
    EXPECT_EQ(monitor.m_hDelayWnd, nullptr);
}

TEST_F(MonitorStartup, MonitorModePausesBehindAHiddenDelayWindow) {
    CMonitor monitor(&profile);
    ASSERT_EQ(monitor.Startup(CMonitor::kMonitorMode), 1);
    EXPECT_EQ(monitor.m_bMonitorMode, 1);
    EXPECT_EQ(monitor.IsKeepMonitor(), 1);
    host::HWND delay = host::FindWindowA(kDelayClass, "ORB3S BackMon");
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay, monitor.m_hDelayWnd);
    EXPECT_FALSE(host::IsWindowVisible(delay));
    EXPECT_FALSE(TimerRuns(delay, CMonitor::kDelayTimerId)); // the pause is over
    EXPECT_TRUE(MutexExists("ORBS_MUTEX_Demo Printer"));
}

// Closes the delay window from inside the pause: the helper's message is posted before the start, so the
// pause's loop serves it before the pause timer can tick.
host::LRESULT CloseDelayWindowProc(host::HWND window, host::UINT message, host::WPARAM wParam,
                                   host::LPARAM lParam) {
    if (message == host::WM_USER + 1) {
        host::HWND delay = host::FindWindowA(kDelayClass, nullptr);
        return delay != nullptr ? host::SendMessageA(delay, host::WM_CLOSE, 0, 0) + 1 : 0;
    }
    return host::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(MonitorStartup, ClosingTheDelayWindowEndsThePause) {
    host::WNDCLASSA wc = {};
    wc.lpfnWndProc = CloseDelayWindowProc;
    wc.lpszClassName = "EngineCloseDelay";
    host::RegisterClassA(&wc);
    host::HWND helper =
        host::CreateWindowExA(0, "EngineCloseDelay", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(host::PostMessageA(helper, host::WM_USER + 1, 0, 0));
    CMonitor monitor(&profile);
    EXPECT_EQ(monitor.Startup(CMonitor::kMonitorMode), 1);
    EXPECT_EQ(monitor.m_hDelayWnd, nullptr);
    EXPECT_EQ(host::FindWindowA(kDelayClass, nullptr), nullptr);
    host::DestroyWindow(helper);
}

// The status window of the first copy: takes the request blocks other copies send.
struct Received {
    host::ULONG_PTR dataId = 0;
    std::vector<host::BYTE> data;
    int count = 0;
};
Received received;

host::LRESULT StatusWindowProc(host::HWND window, host::UINT message, host::WPARAM wParam,
                               host::LPARAM lParam) {
    if (message != host::WM_COPYDATA)
        return host::DefWindowProcA(window, message, wParam, lParam);
    const auto* copy = reinterpret_cast<const host::COPYDATASTRUCT*>(lParam);
    CRequestBlock block;
    if (block.TakeOver(copy->lpData, copy->cbData) == 0)
        return 0;
    received.dataId = copy->dwData;
    received.data.assign(block.GetDataSize(), 0);
    block.CopyDataOut(received.data.data(), static_cast<host::DWORD>(received.data.size()));
    ++received.count;
    return 1;
}

struct SecondStartCase {
    const char* name;
    int mode;
    host::BYTE request;
};

std::ostream& operator<<(std::ostream& out, const SecondStartCase& c) {
    return out << c.name;
}

const SecondStartCase kSecondStarts[] = {
    {"MonitorModeAsksToGoOnMonitoring", CMonitor::kMonitorMode, kRequestKeepMonitoring},
    {"StatusWindowModeAsksForTheWindow", CMonitor::kStatusWindowMode, kRequestShowWindow},
    {"OtherModeAsksForNothingInParticular", 3, 0},
};

class SecondStart : public MonitorFixture, public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(SecondStart, HandsItsRequestToTheFirstCopysStatusWindowAndEnds) {
    const SecondStartCase& c = GetParam();
    received = {};
    // The first copy: alone, then its status window registers and lets the start mutex go.
    CMonitor first(&profile);
    ASSERT_EQ(first.Startup(CMonitor::kStatusWindowMode), 1);
    host::WNDCLASSA wc = {};
    wc.lpfnWndProc = StatusWindowProc;
    wc.lpszClassName = "EngineStatusWindow";
    host::RegisterClassA(&wc);
    host::HWND status = host::CreateWindowExA(0, "EngineStatusWindow", "Demo Printer", host::WS_OVERLAPPED, 0,
                                              0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(status, nullptr);
    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    ASSERT_EQ(RegisterInstance(profile.m_szPrinterName, profile.m_szPortName, profile.m_szUserName, 1, status,
                               &existing, &table),
              kInstanceRegistered);
    host::UniqueHandle tableOwner(table);
    first.ReleaseInitMutex();

    orbtest::ChildProcess second(ENGINE_SECOND_START,
                                 {profile.m_szPrinterName, profile.m_szPortName, std::to_string(c.mode)});
    ASSERT_TRUE(second.started());
    // Serve the window until the second copy has ended (bounded, in case it hangs).
    for (int round = 0; round < 600 && !second.Ended(); ++round) {
        host::MsgWaitForMultipleObjects(0, nullptr, host::FALSE, 50, host::QS_ALLINPUT);
        host::MSG msg;
        while (host::PeekMessageA(&msg, nullptr, 0, 0, host::PM_REMOVE))
            host::DispatchMessageA(&msg);
    }
    ASSERT_TRUE(second.Ended());
    EXPECT_EQ(second.ReadLine(), "startup 0");
    ASSERT_EQ(received.count, 1);
    EXPECT_EQ(received.dataId, kRequestDataId);
    EXPECT_EQ(received.data, (std::vector<host::BYTE>{c.request, 0}));
    if (c.mode == CMonitor::kStatusWindowMode) {
        EXPECT_EQ(host::GetForegroundWindow(), status);
    }

    ReleaseInstance(table, profile.m_szPrinterName, profile.m_szPortName, profile.m_szUserName, 1);
    host::DestroyWindow(status);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondStart, ::testing::ValuesIn(kSecondStarts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
