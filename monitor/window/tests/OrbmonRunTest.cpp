// orbmon itself, started as a process on a demo installation with the simulated printer behind
// "Demo Printer": a Monitor-mode run that ends by itself, and second starts handing their requests to
// the copy that shows the printer's status window.
#include "monitor/startup/CRegistryKey.h"
#include "outside/printer-sim/testing/SimProcess.h"
#include "resources/orbmon/orbres.h"

#include "host/base/Handle.h"
#include "host/base/Paths.h"
#include "host/base/Profile.h"
#include "host/dialog/RemoteControl.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ProcessWindows.h"
#include "testing/ProgramProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kProfileFile = "C:\\Program Files\\NORVA\\ORB3\\NV5000.INI";
constexpr int kWaitMs = 30000;

class OrbmonRun : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
        ASSERT_EQ(install.exitCode, 0) << install.err;
    }

    // The model's settings in the demo profile file get these lines as well.
    // Sets settings of the model's section ("KEY=VALUE" lines), replacing the installation's own.
    static void AddModelSettings(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto equals = line.find('=');
            if (equals != std::string::npos)
                host::WritePrivateProfileStringA("NV-5000", line.substr(0, equals).c_str(),
                                                 line.substr(equals + 1).c_str(), kProfileFile);
        }
    }
    void StartPrinter(std::vector<std::string> settings = {}) {
        settings.insert(settings.begin(), {"--model", "NV-5000"});
        sim = std::make_unique<orbtest::SimProcess>("SIM1", settings);
        ASSERT_TRUE(sim->running());
    }
    using Orbmon = orbtest::ProgramProcess;
    // orbmon started with the exact text behind its name; ended by its handle when the test did not
    // see it end.
    static std::unique_ptr<Orbmon> StartOrbmon(const std::string& arguments) {
        return Orbmon::Start(ORBMON_PROGRAM, arguments);
    }
    // The status window of "Demo Printer" of process pid, once it is there; null when it never comes.
    static host::HWND FindStatusWindow(host::DWORD pid) {
        return orbtest::WaitForProcessWindow(
            pid, [](host::HWND, const std::string& title) { return title.ends_with(" : Demo Printer"); },
            kWaitMs);
    }
    // A visible top-level window of process pid other than `besides`, once there is one.
    static host::HWND FindOtherWindow(host::DWORD pid, host::HWND besides) {
        return orbtest::WaitForProcessWindow(
            pid,
            [besides](host::HWND window, const std::string&) {
                return window != besides && host::IsWindowVisible(window);
            },
            kWaitMs);
    }
    static bool WaitUntil(const std::function<bool()>& done) { return orbtest::WaitUntil(done, kWaitMs); }
    // Has the window painted into the root's snapshot folder; keeps a copy when WINDOW_SNAPSHOTS names a
    // folder.
    std::string Snapshot(host::HWND window, unsigned number, const char* name) {
        if (host::SendMessageA(window, host::WM_HOST_SNAPSHOT, number, 0) != 1)
            return {};
        const std::string path = host::SnapshotPath(number);
        if (const char* keep = std::getenv("WINDOW_SNAPSHOTS"))
            std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    static std::string trace() {
        std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A traced status window on a printer out of paper in tray 1 (status 3000), once it shows the status;
    // null when it never does.
    std::unique_ptr<Orbmon> StartTracedOnPaperOut() {
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3", 1).WriteDword("log", 1);
        StartPrinter({"status=3000"});
        auto monitor = StartOrbmon("/P \"Demo Printer\"");
        if (FindStatusWindow(monitor->pid()) == nullptr ||
            !WaitUntil([] { return trace().find("StatusNo : 3000") != std::string::npos; }))
            return nullptr;
        return monitor;
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    std::unique_ptr<orbtest::SimProcess> sim;
};

TEST_F(OrbmonRun, AMonitorModeRunEndsByItselfWhenThePrinterIsIdle) {
    AddModelSettings("TIMEOUT=1\r\nTimeOutCount=2\r\n");
    StartPrinter();
    auto monitor = StartOrbmon("/P \"Demo Printer\" /MON");
    ASSERT_TRUE(monitor->started());
    const host::HWND window = FindStatusWindow(monitor->pid());
    ASSERT_NE(window, nullptr) << "the hidden status window registers itself";
    EXPECT_FALSE(host::IsWindowVisible(window)) << "nothing to tell: it stays hidden";
    EXPECT_EQ(monitor->WaitForEnd(kWaitMs), 0) << "the quit timer ended the run";
}

TEST_F(OrbmonRun, SecondStartsHandTheirRequestsToTheRunningCopy) {
    StartPrinter();
    auto first = StartOrbmon("/P \"Demo Printer\" /MON");
    const host::HWND window = FindStatusWindow(first->pid());
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(host::IsWindowVisible(window));

    auto show = StartOrbmon("/P \"Demo Printer\"");
    EXPECT_EQ(show->WaitForEnd(kWaitMs), 0) << "the second copy handed over and ended";
    ASSERT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) != 0; }))
        << "byte 9: the window is shown";
    host::RECT expanded{};
    host::GetWindowRect(window, &expanded);
    EXPECT_NE(Snapshot(window, 1, "status-window-expanded"), "");

    auto keep = StartOrbmon("/P \"Demo Printer\" /MON");
    EXPECT_EQ(keep->WaitForEnd(kWaitMs), 0) << "byte 8: the second Monitor-mode copy ends as well";
    EXPECT_TRUE(first->Running()) << "the first copy goes on";
    EXPECT_TRUE(host::IsWindowVisible(window));

    // Closing in Monitor mode only hides the window; the copy keeps monitoring.
    host::SendMessageA(window, host::WM_COMMAND, host::IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) == 0; }));
    EXPECT_TRUE(first->Running());
}

