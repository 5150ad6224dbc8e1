// The status thread against orbsim through TWAPI.DLL.
#include "monitor/engine/CStatusThread.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/StatusControl.h"
#include "monitor/engine/GetMonitoringInterval.h"
#include "monitor/engine/tests/StatusThreadFixture.h"
#include "monitor/startup/CRegistryKey.h"
#include "outside/printer-sim/testing/SimProcess.h"
#include "outside/twapi/TwApi.h"

#include "host/base/Paths.h"
#include "host/base/module/Module.h"
#include "host/ipc/LocalSocket.h"
#include "host/window/MessageApi.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// Runs a status thread against a simulated printer process and checks what its status window, its
// callers and its trace get to see. Settings and timers are written before Initialize, since the
// worker starts there. The fixture collects the worker's posted notices in seen while the test
// pumps messages, so a test waits for a status instead of sleeping. It then steers the worker with
// control commands or by changing the simulator. StopThread(1) comes before checks on what the
// worker leaves behind. A closing soak compares the notices with the simulator's own count of
// answers and watches descriptors and heap.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#ifndef ORB_SOAK_DEFAULT_SECONDS
#define ORB_SOAK_DEFAULT_SECONDS 20
#endif

namespace {

using enginetest::StatusThreadFixture;

// Takes the whole log as it stands at the moment of the call, so a test that waits for an entry
// has to call it again. A log that cannot be opened gives an empty string.
std::string TraceLog() {
    std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class StatusThread : public StatusThreadFixture {
protected:
    void SetLibrarySetting(const char* name, host::DWORD value) {
        CRegistryKey key(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\TWAPI", 1);
        key.WriteDword(name, value);
    }
    // Starts a thread that reports to the test's window.
    void Start(CStatusThread& thread) {
        // The window is made once and shared by later starts in the same test, as in the loop over
        // failure cases.
        if (window == nullptr)
            MakeWindow();
        observed = &thread;
        // The window is set before Initialize, because the starting status is announced during the
        // start and a later window would miss that first notice.
        thread.SetNotifyWindow(window);
        // A failed ASSERT leaves this helper but not the calling test, which then fails at its own
        // wait for a status.
        ASSERT_EQ(thread.Initialize(&profile), 1);
    }
    // Returns false when the status has not turned up within timeoutMs. Notices arrive only while
    // messages are pumped, so the wait has to run on the thread that owns the window.
    bool PumpUntilStatus(int status, int timeoutMs = 8000) {
        return PumpUntil([&] { return SawStatus(status); }, timeoutMs);
    }
};

TEST_F(StatusThread, TheStartingStatusStandsUntilTheDeviceAnswers) {
    // A device that takes connections and never answers keeps the worker in its first device ID read.
    host::LocalListener silent;
    // The listener stands in for the simulator under the name of printer E1, so the worker
    // connects but its read stays unanswered. The checks below have to run before that read gives
    // up, as the starting status is replaced by a failure number afterwards.
    ASSERT_TRUE(silent.Listen("orbsim-E1"));
    SetLibrarySetting("TimeoutMs", 3000);
    CTwApiClient keepLoaded;
    CTwApiChannel probe(1, "Sim Printer", 0, 0);
    CStatusThread thread;
    ASSERT_EQ(thread.Initialize(&profile), 1);
    int state = -1, result = -1;
    EXPECT_EQ(thread.GetStartResult(&state, &result), 1);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(CurrentStatus(thread), CStatusThread::kStarting);
    EXPECT_EQ(thread.GetThreadInfo(CStatusThread::kModelEqual), 0u);
    // The status table reads the model's trouble-shooting entries from the profile file.
    EXPECT_EQ(thread.m_StatusInfo.GetProfileFile(), profile.m_szProfilePath);
    EXPECT_EQ(thread.Initialize(&profile), 0) << "initialised once";
}

TEST_F(StatusThread, ANormalPollStoresTheBlockAnnouncesItAndOpensTheCommandChannel) {
    SetTraceMask(2); // the status thread's category
    orbtest::SimProcess sim("E1", {"status=4008", "toner=12"});
    ASSERT_TRUE(sim.running());
    CStatusThread thread;
    Start(thread);
    ASSERT_TRUE(PumpUntilStatus(4008));
    // Three notices are the least possible here: the starting status, the device ID read and the
    // first stored block. The order of the first two is checked next.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_STT_GET_STATUS);
    EXPECT_EQ(seen[0].status, CStatusThread::kStarting) << "the window is told of the starting status";
    EXPECT_EQ(seen[1].message, WM_STT_GET_MODELID) << "the model is read before the first poll";
    // The worker marks the delivery just after it announced the block.
    EXPECT_TRUE(PumpUntil([&] { return thread.GetThreadInfo(CStatusThread::kBlockDelivered) != 0; }, 10000));
    // 0x1F is 1 + 2 + 4 + 8 + 16, so all five info bits are set: worker started, interval known,
    // model equal, polling and block delivered.
    EXPECT_EQ(thread.GetThreadInfo(0), 0x1Fu);
    EXPECT_EQ(thread.GetThreadInfo(CStatusThread::kPolling), CStatusThread::kPolling);
    int result = -1;
    auto object = thread.GetStatusObject(&result);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->record.tonerLevel, 12);
    EXPECT_EQ(result, 0);
    thread.ReleaseStatusObject(std::move(object));
    ASSERT_NE(thread.GetCommandChannel(), nullptr);
    EXPECT_EQ(thread.GetCommandChannel()->GetChannelId(), CStatusThread::kStatusChannelId);
    // Waiting for the worker's end makes the next checks free of races: the bits are cleared, the
    // command channel is gone, and the log already holds the completion entry.
    EXPECT_EQ(thread.StopThread(1), 1);
    EXPECT_EQ(thread.GetThreadInfo(0), 0u) << "bits cleared when the worker ends";
    EXPECT_EQ(thread.GetCommandChannel(), nullptr);
    const std::string log = TraceLog();
    // The entries tie the numbers together: an interval of 1 s appears as a wait of 1000 ms, and
    // the info value 00000001 is the worker-started bit alone, traced before the other bits are
    // added.
    for (const char* line :
         {"CStatusThread::Initialize", "Status confirmation error support : 0", "Initialize successful",
          "CStatusThread::ThreadMain", "Processing interval : 1[s]", "dwThreadInfo: 00000001",
          "Status interval : 1[s]", "CStatusThread::GetModelID", "CStatusThread::ReadyStatusChannel",
          "CStatusThread::GetStatus", "Channel: 10000006, pStatusBuff: ", "iBuffSize: 256, dwOptin: 0",
          "param : 1000", "Wait in", "Wait out", "ret: 1", "Thread completion"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(StatusThread, WithoutAUsableStatusTheInternalNumbersCarryTheLibrarysCode) {
    // The status number tells how far the worker got. It is 20 without a usable answer and 40 when
    // the model check fails. It is 30 instead of 20 when confirmation support is on and the model
    // had already matched, so an absent printer gives 20 even with confirmation on. The result
    // keeps the library's code, and is 0 for a differing model because the read itself worked.
    struct Case {
        const char* what;
        std::vector<std::string> sim; // empty: no printer runs
        int confirmation;
        int status;
        int result;
    } cases[] = {
        {"no printer", {}, 0, 20, -3},
        {"no printer, confirmation on: still 20 before the model check", {}, 1, 20, -3},
        {"another model", {"--model", "ORB Page 2"}, 0, 40, 0},
        {"no MDL field", {"deviceid=MFG:NORVA;CMD:PCL;"}, 0, 40, 0},
        {"status not available", {"reply=unavailable"}, 0, 20, -17},
        {"status not available, confirmation on", {"reply=unavailable"}, 1, 30, -17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetConfirmation(c.confirmation);
        std::unique_ptr<orbtest::SimProcess> sim;
        if (!c.sim.empty())
            sim = std::make_unique<orbtest::SimProcess>("E1", c.sim);
        // The window outlives the loop's cases, so notices from the case before are dropped;
        // otherwise an earlier 20 could end the wait for this case's 20.
        seen.clear();
        CStatusThread thread;
        Start(thread);
        EXPECT_TRUE(PumpUntilStatus(c.status));
        // Starts at 1, a value no case expects, so an expected 0 has to have been written by the
        // call.
        int result = 1;
        EXPECT_EQ(CurrentStatus(thread, &result), c.status);
        EXPECT_EQ(result, c.result);
        thread.StopThread(1);
    }
}

TEST_F(StatusThread, AFailingLibraryLeavesStateThreeWithItsCode) {
    // The registry value is an unsigned DWORD, so -21 is stored as 4294967275 and turns back into
    // -21 when read as a signed int.
    SetLibrarySetting("InitializeResult", static_cast<host::DWORD>(-21));
    CStatusThread thread;
    EXPECT_EQ(thread.Initialize(&profile), 0);
    int state = 0, result = 0;
    EXPECT_EQ(thread.GetStartResult(&state, &result), 0);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(result, -21);
    EXPECT_EQ(thread.StartThread(), -1);
    EXPECT_EQ(thread.StopThread(1), 0) << "no worker";
}

TEST_F(StatusThread, IntervalsComeFromTheDriverKeyOrString1340) {
    host::HMODULE resources = host::LoadLibraryA(ENGINE_RESOURCES);
    ASSERT_NE(resources, nullptr);
    // Traced through the lookup: "15,1" gives 15 because atoi stops at the comma, and "0" gives
    // -1. Empty values fall back to string 1340, which holds 5 here, so the local interval is 5
    // and the network one 5 * 3 = 15. Without resources an empty local value gives -1, while the
    // network's "7" does not need the string.
    struct Case {
        const char* local;
        const char* network;
        bool withResources;
        int localSeconds;
        int networkSeconds;
    } cases[] = {
        {"15,1", "40", true, 15, 40}, {"0", "0", true, -1, -1}, {"", "", true, 5, 15},
        {"", "7", false, -1, 7},      {"3", "", true, 3, 15},
    };
    for (const Case& c : cases) {
        SetTimer("LocalMonitoringTimer", c.local);
        SetTimer("NetworkMonitoringTimer", c.network);
        profile.m_hResource = c.withResources ? resources : nullptr;
        EXPECT_EQ(GetMonitoringInterval(&profile, 0), c.localSeconds) << c.local;
        EXPECT_EQ(GetMonitoringInterval(&profile, 1), c.networkSeconds) << c.network;
    }
    // The handle is cleared before the library is freed, so the profile does not keep pointing at
    // an unloaded module.
    profile.m_hResource = nullptr;
    host::FreeLibrary(resources);
}

TEST_F(StatusThread, ControlCommandsAreTakenOneAtATime) {
    // The thread is not initialised, so no worker takes a stored command and the pending state
    // changes only through the calls below.
    CStatusThread thread;
    // A stored command blocks both kinds of new command until it is dropped: after kPollNow is
    // accepted, kDiscardAndWait and a second kPollNow both give -1. Unknown numbers give -1 even
    // when nothing is pending.
    struct Step {
        int command;
        int result;
    } steps[] = {{CStatusThread::kAskPending, 0},
                 {CStatusThread::kPollNow, 0},
                 {CStatusThread::kAskPending, -1},
                 {CStatusThread::kDiscardAndWait, -1},
                 {CStatusThread::kPollNow, -1},
                 {CStatusThread::kDropPending, 0},
                 {CStatusThread::kAskPending, 0},
                 {CStatusThread::kDiscardAndWait, 0},
                 {CStatusThread::kAskPending, -1},
                 {CStatusThread::kDropPending, 0},
                 {9, -1},
                 {-1, -1}};
    for (const Step& s : steps)
        EXPECT_EQ(thread.ControlThread(s.command), s.result) << "command " << s.command;
}

TEST_F(StatusThread, CommandTwoPollsAtOnceAndCommandThreeWaitsAFullIntervalAgain) {
    SetTraceMask(2); // the worker's trace shows what it did with command 3
    // With 600 s between polls, a new status inside the 8 s wait can only come from a command.
    SetTimer("LocalMonitoringTimer", "600");
    orbtest::SimProcess sim("E1");
    CStatusThread thread;
    Start(thread);
    ASSERT_TRUE(PumpUntilStatus(1000));
    ASSERT_TRUE(sim.Set({"status=1002"}));
    EXPECT_EQ(thread.ControlThread(CStatusThread::kPollNow), 0);
    EXPECT_TRUE(PumpUntilStatus(1002)) << "polled at once, not after ten minutes";
    ASSERT_TRUE(sim.Set({"status=4008"}));
    EXPECT_EQ(thread.ControlThread(CStatusThread::kDiscardAndWait), 0);
    // What the worker did once it took the command: the entries up to its next wait.
    std::string taken;
    ASSERT_TRUE(PumpUntil(
        [&] {
            const std::string log = TraceLog();
            // Both searches must succeed before the text is cut. When the command entry is not
            // there yet, the second search starts at npos and finds nothing either.
            const auto command = log.find("ctr cmd : 3");
            const auto wait = log.find("Wait in", command);
            if (command == std::string::npos || wait == std::string::npos)
                return false;
            taken = log.substr(command, wait - command);
            return true;
        },
        8000));
    EXPECT_EQ(thread.ControlThread(CStatusThread::kAskPending), 0) << "the worker took command 3";
    // The interval of 600 s shows up as 600 * 1000 = 600000 ms, which tells a fresh full wait from
    // the remainder of the old one.
    EXPECT_NE(taken.find("param : 600000"), std::string::npos) << "a new full interval: " << taken;
    EXPECT_EQ(taken.find("CStatusThread::GetStatus"), std::string::npos) << "no read before it: " << taken;
    EXPECT_FALSE(SawStatus(4008));
    // Polling now brings the 4008 that the simulator had ready all along, so its absence before
    // was due to command 3 and not to a late change of the simulator.
    EXPECT_EQ(thread.ControlThread(CStatusThread::kPollNow), 0);
    EXPECT_TRUE(PumpUntilStatus(4008));
}

TEST_F(StatusThread, StoppingEndsAWaitAtOnce) {
    SetTimer("LocalMonitoringTimer", "600");
    orbtest::SimProcess sim("E1");
    CStatusThread thread;
    EXPECT_EQ(thread.StopThread(1), 0) << "no worker yet";
    Start(thread);
    ASSERT_TRUE(PumpUntilStatus(1000));
    // The worker is only asked to end, so its handle is still held and the second call returns 1
    // too. The notification window is already cleared at this point.
    EXPECT_EQ(thread.StopThread(0), 1) << "asks and returns";
    EXPECT_EQ(thread.GetNotifyWindow(), nullptr);
    EXPECT_EQ(thread.StopThread(1), 1) << "waits for the worker, which is not waiting ten minutes";
    EXPECT_EQ(thread.m_hThread, nullptr);
    EXPECT_EQ(thread.GetThreadInfo(0), 0u);
    EXPECT_EQ(thread.StartThread(), 1) << "a stopped thread starts again";
    EXPECT_EQ(thread.StopThread(1), 1);
}

// The printer is switched off and on again between two polls: the command channel's connection is gone,
// and the next command reopens it, reaches the printer and is answered to the window set before.
TEST_F(StatusThread, ACommandReachesThePrinterAfterItWasSwitchedOffAndOn) {
    SetTimer("LocalMonitoringTimer", "600"); // no poll sees the printer away
    auto sim = std::make_unique<orbtest::SimProcess>("E1");
    CStatusThread thread;
    Start(thread);
    ASSERT_TRUE(PumpUntilStatus(1000));
    CTwApiChannel* channel = thread.GetCommandChannel();
    ASSERT_NE(channel, nullptr);
    host::HWND target = window;
    // The window option is set once, on the first connection. The answers after each reopen show
    // that it carries over to the new one.
    channel->SetOption(kTwOptionNotifyWindow, &target);
    auto send = [](int handle) { return StatusControl(handle, 3, 0, 0x77); };
    // The answer: announced to the window with the channel's handle, then read from the channel.
    auto answered = [&] {
        // Waits up to 500 * 10 ms = 5 s. The handle is fetched anew on every pass because a reopen
        // changes it, and a notice carrying another handle is removed and ignored. The size is
        // tested before answer[1] is read; 0x77 is the value passed to send and comes back there.
        host::MSG notice{};
        bool announced = false;
        for (int i = 0; i < 500 && !announced; ++i) {
            announced =
                host::PeekMessageA(&notice, window, TW_DATA_NOTICE, TW_DATA_NOTICE, host::PM_REMOVE) &&
                notice.wParam == static_cast<host::WPARAM>(channel->GetHandle());
            if (!announced)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<host::BYTE> answer;
        return announced && ReadCommandChannel(channel->GetHandle(), answer) == 1 && answer.size() > 16 &&
               answer[1] == 0x77;
    };
    ASSERT_EQ(thread.SendCommand(send), 1);
    ASSERT_TRUE(answered()) << "the printer answers before it goes away";

    // The first step finds a dead connection, reopens it and sends again. In the second the reopen
    // fails too, which leaves the channel closed. The third starts from that closed channel and
    // shows that a failed reopen does not block later commands.
    struct Step {
        const char* what;
        bool printerRuns;
        int sent;
        bool open;
    } steps[] = {
        {"switched off and on again", true, 1, true},
        {"still away: nothing goes out", false, TW_ERR_UNREACHABLE, false},
        {"back again after a failed reopen", true, 1, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = channel->GetHandle();
        // The old process has to end before the new one starts. Assigning the new one directly
        // would start it while the old one still ran under the same name.
        sim.reset();
        if (step.printerRuns) {
            sim = std::make_unique<orbtest::SimProcess>("E1");
            ASSERT_TRUE(sim->running());
        }
        EXPECT_EQ(thread.SendCommand(send), step.sent);
        EXPECT_EQ(channel->IsOpen() != 0, step.open);
        if (step.printerRuns) {
            EXPECT_NE(channel->GetHandle(), before) << "a new connection";
            EXPECT_TRUE(answered());
        }
    }
    EXPECT_EQ(thread.StopThread(1), 1);
    EXPECT_EQ(thread.SendCommand(send), -1) << "no command channel once stopped";
}

// The directory iterator's own descriptor is counted as well. It is part of both counts, so
// comparing two results is still exact.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Bytes held by live heap blocks of every thread. Under AddressSanitizer its allocator serves the heap
// and glibc's statistics stay at zero, so the sanitizer's own count is taken.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The heap in use stays flat once the soak runs; the bound leaves room for the allocator, yet a status
// block lost per poll crosses it within 20 seconds.
constexpr long long kHeapGrowthBound = 32 * 1024;

// The 8 skips the length of "answers=". Without that field the result is -1, which no count of
// notices can equal.
long AnswersOf(orbtest::SimProcess& sim) {
    const std::string state = sim.State();
    const auto at = state.find("answers=");
    return at == std::string::npos ? -1 : std::atol(state.c_str() + at + 8);
}

// The worker polls every 100 ms (command 2) while the printer's scenario changes; every block handed
// out is announced exactly once, and neither the process's descriptors nor, after a warm-up, its heap grow.
TEST_F(StatusThread, SoakAtAHundredMillisecondsLosesAndRepeatsNothing) {
    const char* setting = std::getenv("ORB_SOAK_SECONDS");
    const int seconds = setting != nullptr ? std::atoi(setting) : ORB_SOAK_DEFAULT_SECONDS;
    const std::string scenario = root.path() + "/soak.txt";
    {
        std::ofstream file(scenario);
        // The looped lines bring the three statuses that the set at the end expects, so a phase
        // that no poll caught makes the test fail.
        file << "loop\n0.3 ready status=1000\n0.3 busy status=1002 activity=3 owner=@this\n0.3 out "
                "status=4008 activity=1\n";
    }
    SetTimer("LocalMonitoringTimer", "600");
    orbtest::SimProcess sim("E1", {"--scenario", scenario});
    ASSERT_TRUE(sim.running());
    CStatusThread thread;
    Start(thread);
    ASSERT_TRUE(PumpUntilStatus(1000));
    // Counted after the first status, when the channels are open, so the baseline includes the
    // worker's connections.
    const std::size_t descriptors = OpenDescriptors();
    // Room for every notice beforehand, so that what the test keeps does not count as growth.
    seen.reserve(seen.size() + static_cast<std::size_t>(seconds) * 20 + 100);
    const auto start = std::chrono::steady_clock::now();
    // The warm-up is 2 s for the default 20 s and half the time for short runs, for example 1 s of
    // 2.
    const auto warmedUp = start + std::chrono::seconds(std::min(2, seconds / 2));
    const auto end = start + std::chrono::seconds(seconds);
    std::optional<std::size_t> heapAfterWarmUp;
    while (std::chrono::steady_clock::now() < end) {
        // The result is ignored on purpose: -1 means that the previous command is still pending,
        // and that poll will come anyway.
        thread.ControlThread(CStatusThread::kPollNow);
        // The predicate is never true, so this pumps for the full 100 ms, which both paces the
        // polls and delivers their notices.
        PumpUntil([] { return false; }, 100);
        if (!heapAfterWarmUp && std::chrono::steady_clock::now() >= warmedUp)
            heapAfterWarmUp = HeapInUse();
    }
    const std::size_t heapAtEnd = HeapInUse();
    // Compared while the worker still runs; once it has stopped, its closed channels would lower
    // the count.
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // Let the last poll finish, then stop and take what is still queued.
    PumpUntil([] { return false; }, 300);
    thread.StopThread(1);
    PumpUntil([] { return false; }, 100);
    long notices = 0;
    std::set<int> statuses;
    // Device ID notices and the starting status are left out, as neither stands for a polled
    // block.
    for (const auto& s : seen)
        if (s.message == WM_STT_GET_STATUS && s.status != CStatusThread::kStarting) {
            ++notices;
            statuses.insert(s.status);
        }
    // Fewer notices than answers would mean a lost block, more a repeated one.
    EXPECT_EQ(notices, AnswersOf(sim)) << "one notice per block";
    // The thread keeps one block and its channels whatever the number of polls.
    ASSERT_TRUE(heapAfterWarmUp.has_value());
    // With blocks of 256 bytes and about ten polls a second, the 18 s after the warm-up would leak
    // about 180 * 256 = 46080 bytes, well over the bound of 32768.
    EXPECT_LT(static_cast<long long>(heapAtEnd) - static_cast<long long>(*heapAfterWarmUp), kHeapGrowthBound)
        << "heap in use grew over " << notices << " blocks";
    EXPECT_EQ(statuses, (std::set<int>{1000, 1002, 4008}));
    // Half of the nominal ten polls a second is enough, so a slow machine passes: a 20 s run needs
    // more than 100 notices.
    EXPECT_GT(notices, seconds * 5);
}

} // namespace
