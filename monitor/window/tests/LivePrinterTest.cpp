// The status window against a simulated printer behind the communication library: statuses polled by
// the real status thread, commands written on its command channel and the printer's answers read
// back, and a Monitor-mode run that ends by itself once printing is over.
#include "WindowFixture.h"

#include "monitor/startup/CRegistryKey.h"
#include "monitor/window/StatusWindowMessages.h"
#include "outside/printer-sim/testing/SimProcess.h"
#include "outside/twapi/TwApi.h"

#include "host/base/Paths.h"
#include "host/window/MessageApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// The library announces data on a channel with the message the window handles.
static_assert(WM_TWAPI_READ == TW_DATA_NOTICE);

namespace {

using windowtest::WindowFixture;

constexpr const char* kDriverKey = "Software\\NORVA\\ORB3\\Driver\\ORB Driver";
// Limit for one PumpUntil call. Each call starts its own 20 seconds, so a test with three waits
// may take up to a minute before it fails.
constexpr int kWaitMs = 20000;

// Drives the window from the test's own thread: the simulator supplies statuses, the status thread
// polls them, and PumpUntil delivers the resulting messages. Nothing reaches the window between
// two PumpUntil calls except what a test sends directly.
class LivePrinter : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The library directory and the driver value are both in place before StartPrinter
        // initializes the status thread.
        environment.Set("ORB_LIBRARY_PATH", TWAPI_DIRECTORY);
        CRegistryKey driver(host::HKEY_LOCAL_MACHINE, kDriverKey, 1);
        driver.WriteString("LocalMonitoringTimer", "1");
    }
    void TearDown() override {
        // The polling thread stops before the fixture is taken down, and the simulator goes last,
        // so no poll runs against a printer that teardown has already removed.
        thread.StopThread(1);
        WindowFixture::TearDown();
        sim.reset();
    }

    // Starts the printer (model NV5000, as the profile says) and the status thread polling it.
    void StartPrinter(const std::string& device, std::vector<std::string> settings = {}) {
        settings.push_back("model=NV5000");
        sim = std::make_unique<orbtest::SimProcess>(device, settings);
        ASSERT_TRUE(sim->running());
        // The port is routed to the simulated device before the thread is initialized, so polling
        // finds the running simulator behind it. The ASSERT macros need a function returning void,
        // so a failure is not passed back as a value.
        orbtest::RouteToSim("ORB1:", device, "Orb Printer");
        ASSERT_EQ(thread.Initialize(&profile), 1);
    }

    // Dispatches the window's messages until `done` holds; counts the statuses and command-channel
    // notices that pass. False when the printer never got there.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        // The condition is tested before each message. One that already holds returns without
        // dispatching anything, and otherwise the loop stops right after the message that
        // fulfilled it, leaving later ones queued.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            host::MSG msg{};
            // Peeking does not block, so the deadline is still checked when no message comes. The
            // null window takes messages for any window of this thread.
            if (!host::PeekMessageA(&msg, nullptr, 0, 0, host::PM_REMOVE)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (msg.message == WM_STT_GET_STATUS)
                ++statusesSeen;
            if (msg.message == WM_TWAPI_READ)
                ++answersSeen;
            host::DispatchMessageA(&msg);
        }
        return true;
    }
    int CurrentNumber() const {
        // -1 stands for no status yet, so waiting for a real number simply goes on.
        return dialog->m_pCurrentStatus ? static_cast<int>(StatusNumberOf(*dialog->m_pCurrentStatus)) : -1;
    }
    std::string StoredProtocolError() const {
        // Opened anew on each call, so a PumpUntil condition sees what the window has stored since
        // the last look.
        CRegistryKey key(host::HKEY_CURRENT_USER, "software\\NORVA\\ORB3\\ORBData");
        return key.ReadString("Orb Printer");
    }

    std::unique_ptr<orbtest::SimProcess> sim;
    // Both counters are running totals that are never set back: a test compares them with zero or
    // with a value it saved earlier.
    int statusesSeen = 0;
    int answersSeen = 0;
};

// The simulator takes the error in decimal and the window stores it as two hex digits: setting 15
// becomes "0Fh", 16 becomes "10h".
struct ProtocolErrorCase {
    const char* name;
    const char* setting;
    const char* stored;
    bool commandSent;
};