TEST_F(OrbmonRun, AnErrorPopsUpTheHiddenMonitorCompact) {
    StartPrinter({"status=4012"});
    auto monitor = StartOrbmon("/P \"Demo Printer\" /MON");
    const host::HWND window = FindStatusWindow(monitor->pid());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) != 0; })) << "the jam pops up";
    host::RECT compact{};
    host::GetWindowRect(window, &compact);
    EXPECT_NE(Snapshot(window, 2, "status-window-compact"), "");
    host::SendMessageA(window, host::WM_COMMAND, IDC_DETAIL_BTN, 0);
    host::RECT expanded{};
    host::GetWindowRect(window, &expanded);
    EXPECT_GT(expanded.bottom - expanded.top, compact.bottom - compact.top) << "the detail button expands it";
    EXPECT_NE(Snapshot(window, 3, "status-window-jam-expanded"), "");

    // The system menu's about item.
    host::PostMessageA(window, host::WM_SYSCOMMAND, 912, 0);
    const host::HWND about = FindOtherWindow(monitor->pid(), window);
    ASSERT_NE(about, nullptr) << "the about box";
    EXPECT_NE(Snapshot(about, 5, "about-box"), "");
    host::PostMessageA(about, host::WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !host::IsWindow(about); }));
    EXPECT_TRUE(monitor->Running());
}

// What the window did is read from its trace log: the trace's texts are the program's own.
TEST_F(OrbmonRun, APrinterControlButtonSendsItsCommandAndShowsItsOutcomeAtOnce) {
    auto monitor = StartTracedOnPaperOut();
    ASSERT_NE(monitor, nullptr);
    const host::HWND window = FindStatusWindow(monitor->pid());
    EXPECT_NE(Snapshot(window, 6, "status-window-control-button"), "");
    // The mismatch offers its cancel button first, in control 217: printer command 1 with the window's
    // id 0x77, then "ready" at once; the printer answers the command.
    ASSERT_EQ(host::SendMessageA(window, host::WM_HOST_CLICK, IDC_PRNCONTROL_BTN_1, 0), 1);
    ASSERT_TRUE(
        WaitUntil([&] { return trace().find("Data is received by command channel.") != std::string::npos; }));
    const std::string log = trace();
    const std::size_t pressed = log.find("Control ID : 217");
    ASSERT_NE(pressed, std::string::npos);
    const std::size_t sent = log.find("Command : 1", pressed);
    EXPECT_NE(sent, std::string::npos);
    EXPECT_NE(log.find("ID      : 119", pressed), std::string::npos);
    EXPECT_NE(log.find("StatusNo : 1000", sent), std::string::npos) << "the status shown at once";
    // The test of the answer tells what it found.
    const std::size_t tested = log.find("COrbDialog::IsTargetCommandResponce", sent);
    ASSERT_NE(tested, std::string::npos);
    EXPECT_NE(log.find("-> Local", tested), std::string::npos);
    EXPECT_TRUE(monitor->Running());
}

// The printer is switched off and on again under a running monitor: the next command reaches it.
TEST_F(OrbmonRun, AControlButtonReachesThePrinterAfterItWasSwitchedOffAndOn) {
    auto monitor = StartTracedOnPaperOut();
    ASSERT_NE(monitor, nullptr);
    const host::HWND window = FindStatusWindow(monitor->pid());
    sim.reset();
    StartPrinter({"status=3000"});
    // A poll after the restart: the window shows the printer's status, whatever a poll in between saw.
    const std::size_t restarted = trace().size();
    ASSERT_TRUE(WaitUntil([&] { return trace().find("StatusNo : 3000", restarted) != std::string::npos; }));
    const std::size_t pressed = trace().size();
    ASSERT_EQ(host::SendMessageA(window, host::WM_HOST_CLICK, IDC_PRNCONTROL_BTN_1, 0), 1);
    EXPECT_TRUE(WaitUntil([&] {
        return trace().find("Data is received by command channel.", pressed) != std::string::npos;
    })) << "the printer answered the command";
    EXPECT_TRUE(monitor->Running());
}

} // namespace
