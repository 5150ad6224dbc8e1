// Many copies of orbmon started for one printer at the same moment, in the demo installation with the
// simulated printer: exactly one copy per user monitors, and it stays registered, so that a later start
// is handed to it.
#include "outside/printer-sim/testing/SimProcess.h"

#include "host/base/Handle.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;

// One started copy, ended by its handle when it still runs as the test ends.
struct Orbmon {
    host::UniqueHandle process;
    std::string user;
    ~Orbmon() {
        if (process && Running())
            host::TerminateProcess(process.get(), 1);
    }
    bool Running() const { return host::WaitForSingleObject(process.get(), 0) == host::WAIT_TIMEOUT; }
};

struct BurstCase {
    const char* name;
    const char* arguments;
    std::vector<const char*> users; // the copies are started for these users in turn
    int copies;
};

void PrintTo(const BurstCase& c, std::ostream* out) {
    *out << c.name;
}

class StartBurst : public ::testing::TestWithParam<BurstCase> {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        const orbtest::ProgramRun install =
            orbtest::RunProgram(ORB_INSTALL_DEMO, {root.path(), ORB_BUILD_DIR});
        ASSERT_EQ(install.exitCode, 0) << install.err;
        sim = std::make_unique<orbtest::SimProcess>("SIM1", std::vector<std::string>{"--model", "NV-5000"});
        ASSERT_TRUE(sim->running());
    }

    // Starts orbmon for `user` with the exact text behind its name.
    std::unique_ptr<Orbmon> Start(const char* user, const std::string& arguments) {
        environment.Set("ORB_USERNAME", user); // the child takes the environment as it is now
        std::string commandLine = std::string("\"") + ORB_ORBMON_PATH + "\" " + arguments;
        host::STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        host::PROCESS_INFORMATION info = {};
        auto orbmon = std::make_unique<Orbmon>();
        orbmon->user = user;
        if (host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                                 &startup, &info)) {
            orbmon->process.reset(info.hProcess);
            host::CloseHandle(info.hThread);
        }
        return orbmon;
    }

    // The copies still running per user once no more than `expected` run (or the time is up).
    static std::map<std::string, int> Survivors(const std::vector<std::unique_ptr<Orbmon>>& copies,
                                                std::size_t expected) {
        std::map<std::string, int> running;
        for (int waited = 0; waited < kWaitMs; waited += 100) {
            running.clear();
            std::size_t count = 0;
            for (const auto& copy : copies) {
                if (copy->Running()) {
                    ++running[copy->user];
                    ++count;
                }
            }
            if (count <= expected)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return running;
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    std::unique_ptr<orbtest::SimProcess> sim;
};

TEST_P(StartBurst, LeavesOneRegisteredMonitorPerUser) {
    const BurstCase& c = GetParam();
    std::vector<std::unique_ptr<Orbmon>> copies;
    for (int i = 0; i < c.copies; ++i) {
        copies.push_back(Start(c.users[i % c.users.size()], c.arguments));
        ASSERT_TRUE(copies.back()->process) << "copy " << i;
    }
    std::map<std::string, int> expected;
    for (const char* user : c.users)
        expected[user] = 1;
    EXPECT_EQ(Survivors(copies, c.users.size()), expected) << "monitors per user after the burst";

    // A start made afterwards finds the survivor of its user registered and hands its request over.
    for (const char* user : c.users) {
        auto later = Start(user, c.arguments);
        ASSERT_TRUE(later->process);
        EXPECT_EQ(host::WaitForSingleObject(later->process.get(), kWaitMs), host::WAIT_OBJECT_0)
            << user << ": the later start became a second monitor";
    }
    EXPECT_EQ(Survivors(copies, c.users.size()), expected) << "the survivors go on";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartBurst,
    ::testing::Values(BurstCase{"StatusWindow", "/P \"Demo Printer\"", {"alice"}, 50},
                      BurstCase{"MonitorMode", "/P \"Demo Printer\" /MON", {"alice"}, 50},
                      BurstCase{"TwoUsers", "/P \"Demo Printer\"", {"alice", "bob"}, 50},
                      BurstCase{"TwoUsersMonitorMode", "/P \"Demo Printer\" /MON", {"alice", "bob"}, 50}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
