// orbmon on an installation whose spooler is CUPS: a private cupsd with a queue whose device is an
// ippeveprinter, jobs sent with lp, and a Monitor-mode orbmon for the queue that follows the job to its
// end. The printer's print command reports paper out and paper back when the test says so (marker
// files), so every step is seen before the next one starts. What the monitor did is read from its trace
// log and its status window.
#include "outside/twapi/tests/IppPeer.h"

#include "resources/orbmon/orbres.h"

#include "host/base/Handle.h"
#include "host/base/Paths.h"
#include "host/base/Profile.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/registry/UniqueKey.h"
#include "host/spooler/PrinterHandle.h"
#include "host/spooler/Spooler.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/CupsServer.h"
#include "testing/ProcessWindows.h"
#include "testing/ProgramProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

constexpr int kWaitMs = 30000;
constexpr const char* kQueue = "Office";

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return orbtest::WaitUntil(done, timeoutMs, 50);
}

std::string ReadString(const std::string& path, const char* name) {
    char text[512] = {};
    host::DWORD size = sizeof text;
    host::RegGetValueA(host::HKEY_LOCAL_MACHINE, path.c_str(), name, host::RRF_RT_REG_SZ, nullptr, text,
                       &size);
    return text;
}

void WriteString(const std::string& path, const char* name, const std::string& value) {
    host::UniqueKey key;
    host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr);
    host::RegSetValueExA(key.get(), name, 0, host::REG_SZ, reinterpret_cast<const host::BYTE*>(value.c_str()),
                         static_cast<host::DWORD>(value.size() + 1));
}

// The print command: marks the job started, then waits for the test's marker files "out" (paper out),
// "in" (paper back) and "done" (the job ends), each for at most a minute, and not once the test's
// directory is gone.
std::string PrintScript(const std::string& steps) {
    const auto wait = [&](const char* marker) {
        return "n=0; while [ -d '" + steps + "' ] && [ ! -e '" + steps + "/" + marker +
               "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done\n";
    };
    return "touch '" + steps + "/started'\n" + wait("out") + "echo 'STATE: +media-empty-error' >&2\n" +
           wait("in") + "echo 'STATE: -media-empty-error' >&2\n" + wait("done");
}