class ProtocolErrors : public LivePrinter, public ::testing::WithParamInterface<ProtocolErrorCase> {};

TEST_P(ProtocolErrors, AreStoredAndFromSixteenOnAnswered) {
    StartPrinter("W" + std::string(GetParam().setting), {std::string("protoerr=") + GetParam().setting});
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return StoredProtocolError() == GetParam().stored; }))
        << StoredProtocolError();
    // The command goes out after every accepted status; its answer comes long before three more polls.
    const int from = statusesSeen;
    // Ends on an answer or on three further statuses, whichever comes first. With from at 2 and no
    // answer, it ends when statusesSeen reaches 5, and the check below then finds answersSeen
    // still 0.
    ASSERT_TRUE(PumpUntil([&] { return answersSeen > 0 || statusesSeen >= from + 3; }));
    EXPECT_EQ(answersSeen > 0, GetParam().commandSent);
}

// 15 and 16 sit on either side of the limit for sending the command; 0 shows that the absence of
// an error is stored too.
INSTANTIATE_TEST_SUITE_P(Cases, ProtocolErrors,
                         ::testing::Values(ProtocolErrorCase{"None", "0", "Protocol error 00h", false},
                                           ProtocolErrorCase{"Fifteen", "15", "Protocol error 0Fh", false},
                                           ProtocolErrorCase{"Sixteen", "16", "Protocol error 10h", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The printer is switched off and comes back with a protocol error: the command the window sends for it
// reaches the printer on a reopened channel and is answered.
TEST_F(LivePrinter, TheProtocolErrorCommandReachesAPrinterThatWasSwitchedOffAndOn) {
    StartPrinter("WR");
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return CurrentNumber() == 1000; }));
    // The old process must end first. Assigning the new one directly would start it while the old
    // one still held the same device name.
    sim.reset();
    sim =
        std::make_unique<orbtest::SimProcess>("WR", std::vector<std::string>{"model=NV5000", "protoerr=16"});
    ASSERT_TRUE(sim->running());
    // The stored error shows that a status from the restarted printer has arrived. Route and
    // status thread are still those set up by StartPrinter.
    ASSERT_TRUE(PumpUntil([&] { return StoredProtocolError() == "Protocol error 10h"; }));
    EXPECT_TRUE(PumpUntil([&] { return answersSeen > 0; })) << "the printer answered";
}

// The status text serves twice: as the simulator's setting and, converted by atoi, as the number
// the window must show.
struct AutomaticCase {
    const char* name;
    const char* status;
    int stopperState;
};

class AutomaticCommands : public LivePrinter, public ::testing::WithParamInterface<AutomaticCase> {};

TEST_P(AutomaticCommands, GoOutWithTheStatusAndHoldIt) {
    StartPrinter(std::string("WA") + GetParam().status, {std::string("status=") + GetParam().status});
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return CurrentNumber() == std::atoi(GetParam().status); }));
    // No message is dispatched between the end of the wait and this check, so the state is the one
    // left by handling the status.
    EXPECT_EQ(dialog->m_Stopper.GetStopperState(), GetParam().stopperState);
    ASSERT_TRUE(PumpUntil([&] { return answersSeen > 0; })) << "the printer answered the automatic command";
}

INSTANTIATE_TEST_SUITE_P(Cases, AutomaticCommands,
                         ::testing::Values(AutomaticCase{"ServiceCall", "6123", 2},
                                           AutomaticCase{"TonerLow", "2004", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivePrinter, AControlButtonSendsItsCommandAndHoldsTheStatusUntilTheAnswer) {
    StartPrinter("WB", {"status=3000"});
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return CurrentNumber() == 3000; }));
    bands.status->buttons[0] = 1; // the 1650 button: printer command 3, then "printing"
    // Sending to a window of the same thread runs its handler before returning, so the checks
    // below need no pumping. Control 217 belongs to button slot 0, as 219 does to slot 2.
    host::SendMessageA(window, host::WM_COMMAND, 217, 0);
    EXPECT_EQ(CurrentNumber(), 1002) << "shown at once";
    EXPECT_EQ(bands.status->statuses.back(), 1002u);
    EXPECT_EQ(bands.status->buttonsEnabled, 0) << "no second press until a status comes";
    EXPECT_EQ(dialog->m_Stopper.GetStopperState(), 1);
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_Stopper.GetStopperState() == 0; }))
        << "the printer's answer to the command releases the held status";
    EXPECT_GT(answersSeen, 0);
    // The simulator stayed at 3000 throughout, so the next accepted status replaces the 1002 that
    // the button put up.
    ASSERT_TRUE(PumpUntil([&] { return CurrentNumber() == 3000; })) << "then the printer's own status";
}

