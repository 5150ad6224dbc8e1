// Memory that runs out while the printer's answer is read and while the trace is written: each
// allocation fails in turn, and no exception leaves.
#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/bidi/StatusControl.h"
#include "monitor/startup/CPrinterProfile.h"

#include "outside/printer-sim/testing/SimProcess.h"

#include "host/base/Paths.h"
#include "testing/AllocationFailure.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

constexpr host::DWORD kStatusChannel = 0x10000006;

TEST(ShortMemory, ReadingAnAnswerFailsWithoutLosingIt) {
    orbtest::TempRoot root;
    setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
    CPrinterProfile profile;
    std::strcpy(profile.m_szDriverName, "ORB Driver");
    SetPrinterProfile(&profile);
    orbtest::SimProcess sim("M1");
    ASSERT_TRUE(sim.running());
    orbtest::RouteToSim("SIM1:", "M1", "Sim Printer");
    CTwApiChannel channel(1, "Sim Printer", kStatusChannel, 0);
    ASSERT_GT(channel.Open(), 0);
    // The id 0x77 comes back as the second byte of the answer, which is checked below. This is the
    // only command sent, so there is just one answer to read.
    ASSERT_EQ(StatusControl(channel.GetHandle(), 3, 0, 0x77), 1);
    // The answer is there once the size query names its size; the query leaves it queued.
    bool arrived = false;
    // Waits up to 500 times 10 ms, about 5 seconds. The answer has to be queued before the sweep,
    // or a run could find nothing to read and fail for that reason.
    for (int i = 0; i < 500 && !arrived; ++i) {
        int size = 0;
        arrived = channel.Receive(channel.GetHandle(), nullptr, &size, 0) == kTwBufferTooSmall;
        if (!arrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(arrived);

    std::vector<host::BYTE> answer;
    int result = 0;
    // The first function runs once for each allocation made to fail, and the second judges that
    // run. Since only one answer is queued, the final successful read also proves that no failed
    // run took it off the channel.
    EXPECT_TRUE(orbtest::SweepAllocationFailures(
        [&] { EXPECT_NO_THROW(result = ReadCommandChannel(channel.GetHandle(), answer)); },
        [&](bool failed) {
            if (failed) {
                EXPECT_EQ(result, -1);
                // A failed read must not leave part of an answer behind for the caller.
                EXPECT_TRUE(answer.empty());
                return;
            }
            EXPECT_EQ(result, 1) << "the answer waited for the next read";
            ASSERT_GT(answer.size(), 16u);
            EXPECT_EQ(answer[1], 0x77);
        }));
    channel.Close();
    // The profile is a local of this test, so it is withdrawn before it goes out of scope.
    SetPrinterProfile(nullptr);
}

TEST(ShortMemory, TraceEntriesThatCannotBeBuiltAreLost) {
    orbtest::TempRoot root;
    SetTraceMask(1);
    const host::BYTE data[17] = {0x41, 0x0A, 0x42};
    EXPECT_TRUE(orbtest::SweepAllocationFailures(
        [&] {
            // The scope is built inside the checked block, so its constructor and its destructor,
            // which writes the closing rule, are covered along with the two calls.
            EXPECT_NO_THROW({
                CTraceScope scope("ShortMemory::Trace", 0);
                TraceLine(scope, "line %d\n", 1);
                TraceDump(scope, data, sizeof data);
            });
        },
        [](bool) {}));
    SetTraceMask(0);
    // Lost entries are allowed, so single runs are not judged; the log only has to show that one
    // run got its line written.
    std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("line 1"), std::string::npos) << "the run that went through wrote its entries";
}

} // namespace