class CupsMonitor : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        environment.Clear("ORB_SPOOLER");
        const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
        ASSERT_EQ(install.exitCode, 0) << install.err;
        // The installation clears the root: what the peers keep comes after it.
        steps = root.path() + "/steps";
        std::filesystem::create_directories(steps);
        printer = std::make_unique<twapitest::IppPeer>(root.path(), PrintScript(steps));
        ASSERT_TRUE(printer->running());

        // The suite's generic profile of the printer's model, installed as for any network printer.
        environment.Set("ORB_SPOOLER", "local");
        const orbtest::ProgramRun added =
            orbtest::RunProgram(ORBSPOOL_PROGRAM, {"discover", "Probe", "--device", printer->Uri()});
        ASSERT_EQ(added.exitCode, 0) << added.err;
        ASSERT_EQ(added.out, "Laser 9000\n");
        environment.Clear("ORB_SPOOLER");

        cups = std::make_unique<orbtest::CupsServer>();
        ASSERT_TRUE(cups->running());
        std::string said;
        ASSERT_EQ(
            cups->Run("/usr/sbin/lpadmin", {"-p", kQueue, "-E", "-v", printer->Uri(), "-m", "raw"}, &said), 0)
            << said;
        WriteString("System\\CurrentControlSet\\Control\\Print", "Spooler", "cups");

        // The queue as the spooler shows it: its port is its device; its driver is CUPS's model text, set
        // up as the generic model's driver with one-second intervals.
        host::PrinterHandle queue(kQueue);
        ASSERT_NE(queue.get(), nullptr);
        host::DWORD needed = 0;
        host::GetPrinterA(queue.get(), 2, nullptr, 0, &needed);
        std::vector<host::BYTE> info(needed > 0 ? needed : 1);
        ASSERT_TRUE(host::GetPrinterA(queue.get(), 2, info.data(), needed, &needed));
        const auto* level2 = reinterpret_cast<const host::PRINTER_INFO_2A*>(info.data());
        ASSERT_EQ(std::string(level2->pPortName), printer->Uri());
        const std::string driverKey = std::string("software\\NORVA\\ORB3\\Driver\\") + level2->pDriverName;
        const std::string generic = "software\\NORVA\\ORB3\\Driver\\Generic Laser 9000";
        for (const char* name : {"ModelID", "InstallPath"})
            WriteString(driverKey, name, ReadString(generic, name));
        WriteString(driverKey, "LocalMonitoringTimer", "1");
        WriteString(driverKey, "NetworkMonitoringTimer", "1");
        profile = ReadString("software\\NORVA\\ORB3\\Profile", "Laser 9000");
        ASSERT_FALSE(profile.empty());
        host::WritePrivateProfileStringA("Laser 9000", "TIMEOUT", "1", profile.c_str());
        host::WritePrivateProfileStringA("Laser 9000", "TimeOutCount", "2", profile.c_str());

        host::UniqueKey log;
        host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3", 0, nullptr, 0,
                              host::KEY_ALL_ACCESS, nullptr, log.put(), nullptr);
        const host::DWORD both = 3;
        host::RegSetValueExA(log.get(), "log", 0, host::REG_DWORD, reinterpret_cast<const host::BYTE*>(&both),
                             4);
    }
    void TearDown() override {
        for (const char* marker : {"out", "in", "done"})
            Step(marker);
        orbmon.reset();
    }

    // Sends a text file to the queue with lp, with its extra arguments; the job id, or 0.
    int Print(std::vector<std::string> extra = {}) {
        const std::string file = root.path() + "/job.txt";
        std::ofstream(file) << "a page\n";
        std::vector<std::string> arguments = {"-d", kQueue};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(file);
        std::string said;
        if (cups->Run("/usr/bin/lp", arguments, &said) != 0)
            return 0;
        const std::size_t dash = said.find(std::string(kQueue) + "-");
        return dash == std::string::npos ? 0
                                         : std::atoi(said.c_str() + dash + std::string(kQueue).size() + 1);
    }
    void Step(const char* marker) { std::ofstream(steps + "/" + marker) << ""; }
    bool Started() const { return std::filesystem::exists(steps + "/started"); }
    std::string Jobs() const {
        std::string listed;
        cups->Run("/usr/bin/lpstat", {"-o", kQueue}, &listed);
        return listed;
    }

    host::HWND StartOrbmon() {
        orbmon = orbtest::ProgramProcess::Start(ORBMON_PROGRAM, std::string("/P \"") + kQueue + "\" /MON");
        if (!orbmon->started())
            return nullptr;
        return orbtest::WaitForProcessWindow(
            orbmon->pid(), [](host::HWND, const std::string& title) { return title.ends_with(" : Office"); },
            kWaitMs);
    }
    // orbmon's exit code, or -2 when it did not end in time.
    long long WaitForEnd() const { return orbmon->WaitForEnd(kWaitMs); }
    static std::string Trace() {
        std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Whether the trace has `text` after position `from`; `from` moves past it.
    static bool TraceHas(const std::string& text, std::size_t& from) {
        const std::size_t at = Trace().find(text, from);
        if (at == std::string::npos)
            return false;
        from = at + text.size();
        return true;
    }
    static bool WaitForTrace(const std::string& text, std::size_t& from) {
        return WaitUntil([&] { return TraceHas(text, from); });
    }
    static std::string Text(host::HWND window, int id) {
        char text[512] = {};
        host::GetWindowTextA(host::GetDlgItem(window, id), text, sizeof text);
        return text;
    }

    orbtest::ScopedEnvironment environment;
    orbtest::TempRoot root;
    std::string steps;
    std::string profile;
    std::unique_ptr<twapitest::IppPeer> printer;
    std::unique_ptr<orbtest::CupsServer> cups;
    std::unique_ptr<orbtest::ProgramProcess> orbmon;
};

TEST_F(CupsMonitor, ThisComputersJobRunsOutOfPaperPopsUpAndTheRunEndsWithTheJob) {
    ASSERT_GT(Print(), 0);
    ASSERT_TRUE(WaitUntil([&] { return Started(); }))
        << "the queue handed the job to the printer: " << Jobs();
    const host::HWND window = StartOrbmon();
    ASSERT_NE(window, nullptr);

    std::size_t at = 0;
    ASSERT_TRUE(WaitForTrace("StatusNo : 1002", at)) << "printing this computer's job";
    ASSERT_TRUE(WaitForTrace("*** PRINTING NOW ***", at));
    EXPECT_FALSE(host::IsWindowVisible(window)) << "printing is not announced";

    Step("out");
    ASSERT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) != 0; })) << "paper out pops up";
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Paper Out: Tray 1"; }))
        << Text(window, IDC_STATUS_TITLE);
    EXPECT_TRUE(TraceHas("StatusNo : 3001", at));

    Step("in");
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Printing"; }))
        << "ready again, the job goes on: " << Text(window, IDC_STATUS_TITLE);
    EXPECT_TRUE(WaitForTrace("StatusNo : 1002", at));

    Step("done");
    EXPECT_EQ(WaitForEnd(), 0) << "the job is over and the queue empty: the run ends by itself";
    EXPECT_EQ(Jobs(), "");
    EXPECT_TRUE(TraceHas("It regard as completing to print", at)) << Trace().substr(at);
    EXPECT_TRUE(TraceHas("It is no job in spooler", at)) << Trace().substr(at);
}