TEST_F(LivePrinter, AButtonWhoseCommandCannotGoOutChangesNothing) {
    StartPrinter("WG", {"status=3000"});
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return CurrentNumber() == 3000; }));
    sim.reset(); // away, and the channel cannot be opened again
    bands.status->buttons[0] = 1;
    host::SendMessageA(window, host::WM_COMMAND, 217, 0);
    EXPECT_EQ(bands.status->buttonsEnabled, 1) << "the buttons are back";
    EXPECT_EQ(dialog->m_Stopper.GetStopperState(), 0) << "no answer to wait for";
    EXPECT_EQ(CurrentNumber(), 3000) << "no outcome of a command that never went out";
}

TEST_F(LivePrinter, AStatusThatKeepsItsNumberIsNotRetargeted) {
    StartPrinter("WK", {"status=3000"});
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return CurrentNumber() == 3000; }));
    // Set on the status object now shown. No messages are pumped before the press, so no newly
    // polled status can take its place.
    dialog->m_pCurrentStatus->row.flags |= kFlagKeepStatusAfterCommand;
    bands.status->buttons[0] = 1;
    host::SendMessageA(window, host::WM_COMMAND, 217, 0);
    EXPECT_EQ(CurrentNumber(), 3000);
    EXPECT_EQ(dialog->m_Stopper.GetStopperState(), 1) << "the command was sent";
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_Stopper.GetStopperState() == 0; }));
}

TEST_F(LivePrinter, TheResetButtonResetsThePrinter) {
    // Error 7 is below sixteen, so no automatic command goes out for it and the later change to
    // 00h comes from the button.
    StartPrinter("WR", {"protoerr=7"});
    Open(COrbDialog::kStartExpanded);
    ASSERT_TRUE(PumpUntil([&] { return StoredProtocolError() == "Protocol error 07h"; }));
    bands.status->buttons[2] = 4; // the cancel button the view adds
    host::SendMessageA(window, host::WM_COMMAND, 219, 0);
    EXPECT_EQ(bands.status->buttonsEnabled, 1) << "the buttons are back at once";
    // Unlike the command button in slot 0, the reset leaves no status held.
    EXPECT_EQ(dialog->m_Stopper.GetStopperState(), 0);
    ASSERT_TRUE(PumpUntil([&] { return StoredProtocolError() == "Protocol error 00h"; }))
        << "the reset cleared the printer's protocol error";
}

TEST_F(LivePrinter, AMonitorModeRunEndsByItselfOncePrintingIsOver) {
    SetProfileLines("TIMEOUT=1\r\nTimeOutCount=2\r\n");
    const std::string scenario = host::ResolvePath("C:\\printing.txt");
    // The temporary stream closes at the end of this statement, so the scenario is completely
    // written before the simulator starts reading it.
    std::ofstream(scenario)
        << "once\n2 printing status=1002 activity=3 owner=@this\n1 ready status=1000 activity=1\n";
    StartPrinter("WM", {"--scenario", scenario});
    ASSERT_EQ(monitor->Startup(CMonitor::kMonitorMode), 1);
    dialog = std::make_unique<COrbDialog>(nullptr, windowtest::MakeFakeViews(&bands));
    // DoModal runs its own message loop until the run ends, so neither kWaitMs nor the message
    // counters apply here. The checks afterwards rely on the statuses the fake view recorded, in
    // order.
    const int result = dialog->DoModal(COrbDialog::kStartHidden, &profile, &thread, monitor.get());
    EXPECT_TRUE(result == 1 || result == 2) << result;
    const std::vector<host::DWORD>& seen = bands.status->statuses;
    // Must be fatal: back() below needs at least one element.
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 1002u), seen.end()) << "it saw the printing";
    EXPECT_EQ(seen.back(), 1000u) << "and ended on the ready printer";
    EXPECT_EQ(thread.GetNotifyWindow(), nullptr);
}

} // namespace
