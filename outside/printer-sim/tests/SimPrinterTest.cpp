// Tests of the simulated printer: answers, channels, misbehaving peers, scenarios, orbsim's commands, jobs.
#include "outside/printer-sim/SimPrinter.h"

#include "outside/printer-sim/SimProtocol.h"
#include "outside/printer-sim/testing/SimProcess.h"

#include "host/spooler/Spooler.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>

namespace {

using orbsim::FrameKind;

// A printer served on a thread of the test.
class ServedPrinter {
public:
    // Opens the stream before the thread starts, so a test can connect as soon as the object
    // exists. The outcome is only stored, because GoogleTest's ASSERT macros cannot be used in a
    // constructor; each test asserts listening() itself where it matters. Serve returns after at
    // most 20 ms of waiting, which bounds how long a stop goes unnoticed.
    explicit ServedPrinter(orbsim::PrinterState state = {}) : printer_("T1", std::move(state)) {
        std::string error;
        listening_ = printer_.Listen(&error);
        thread_ = std::thread([this] {
            while (!stop_)
                printer_.Serve(20);
        });
    }
    // The thread uses printer_ and stop_, so it must have ended before the members are destroyed.
    // Destroying a thread that was not joined would also end the whole test program.
    ~ServedPrinter() {
        stop_ = true;
        thread_.join();
    }
    bool listening() const { return listening_; }
    orbsim::SimPrinter& printer() { return printer_; }

private:
    orbsim::SimPrinter printer_;
    bool listening_ = false;
    // Atomic because the test's thread writes it while the serving thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Returns 12345 when no answer comes, a number no test here expects, so a missing answer fails the
// comparison at the call. The answer text then keeps its old content.
std::int32_t AskResult(FrameKind kind, const std::string& body, std::string* answer) {
    std::int32_t result = 12345;
    if (!orbsim::Ask("T1", kind, body, 2000, &result, answer))
        return 12345;
    return result;
}

// Asks every kind of question that needs no attached channel, in one sequence on one printer. Each
// ask uses its own connection, so later results depend on settings that an earlier one left in the
// printer.
TEST(SimPrinter, AnswersDeviceIdChannelsStatusAndSettings) {
    orbtest::TempRoot root;
    ServedPrinter served;
    ASSERT_TRUE(served.listening());
    std::string answer;
    EXPECT_EQ(AskResult(FrameKind::DeviceId, {}, &answer), 0);
    EXPECT_NE(answer.find("MDL:ORB Page 1;"), std::string::npos);
    // The result counts the channels here, while for Status below it is the length of the block.
    EXPECT_EQ(AskResult(FrameKind::Channels, {}, &answer), 1);
    EXPECT_EQ(AskResult(FrameKind::Status, orbsim::U32(0x10000006), &answer), 256);
    EXPECT_EQ(answer.size(), 256u);
    EXPECT_EQ(AskResult(FrameKind::Status, orbsim::U32(4), &answer), -1)
        << "a local printer has no channel 4";
    EXPECT_EQ(AskResult(FrameKind::Set, "status=4008\nreply=unavailable\n", &answer), 0);
    // The same question gets three kinds of result depending on the reply setting: 256 with a
    // block, -17 for unavailable and 0 for none.
    EXPECT_EQ(AskResult(FrameKind::Status, orbsim::U32(0x10000006), &answer), -17);
    EXPECT_EQ(AskResult(FrameKind::Set, "reply=none\n", &answer), 0);
    EXPECT_EQ(AskResult(FrameKind::Status, orbsim::U32(0x10000006), &answer), 0);
    // 300 does not fit the range 0 to 255, so the result is -1 and the text names the setting and
    // its limits.
    EXPECT_EQ(AskResult(FrameKind::Set, "toner=300\n", &answer), -1);
    EXPECT_EQ(answer, "toner: between 0 and 255");
    EXPECT_EQ(AskResult(FrameKind::State, {}, &answer), 0);
    // The status set three requests earlier is still there, after the other changes and the
    // refused one.
    EXPECT_NE(answer.find("status=4008\n"), std::string::npos);
}

// Uses the stream directly instead of Ask, because the connection has to stay open after the
// answer to Attach.
TEST(SimPrinter, AnAttachedChannelCarriesCommandsAndTheirAnswers) {
    orbtest::TempRoot root;
    ServedPrinter served;
    host::LocalStream channel = host::LocalStream::Connect(orbsim::StreamName("T1"));
    ASSERT_TRUE(orbsim::WriteFrame(channel, FrameKind::Attach, orbsim::U32(0x10000006), 1000));
    FrameKind kind;
    std::string body;
    // Reading the answer first keeps the order certain: the next frame on this stream can then
    // only belong to the command.
    ASSERT_EQ(orbsim::ReadFrame(channel, &kind, &body, 2000), 1);
    EXPECT_EQ(orbsim::ReadU32(body, 0), 0u);
    const std::string block("\xFF\x77\xC3\x02", 4); // command 2, id 0x77
    ASSERT_TRUE(orbsim::WriteFrame(channel, FrameKind::Send, block, 1000));
    ASSERT_EQ(orbsim::ReadFrame(channel, &kind, &body, 2000), 1);
    EXPECT_EQ(kind, FrameKind::Data);
    ASSERT_GT(body.size(), 16u);
    // The second byte repeats the id from the command, which lets a client match an answer to what
    // it sent.
    EXPECT_EQ(static_cast<unsigned char>(body[1]), 0x77u);
}

// Two hundred peers send random bytes and disconnect, then one stalls while still connected. The
// one proof needed is that an ordinary question is still answered afterwards.
TEST(SimPrinter, PeersThatSendGarbageOrStallAreDroppedAndOthersStillServed) {
    orbtest::TempRoot root;
    ServedPrinter served;
    // A fixed seed, so that each run sends the same bytes.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        host::LocalStream peer = host::LocalStream::Connect(orbsim::StreamName("T1"));
        std::string junk(1 + random() % 64, '\0');
        for (char& c : junk)
            c = static_cast<char>(random());
        // Every third round announces 0xFFFFFFFF bytes, far above kMaxFrame, which must be turned
        // down by its length alone. The other rounds start with whatever length the random bytes
        // spell.
        if (round % 3 == 0)
            junk = orbsim::U32(0xFFFFFFFF) + junk; // a frame far too large
        // The result is ignored, since the printer may drop the peer before all of it is written.
        peer.WriteAll(junk.data(), junk.size(), 200);
    }
    // One peer stops in the middle of a frame and stays connected.
    host::LocalStream stalled = host::LocalStream::Connect(orbsim::StreamName("T1"));
    // Two of the four length bytes. The count is explicit because the second byte is zero, and the
    // stream stays in scope, so the peer is still connected during the question below.
    stalled.WriteAll("\x10\x00", 2, 200);
    std::string answer;
    EXPECT_EQ(AskResult(FrameKind::DeviceId, {}, &answer), 0) << "the printer still answers";
}

// Watches the timeline from outside by asking for the state every 10 ms, much more often than the
// steps of 150 ms change.
TEST(SimPrinter, ScenarioStepsChangeTheStateInTurnAndLoop) {
    orbtest::TempRoot root;
    ServedPrinter served;
    orbsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(
        orbsim::ParseScenario("loop\n0.15 ready status=1000\n0.15 busy status=1002\n", &scenario, &error));
    served.printer().SetScenario(std::move(scenario));
    std::set<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int changes = 0;
    std::string last;
    // Ends as soon as four changes are seen; the 5 s only limit a run that has gone wrong.
    while (std::chrono::steady_clock::now() < deadline && changes < 4) {
        std::string answer;
        AskResult(FrameKind::State, {}, &answer);
        // Cuts the one line that starts at "step=" out of the answer, without its newline.
        const std::string step = answer.substr(answer.find("step="), answer.find('\n', answer.find("step=")) -
                                                                         answer.find("step="));
        // last starts out empty, so the first step seen counts as a change too. Four changes are
        // therefore ready, busy, ready, busy, while a timeline without a loop would stop at two.
        if (step != last) {
            ++changes;
            last = step;
            // Joins the label with the status from the same answer. A step shown with the other
            // step's status would add a third entry and fail the comparison with the set below.
            seen.insert(step + (answer.find("status=1002\n") != std::string::npos ? "/1002" : "/1000"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(changes, 4) << "ready, busy, ready again: the timeline loops";
    EXPECT_EQ(seen, (std::set<std::string>{"step=ready/1000", "step=busy/1002"}));
}

// The program itself: its commands against a running printer, and its errors.
int RunOrbsim(const std::string& arguments, std::string* out) {
    // Error output is merged into the pipe, so the messages on stderr can be compared as well.
    FILE* pipe = popen((std::string("\"") + ORBSIM_PROGRAM + "\" " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    out->clear();
    // Reads to the end before pclose, so the program cannot block on a full pipe.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out->append(buffer, n);
    // pclose returns a wait status; the macro takes the exit code out of it.
    return WEXITSTATUS(pclose(pipe));
}

// Runs the real program several times against one printer process, so what set changes has to be
// seen by a separate status command.
TEST(OrbsimProgram, SetAndStatusTalkToARunningPrinterAndErrorsExitWithOne) {
    orbtest::TempRoot root;
    orbtest::SimProcess sim("P1", {"--model", "ORB Page 9", "--network"});
    ASSERT_TRUE(sim.running());
    std::string out;
    EXPECT_EQ(RunOrbsim("set P1 status=3001 owner=PC7", &out), 0) << out;
    EXPECT_EQ(RunOrbsim("status P1", &out), 0);
    EXPECT_NE(out.find("status=3001\n"), std::string::npos) << out;
    EXPECT_NE(out.find("model=ORB Page 9\n"), std::string::npos);
    EXPECT_NE(out.find("network=1\n"), std::string::npos);
    EXPECT_EQ(RunOrbsim("--help", &out), 0);
    EXPECT_EQ(out.rfind("usage: orbsim", 0), 0u);
    // The third case fails because P1 is already being served. The last one names an unused
    // device, so only the unreadable file can stop it.
    struct Case {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"set P1 toner=x", "orbsim: toner: not a number: x\n"},
        {"status NOPE", "orbsim: NOPE: no simulated printer answers\n"},
        {"run P1", "orbsim: cannot listen on "},
        {"run P2 --scenario /nonexistent/file", "orbsim: cannot read /nonexistent/file\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunOrbsim(c.arguments, &out), 1) << c.arguments;
        // rfind from position 0 tests for a prefix, which leaves the rest of the "cannot listen
        // on" message open.
        EXPECT_EQ(out.rfind(c.error, 0), 0u) << c.arguments << " -> " << out;
    }
}

} // namespace

namespace {

// Follows one job from the queue to its removal by watching the printer's state. While it prints,
// the state shows its pages, a busy status and the sending computer as owner; afterwards the
// earlier status and the empty owner return.
TEST(SimPrinterJobs, PrintsAQueuedJobAsItsOwnersAndRemovesIt) {
    orbtest::TempRoot root;
    // Creates the spooler printer whose queue is opened next and later handed to the simulated
    // printer.
    orbtest::RouteToSim("SIM1:", "T1", "Job Printer");
    host::HANDLE queue = nullptr;
    ASSERT_TRUE(host::OpenPrinterA("Job Printer", &queue, nullptr));
    const char data[] = "%PDF";
    // Queued before the printer exists, so the job is already waiting when the printer starts to
    // look.
    ASSERT_NE(host::SubmitJobAs(queue, "report", "\\\\OTHERPC", "bob", 2, data, sizeof data), 0u);
    orbsim::PrinterState state;
    // 150 ms per page keeps each page visible for many polls of 10 ms.
    state.Set("pagems=150");
    ServedPrinter served(std::move(state));
    served.printer().SetSpoolerPrinter("Job Printer");
    std::string answer;
    // Polls until the text appears or 5 s pass. The matching state stays in answer, so the checks
    // that follow look at the same moment and not at a later one.
    auto waitFor = [&](const char* text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            AskResult(FrameKind::State, {}, &answer);
            if (answer.find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    ASSERT_TRUE(waitFor("page=1/2\n")) << answer;
    EXPECT_NE(answer.find("status=1002\n"), std::string::npos);
    EXPECT_NE(answer.find("owner=\\\\OTHERPC\n"), std::string::npos);
    EXPECT_TRUE(waitFor("page=2/2\n"));
    // Waited for only after page 2 was seen, because 1000 is also the status before the job starts
    // and would match too early.
    ASSERT_TRUE(waitFor("status=1000\n")) << "the printer shows what it showed before";
    EXPECT_NE(answer.find("owner=\n"), std::string::npos);
    host::DWORD needed = 0, returned = 0;
    // With no buffer, EnumJobsA only reports the bytes it would need, and an empty queue needs 0.
    host::EnumJobsA(queue, 0, 10, 1, nullptr, 0, &needed, &returned);
    EXPECT_EQ(needed, 0u) << "the finished job left the queue";
    host::ClosePrinter(queue);
}

} // namespace
