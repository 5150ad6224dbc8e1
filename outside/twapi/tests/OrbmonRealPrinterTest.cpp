// orbmon itself on a demo installation watching a network printer: net-snmp's snmpd serving a printer's
// MIB objects from a fixture the test changes, the printer added with orbspool discover (its model
// from the device ID, a generic profile), and a Monitor-mode status window that pops up for an error.
#include "outside/twapi/tests/SnmpdPeer.h"

#include "resources/orbmon/orbres.h"

#include "host/base/Handle.h"
#include "host/base/Paths.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/registry/UniqueKey.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/ProcessWindows.h"
#include "testing/ProgramProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

// Changes a simulated printer step by step while one orbmon process keeps watching it, and checks
// the window after every change. SetUp builds the chain in a fixed order: installation, agent,
// discovery, then the registry values, so that orbmon starts with everything in place. From then
// on the test steers only the agent, by swapping its fixture or stopping it, and reads the effect
// from the window's visibility and texts and from the trace file.
constexpr int kWaitMs = 30000;

bool WaitUntil(const std::function<bool()>& done) {
    return orbtest::WaitUntil(done, kWaitMs, 50);
}

// Creates the key when it is missing and stores the value with its terminating null, so "1" is
// written as 2 bytes.
void WriteString(const std::string& path, const char* name, const std::string& value) {
    host::UniqueKey key;
    host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr);
    host::RegSetValueExA(key.get(), name, 0, host::REG_SZ, reinterpret_cast<const host::BYTE*>(value.c_str()),
                         static_cast<host::DWORD>(value.size() + 1));
}

// Builds on a fresh ready fixture at every call, so changes from an earlier step do not carry
// over: after WithErrorState("08 00") tray 2 is full again. The space that ends the compared
// prefix limits the match to this one object.
std::vector<std::string> WithErrorState(const std::string& bits) {
    std::vector<std::string> fixture = twapitest::ReadyPrinterFixture();
    for (std::string& line : fixture)
        if (line.rfind(".1.3.6.1.2.1.25.3.5.1.2.1 ", 0) == 0)
            line = ".1.3.6.1.2.1.25.3.5.1.2.1 octet " + bits;
    return fixture;
}

class OrbmonRealPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the first program runs, because a child process receives its environment when
        // it is started.
        environment.Set("ORB_DISPLAY", "none");
        const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
        ASSERT_EQ(install.exitCode, 0) << install.err;
        // The installation clears the root: the agent's directory comes after it.
        agent =
            std::make_unique<twapitest::SnmpdPeer>(root.path() + "/snmpd", twapitest::ReadyPrinterFixture());
        ASSERT_TRUE(agent->running());
        const orbtest::ProgramRun added =
            orbtest::RunProgram(ORBSPOOL_PROGRAM, {"discover", "Office Laser", "--device", agent->Device()});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        WriteString("software\\NORVA\\ORB3\\Driver\\Generic Laser 9000", "NetworkMonitoringTimer", "1");
        host::UniqueKey log;
        host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3", 0, nullptr, 0,
                              host::KEY_ALL_ACCESS, nullptr, log.put(), nullptr);
        // Stored as a REG_DWORD of 4 bytes; the test's first wait searches the trace file for a
        // status line.
        const host::DWORD on = 1;
        host::RegSetValueExA(log.get(), "log", 0, host::REG_DWORD, reinterpret_cast<const host::BYTE*>(&on),
                             4);
    }
    // Ends orbmon while the agent and the root directory still exist. When SetUp failed early the
    // pointer is null and the reset does nothing.
    void TearDown() override { orbmon.reset(); }
    // Gives null both when the program did not start and when no window with this printer's name
    // at the end of its title came up within 30 seconds, so callers assert on the handle.
    host::HWND StartOrbmon(const std::string& arguments) {
        orbmon = orbtest::ProgramProcess::Start(ORBMON_PROGRAM, arguments);
        if (!orbmon->started())
            return nullptr;
        return orbtest::WaitForProcessWindow(
            orbmon->pid(),
            [](host::HWND, const std::string& title) { return title.ends_with(" : Office Laser"); }, kWaitMs);
    }
    // Reads the whole file anew at each call, since orbmon keeps writing to it. As long as the
    // file does not exist the result is empty, which suits the polling.
    static std::string Trace() {
        std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::string Text(host::HWND window, int id) {
        char text[512] = {};
        host::GetWindowTextA(host::GetDlgItem(window, id), text, sizeof text);
        return text;
    }

    // Members go in reverse order of declaration: the agent is stopped before the root that holds
    // its files is removed.
    orbtest::ScopedEnvironment environment;
    orbtest::TempRoot root;
    std::unique_ptr<twapitest::SnmpdPeer> agent;
    std::unique_ptr<orbtest::ProgramProcess> orbmon;
};

TEST_F(OrbmonRealPrinter, PaperOutInTray2PopsUpTheHiddenMonitorAndAVanishedPrinterIsACommunicationError) {
    const host::HWND window = StartOrbmon("/P \"Office Laser\" /MON");
    ASSERT_NE(window, nullptr);
    // Waiting for a first status gives the visibility check below its meaning; before it, a hidden
    // window would only show that nothing had been read yet.
    ASSERT_TRUE(WaitUntil([] { return Trace().find("StatusNo : 1000") != std::string::npos; }))
        << "the generic model passed the model check and the printer is ready";
    EXPECT_FALSE(host::IsWindowVisible(window)) << "a ready printer is not announced";

    // The bits count from the high end of the first byte, so bit 1, noPaper, is 0x40. They do not
    // tell which tray is empty; the level 0 set below singles out tray 2, as tray 1 stays at 200
    // sheets.
    std::vector<std::string> empty = WithErrorState("40 00"); // noPaper, with tray 2 at level 0
    for (std::string& line : empty)
        if (line.rfind(".1.3.6.1.2.1.43.8.2.1.10.1.2 ", 0) == 0)
            line = ".1.3.6.1.2.1.43.8.2.1.10.1.2 integer 0";
    // No restart is needed, because the agent's helper reads the file again for every request.
    agent->SetFixture(empty);
    ASSERT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) != 0; })) << "paper out pops up";
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Paper Out: Tray 2"; }))
        << Text(window, IDC_STATUS_TITLE);
    EXPECT_NE(Text(window, IDC_STATUS_MESSAGE).find("Tray 2 is out of paper"), std::string::npos)
        << Text(window, IDC_STATUS_MESSAGE);

    agent->SetFixture(WithErrorState("08 00")); // doorOpen
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Front Cover Open"; }))
        << Text(window, IDC_STATUS_TITLE);

    // With the agent gone the requests stay unanswered, while orbmon and its window carry on.
    agent->Stop();
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Communication Error"; }))
        << Text(window, IDC_STATUS_TITLE);
    // The jam is written while the agent is down, so the first answers after the restart already
    // carry it and no cover-open state comes between.
    agent->SetFixture(WithErrorState("04 00")); // jammed
    ASSERT_TRUE(agent->Start());
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Paper Jam: Inside the Printer"; }))
        << "recovered: " << Text(window, IDC_STATUS_TITLE);
}

} // namespace