// The printer sees the job come from this computer's CUPS (localhost), whoever sent it: another user's
// job sent from this computer is this computer's job, and its paper out pops up as well.
TEST_F(CupsMonitor, AnotherUsersJobFromThisComputerIsThisComputersJob) {
    ASSERT_GT(Print({"-U", "other"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return Started(); })) << Jobs();
    const host::HWND window = StartOrbmon();
    ASSERT_NE(window, nullptr);
    std::size_t at = 0;
    ASSERT_TRUE(WaitForTrace("StatusNo : 1002", at)) << "printing this computer's job";
    EXPECT_EQ(Trace().find("StatusNo : 1\r\n"), std::string::npos) << "never another computer's";
    Step("out");
    EXPECT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) != 0; })) << "paper out pops up";
    Step("in");
    Step("done");
    EXPECT_EQ(WaitForEnd(), 0);
}

// Taken from outside while the printer is out of paper, the job leaves the queue, but the printer still
// reports paper out: the window keeps showing it, and the run ends once the printer is ready and idle.
TEST_F(CupsMonitor, AJobCancelledOrItsQueueDeletedFromOutside) {
    for (const bool deleteQueue : {false, true}) {
        SCOPED_TRACE(deleteQueue ? "queue deleted" : "job cancelled");
        for (const char* marker : {"started", "out", "in", "done"})
            std::filesystem::remove(steps + "/" + marker);
        const int id = Print();
        ASSERT_GT(id, 0);
        ASSERT_TRUE(WaitUntil([&] { return Started(); })) << Jobs();
        const host::HWND window = StartOrbmon();
        ASSERT_NE(window, nullptr);
        Step("out");
        ASSERT_TRUE(WaitUntil([&] { return host::IsWindowVisible(window) != 0; })) << "paper out pops up";

        std::string said;
        if (deleteQueue) {
            ASSERT_EQ(cups->Run("/usr/sbin/lpadmin", {"-x", kQueue}, &said), 0) << said;
        } else {
            ASSERT_EQ(cups->Run("/usr/bin/cancel", {std::string(kQueue) + "-" + std::to_string(id)}, &said),
                      0)
                << said;
        }
        EXPECT_TRUE(WaitUntil([&] { return Jobs().find(std::string(kQueue) + "-") == std::string::npos; }));
        std::size_t at = Trace().size();
        for (int poll = 0; poll < 3; ++poll)
            ASSERT_TRUE(WaitForTrace("StatusNo : 3001", at)) << "the printer still reports paper out";
        EXPECT_TRUE(orbmon->Running()) << "the run goes on while the printer reports the error";
        EXPECT_EQ(Text(window, IDC_STATUS_TITLE), "Paper Out: Tray 1");

        Step("in");
        Step("done");
        EXPECT_EQ(WaitForEnd(), 0) << "ready and idle, no job: the run ends by itself";
        if (deleteQueue) {
            EXPECT_NE(Trace().find("return : -1", at), std::string::npos) << "the queue is gone";
        }
    }
}

// While a held job waits in the queue the run goes on; the server going away is seen (the jobs cannot be
// read) and, back within the quit timer's count, the job is seen again; released, it prints and the run
// ends.
TEST_F(CupsMonitor, TheCupsServerGoingAwayAndComingBack) {
    host::WritePrivateProfileStringA("Laser 9000", "TimeOutCount", "10", profile.c_str());
    const int id = Print({"-H", "hold"});
    ASSERT_GT(id, 0);
    const host::HWND window = StartOrbmon();
    ASSERT_NE(window, nullptr);
    std::size_t at = 0;
    ASSERT_TRUE(WaitForTrace("StatusNo : 1000", at));
    ASSERT_TRUE(WaitForTrace("Jobs : 1", at)) << "the held job keeps the run going";

    cups->Stop();
    ASSERT_TRUE(WaitForTrace("return : -1", at)) << "the queue cannot be read";
    ASSERT_TRUE(cups->Start());
    ASSERT_TRUE(WaitForTrace("Jobs : 1", at)) << "the job is seen again";
    EXPECT_TRUE(orbmon->Running()) << "the run went on";
    EXPECT_FALSE(host::IsWindowVisible(window));

    for (const char* marker : {"out", "in", "done"})
        Step(marker);
    std::string said;
    ASSERT_EQ(cups->Run("/usr/bin/lp", {"-i", std::string(kQueue) + "-" + std::to_string(id), "-H", "resume"},
                        &said),
              0)
        << said;
    EXPECT_EQ(WaitForEnd(), 0);
    EXPECT_EQ(Jobs(), "");
    EXPECT_TRUE(Started()) << "the released job reached the printer";
}

} // namespace
