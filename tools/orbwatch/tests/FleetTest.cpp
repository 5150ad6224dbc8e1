// One watcher over 200 simulated printers: every change shows within one interval and a second, and
// the printers that are switched off show communication errors while the rest stay read.
#include "tools/orbwatch/tests/WatcherProcess.h"

#include "outside/printer-sim/testing/SimProcess.h"

#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kPrinters = 200;
constexpr int kSwitchedOff = 20;
constexpr int kIntervalMs = 1000;
// One interval until the next poll is due plus a second for the poll, the page and the test's own
// reading: 2000 ms.
constexpr auto kAllowed = milliseconds(kIntervalMs + 1000);

std::string PrinterName(int i) {
    return "F" + std::to_string(i);
}

// Members are destroyed in reverse order, so the simulated printers end before the environment and
// the temporary root go away. Keep `sims` declared last.
class Fleet : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_LIBRARY_PATH", TWAPI_DIRECTORY);
        for (int i = 0; i < kPrinters; ++i)
            orbtest::RouteToSim("F" + std::to_string(i) + ":", "F" + std::to_string(i), PrinterName(i));
        // The printers start side by side; each SimProcess waits until its printer answers.
        sims.resize(kPrinters);
        // Hands out printer numbers: each increment gives a number to exactly one thread, so no
        // printer is started twice.
        std::atomic<int> next{0};
        std::vector<std::thread> starters;
        for (int t = 0; t < 8; ++t)
            starters.emplace_back([&] {
                // Each thread writes only the slots whose numbers it drew, and the vector already
                // has its full size, so no lock is needed. A thread ends when it draws 200 or
                // more.
                for (int i = next++; i < kPrinters; i = next++)
                    sims[i] = std::make_unique<orbtest::SimProcess>("F" + std::to_string(i),
                                                                    std::vector<std::string>{"status=1000"});
            });
        // Past this point all slots are filled and the tests may read them without
        // synchronisation.
        for (std::thread& starter : starters)
            starter.join();
    }

    // Reads /metrics until every printer's sample of `family` is what `expected` says, noting when each
    // printer first showed it; false when some did not within `limit`.
    bool WatchUntil(orbtest::WatcherProcess& watcher, const std::string& family,
                    const std::function<std::string(int)>& expected, std::vector<Clock::time_point>& seen,
                    milliseconds limit) {
        // Clears the times of an earlier call; the zero time point means "not shown yet".
        seen.assign(kPrinters, Clock::time_point{});
        const auto deadline = Clock::now() + limit;
        for (;;) {
            // Taken before the page is fetched, so the time spent fetching and parsing it is not
            // counted as the printer's delay.
            const auto now = Clock::now();
            const std::map<std::string, std::string> samples = orbtest::SamplesOf(watcher.Metrics(), family);
            int shown = 0;
            for (int i = 0; i < kPrinters; ++i) {
                auto it = samples.find(PrinterName(i));
                // Only the first match is kept: a printer that later shows another value still
                // counts as seen, so success doesn't mean that all printers matched on the same
                // page.
                if (seen[i] == Clock::time_point{} && it != samples.end() && it->second == expected(i))
                    seen[i] = now;
                shown += seen[i] != Clock::time_point{} ? 1 : 0;
            }
            // Tested before the deadline, so a last page that completes the set still counts even
            // when it comes late.
            if (shown == kPrinters)
                return true;
            if (now > deadline) {
                // Names at most five of the missing printers, as a general failure would otherwise
                // print 200 messages.
                for (int i = 0, told = 0; i < kPrinters && told < 5; ++i) {
                    if (seen[i] != Clock::time_point{})
                        continue;
                    auto it = samples.find(PrinterName(i));
                    ADD_FAILURE() << PrinterName(i) << " shows "
                                  << (it != samples.end() ? it->second : "nothing") << " for " << family
                                  << ", not " << expected(i);
                    ++told;
                }
                return false;
            }
            // The pause also limits the precision: a noted time can be late by about this long
            // plus one page fetch.
            std::this_thread::sleep_for(milliseconds(50));
        }
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    std::vector<std::unique_ptr<orbtest::SimProcess>> sims;
};

TEST_F(Fleet, ChangesShowWithinAnIntervalAndSwitchedOffPrintersShowErrors) {
    // A simulator that failed to start would otherwise show up much later as a watcher timeout.
    for (int i = 0; i < kPrinters; ++i)
        ASSERT_TRUE(sims[i]->running()) << PrinterName(i);
    orbtest::WatcherProcess watcher({"--interval", std::to_string(kIntervalMs)});
    ASSERT_TRUE(watcher.serving());
    std::vector<Clock::time_point> seen;
    // All printers must be connected and read once before delays are measured; first contact gets
    // 20 seconds because it isn't held to the allowed delay.
    ASSERT_TRUE(WatchUntil(
        watcher, "orb_printer_status", [](int) { return std::string("1000"); }, seen, milliseconds(20000)));

    // Each printer gets a status of its own: a paper jam or paper out.
    auto changed = [](int i) { return std::string(i % 2 == 0 ? "4008" : "3001"); };
    std::vector<Clock::time_point> set(kPrinters);
    for (int i = 0; i < kPrinters; ++i) {
        ASSERT_TRUE(sims[i]->Set({"status=" + changed(i)}));
        // Each printer has its own start time, since setting 200 of them one after another takes a
        // while and would otherwise count against the first ones.
        set[i] = Clock::now();
    }
    // The limit is far above the allowed 2 seconds so that late printers still get a time, and the
    // loop below can name each one with its delay.
    ASSERT_TRUE(WatchUntil(watcher, "orb_printer_status", changed, seen, milliseconds(10000)));
    for (int i = 0; i < kPrinters; ++i)
        EXPECT_LE(seen[i] - set[i], kAllowed)
            << PrinterName(i) << " after "
            << std::chrono::duration_cast<milliseconds>(seen[i] - set[i]).count() << " ms";

    for (int i = 0; i < kSwitchedOff; ++i)
        sims[i]->Stop();
    // One common start, taken after the last printer has stopped.
    const auto off = Clock::now();
    // 3 is Communication::kError and 0 is kOk, so printers 0 to 19 must fail while 20 to 199 stay
    // readable.
    auto communication = [](int i) { return std::string(i < kSwitchedOff ? "3" : "0"); };
    ASSERT_TRUE(WatchUntil(watcher, "orb_printer_communication", communication, seen, milliseconds(10000)));
    for (int i = 0; i < kSwitchedOff; ++i)
        EXPECT_LE(seen[i] - off, kAllowed) << PrinterName(i);
    // A fresh page is read because WatchUntil remembers first matches from different pages; the
    // checks below need all printers at one moment.
    const std::string metrics = watcher.Metrics();
    int errors = 0;
    for (const auto& [printer, value] : orbtest::SamplesOf(metrics, "orb_printer_communication"))
        errors += value == "3" ? 1 : 0;
    // An exact count: it also fails when a printer that is still on gets dragged into an error.
    EXPECT_EQ(errors, kSwitchedOff);
    // The printers left on must keep their own status, for example 4008 for F20 and 3001 for F21.
    for (int i = kSwitchedOff; i < kPrinters; ++i)
        EXPECT_EQ(orbtest::SampleOf(metrics, "orb_printer_status", PrinterName(i)), changed(i))
            << PrinterName(i);
}

} // namespace
