// Monitor mode: the keep-monitoring decision after each status and the quit timer's ticks, against the
// spooler of a private root and a window of the test's thread.
#include "monitor/engine/CMonitor.h"

#include "monitor/engine/tests/MonitorFixture.h"

#include "host/window/MessageApi.h"
#include "host/window/Messages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using enginetest::MonitorFixture;
using enginetest::Queue;

// Ticks are counted from 1, so 0 is free to stand for no quit.
constexpr int kNever = 0;
// Goes past the latest quit a row expects, tick 12; no quit means none within these 15 calls.
constexpr int kTicksTried = 15;

// One row of the tick table: what ChkTimeout is given and finds, and the tick on which it should
// answer 1.
struct TickCase {
    const char* name;
    int category;
    Queue queue;
    // The rows use 0 and 1 for not printing, 2 for printing and 3 for a suspended print.
    int printing = 1;
    const char* timeOutCount = nullptr; // profile values; null keeps the default
    const char* readyErrCount = nullptr;
    // With kNever, timerLeft tells two outcomes apart: false when the timer is stopped and
    // monitoring goes on, true when the ticks leave it running.
    int quitsOnTick = kNever;
    bool timerLeft = false; // the quit timer still runs after the ticks
};

// GoogleTest prints a failing row through this operator; without it the report would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TickCase& c) {
    return out << c.name;
}

// Short rows rely on the defaults: printing 1, no profile values, no quit and a stopped timer. A
// limit set to a small number quits two ticks after it: "4" on tick 6, "2" on tick 4. For a
// warning with an empty queue the limit reached first decides, so LongWarning raises the ready
// limit to "20" to let the "4" of TimeOutCount act. With unreadable jobs the ready limit plays no
// part.
const TickCase kTickCases[] = {
    {"ReadyIdleQuitsOnTheThirdTick", 0, Queue::Empty, 1, nullptr, nullptr, 3},
    {"CommunicationErrorQuitsLikeReady", 3, Queue::Empty, 1, nullptr, nullptr, 3},
    {"NotPrintingZeroQuitsLikeIdle", 0, Queue::Empty, 0, nullptr, nullptr, 3},
    {"StatusCheckJobCountsAsNoJob", 0, Queue::StatusCheckJob, 1, nullptr, nullptr, 3},
    {"ReadyLimitFromTheProfileFile", 0, Queue::Empty, 1, nullptr, "4", 6},
    {"WarningFollowsTheReadyLimitFirst", 1, Queue::Empty, 1, nullptr, nullptr, 3},
    {"LongWarningQuitsOnTheWarningLimit", 1, Queue::Empty, 1, "4", "20", 6},
    {"ErrorNeverQuitsAndStopsTheTimer", 2, Queue::Empty},
    {"UnknownCategoryNeverQuits", 4, Queue::Empty, 1, nullptr, nullptr, kNever, true},
    {"QueuedJobStopsTheTimer", 0, Queue::OneJob},
    {"StatusCheckJobBesideAPrintIsAJob", 0, Queue::TwoJobs},
    {"PausedQueueStopsTheTimer", 0, Queue::Paused},
    {"PrintingIsNoTick", 0, Queue::Empty, 2, nullptr, nullptr, kNever, true},
    {"SuspendedPrintCountsTicks", 0, Queue::Empty, 3, nullptr, nullptr, 3},
    {"UnreadableJobsQuitOnTheCountLimit", 0, Queue::Missing, 1, nullptr, nullptr, 12},
    {"UnreadableJobsWithWarningUseTheCountLimit", 1, Queue::Missing, 1, "2", nullptr, 4},
    {"NegativeLimitIsHugeAndNeverQuits", 0, Queue::Empty, 1, nullptr, "-1", kNever, true},
};

class QuitTicks : public MonitorFixture, public ::testing::WithParamInterface<TickCase> {};

TEST_P(QuitTicks, TickOfTheQuitSequence) {
    const TickCase& c = GetParam();
    Prepare(c.queue);
    if (c.timeOutCount != nullptr)
        SetProfileValue("TimeOutCount", c.timeOutCount);
    if (c.readyErrCount != nullptr)
        SetProfileValue("TimeOutCountReadyErr", c.readyErrCount);
    host::HWND window = MakeWindow();
    CMonitor monitor(&profile);
    monitor.m_bMonitorMode = 1;
    // The quit timer runs, as ChkKeepMonitor leaves it for an idle printer.
    monitor.m_nQuitTimer = host::SetTimer(window, CMonitor::kQuitTimerId, 60000, nullptr);
    ASSERT_EQ(monitor.m_nQuitTimer, CMonitor::kQuitTimerId);

    // The period of 60000 ms keeps the real timer from firing during the test; the loop makes the
    // ticks by calling ChkTimeout itself.
    int quitTick = kNever;
    for (int tick = 1; tick <= kTicksTried && quitTick == kNever; ++tick) {
        if (monitor.ChkTimeout(window, c.category, c.printing) == 1)
            quitTick = tick;
    }
    EXPECT_EQ(quitTick, c.quitsOnTick);
    EXPECT_EQ(monitor.m_nQuitTimer != 0, c.timerLeft);
    // The stored id and the window's timer are checked separately, as clearing m_nQuitTimer alone
    // would leave the timer ticking.
    EXPECT_EQ(TimerRuns(window, CMonitor::kQuitTimerId), c.timerLeft);
    // Ticks left over from a stopped timer would shorten the next countdown.
    if (!c.timerLeft) {
        EXPECT_EQ(monitor.m_nQuitTicks, 0u);
    }
}

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, QuitTicks, ::testing::ValuesIn(kTickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One row for a single ChkKeepMonitor call: the state before it, its arguments and settings, then
// the expected results.
struct KeepCase {
    const char* name;
    int monitorMode;
    int previousPrinting;
    int category;
    int notify;
    int printing;
    Queue queue;
    const char* timeout; // "TIMEOUT"
    bool timerBefore;    // the quit timer runs before the call
    int answer;
    bool timerAfter;
    int printComplete;
    const char* getPrnInfo = nullptr;
};

std::ostream& operator<<(std::ostream& out, const KeepCase& c) {
    return out << c.name;
}

// A print counts as finished when previous is 2 and printing is 1; 2 followed by 0 does not count.
// After a finish the answer is 0 when notify is 0 and the queue is empty or unreadable, or when
// GetPrnInfo is "1". With notify 1 monitoring otherwise goes on without a timer, and with notify 0
// and a job left it goes on with one.
const KeepCase kKeepCases[] = {
    // name, mode, previous, category, notify, printing, queue, TIMEOUT, timer before -> answer, timer,
    // complete
    {"StatusWindowModeAnswersNoAndStartsNoTimer", 0, 1, 0, 1, 1, Queue::Empty, "5", false, 0, false, 0},
    {"IdleReadyPrinterStartsTheQuitTimer", 1, 1, 0, 1, 1, Queue::Empty, "5", false, 1, true, 0},
    {"ZeroTimeoutStartsNoTimer", 1, 1, 0, 1, 1, Queue::Empty, "0", false, 1, false, 0},
    {"RunningTimerIsLeftRunning", 1, 1, 0, 1, 1, Queue::Empty, "5", true, 1, true, 0},
    {"WarningIsNoError", 1, 1, 1, 1, 1, Queue::Empty, "5", false, 1, true, 0},
    {"CommunicationErrorIsNoError", 1, 1, 3, 1, 1, Queue::Empty, "5", false, 1, true, 0},
    {"UnknownCategoryIsNoError", 1, 1, 4, 1, 1, Queue::Empty, "5", false, 1, true, 0},
    {"PrintingStopsTheTimer", 1, 1, 0, 1, 2, Queue::Empty, "5", true, 1, false, 0},
    {"SuspendedPrintStopsTheTimer", 1, 1, 0, 1, 3, Queue::Empty, "5", true, 1, false, 0},
    {"ErrorStopsTheTimer", 1, 1, 2, 1, 1, Queue::Empty, "5", true, 1, false, 0},
    {"QueuedJobStopsTheTimer", 1, 1, 0, 1, 1, Queue::OneJob, "5", true, 1, false, 0},
    {"PausedQueueStopsTheTimer", 1, 1, 0, 1, 1, Queue::Paused, "5", true, 1, false, 0},
    {"StatusCheckJobIsNoJob", 1, 1, 0, 1, 1, Queue::StatusCheckJob, "5", false, 1, true, 0},
    {"FinishedPrintUnnoticedWithEmptyQueueEnds", 1, 2, 0, 0, 1, Queue::Empty, "5", false, 0, false, 1},
    {"FinishedPrintNotifiedGoesOnWithoutTimer", 1, 2, 0, 1, 1, Queue::Empty, "5", false, 1, false, 1},
    {"FinishedPrintWithJobsLeftStartsTheTimer", 1, 2, 0, 0, 1, Queue::OneJob, "5", false, 1, true, 1},
    {"FinishedPrintWithUnreadableJobsEnds", 1, 2, 0, 0, 1, Queue::Missing, "5", false, 0, false, 1},
    {"FinishedPrintEndsWhenPrinterInfoIsWanted", 1, 2, 0, 1, 1, Queue::Empty, "5", false, 0, false, 1, "1"},
    {"PrintingToNotPrintingZeroIsNoFinish", 1, 2, 0, 0, 0, Queue::Empty, "5", false, 1, true, 0},
    {"FinishedPrintDuringAnErrorIsSeen", 1, 2, 2, 1, 1, Queue::Empty, "5", true, 1, false, 1},
};

class KeepMonitor : public MonitorFixture, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepMonitor, AnswerTimerAndFinishedPrint) {
    const KeepCase& c = GetParam();
    Prepare(c.queue);
    SetProfileValue("TIMEOUT", c.timeout);
    if (c.getPrnInfo != nullptr)
        SetProfileValue("GetPrnInfo", c.getPrnInfo);
    host::HWND window = MakeWindow();
    CMonitor monitor(&profile);
    monitor.m_bMonitorMode = c.monitorMode;
    monitor.m_nPrevPrinting = c.previousPrinting;
    if (c.timerBefore) {
        monitor.m_nQuitTimer = host::SetTimer(window, CMonitor::kQuitTimerId, 60000, nullptr);
        // Starts from a count other than 0, so that the reset on stopping the timer can be seen.
        monitor.m_nQuitTicks = 2;
    }

    // The 0 and 1 after printing say that the status is not a repeat of the last one and that it
    // was read.
    EXPECT_EQ(monitor.ChkKeepMonitor(c.category, c.notify, c.printing, 0, 1, window), c.answer);
    EXPECT_EQ(monitor.IsKeepMonitor(), c.answer);
    EXPECT_EQ(monitor.m_bPrintComplete, c.printComplete);
    EXPECT_EQ(monitor.m_nQuitTimer != 0, c.timerAfter);
    EXPECT_EQ(TimerRuns(window, CMonitor::kQuitTimerId), c.timerAfter);
    if (c.timerBefore && !c.timerAfter) {
        EXPECT_EQ(monitor.m_nQuitTicks, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepMonitor, ::testing::ValuesIn(kKeepCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MonitorMode : public MonitorFixture {
protected:
    // The monitored printer idle in the spooler, the quit timer period set; answers the status window.
    host::HWND IdlePrinter(const char* timeout) {
        Prepare(Queue::Empty);
        SetProfileValue("TIMEOUT", timeout);
        return MakeWindow();
    }
};

// The stored 2 has to outlive the suspended and the unread status, because the end of a print is
// recognised by a 2 followed by a 1.
TEST_F(MonitorMode, PreviousPrintingStateSkipsSuspendedAndUnreadStatuses) {
    Prepare(Queue::Empty);
    host::HWND window = MakeWindow();
    CMonitor monitor(&profile);
    monitor.m_bMonitorMode = 1;
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 0, 2, 0, 1, window), 1);
    EXPECT_EQ(monitor.m_nPrevPrinting, 2);
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 0, 3, 1, 1, window), 1); // suspended: not stored
    EXPECT_EQ(monitor.m_nPrevPrinting, 2);
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 0, 0, 1, 0, window), 1); // no status read: not stored
    EXPECT_EQ(monitor.m_nPrevPrinting, 2);
    // Two calls in a row passed 1 as the fourth argument and both count, even the one whose status
    // was not read; the 0 in the next call resets the count.
    EXPECT_EQ(monitor.m_nSameStatusCount, 2);
    // The print ends: unnoticed and with an empty queue, monitoring is over at once.
    EXPECT_EQ(monitor.ChkKeepMonitor(0, 0, 1, 0, 1, window), 0);
    EXPECT_EQ(monitor.m_nPrevPrinting, 1);
    EXPECT_EQ(monitor.m_nSameStatusCount, 0);
}

TEST_F(MonitorMode, ResumeSwitchesAStatusWindowToMonitorModeAndRestartsTheTimer) {
    host::HWND window = IdlePrinter("5");
    CMonitor monitor(&profile);
    monitor.m_nPrevPrinting = 2;
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 1, 1, 0, 1, window), 0);
    EXPECT_FALSE(TimerRuns(window, CMonitor::kQuitTimerId));
    // Set by hand so that the check after ResumeMon shows it being cleared.
    monitor.m_bPrintComplete = 1;

    EXPECT_EQ(monitor.ResumeMon(window), 1);
    EXPECT_EQ(monitor.m_bMonitorMode, 1);
    EXPECT_EQ(monitor.IsKeepMonitor(), 1);
    EXPECT_EQ(monitor.m_bPrintComplete, 0);
    // A 2 left here would make the next call, with printing 1 and notify 1, see a finished print
    // and start no timer.
    EXPECT_EQ(monitor.m_nPrevPrinting, 1);
    EXPECT_EQ(monitor.m_nQuitTimer, 0u); // none ran, none is started
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 1, 1, 0, 1, window), 1);
    ASSERT_EQ(monitor.m_nQuitTimer, CMonitor::kQuitTimerId);

    // A running timer starts over with no ticks counted.
    ASSERT_EQ(monitor.ChkTimeout(window, 0, 1), 0);
    ASSERT_EQ(monitor.ChkTimeout(window, 0, 1), 0);
    // Two ticks are counted by now and the default limits quit on the third, so the resume must
    // put the count back to 0.
    EXPECT_EQ(monitor.ResumeMon(window), 1);
    EXPECT_EQ(monitor.m_nQuitTicks, 0u);
    EXPECT_EQ(monitor.m_nQuitTimer, CMonitor::kQuitTimerId);
    EXPECT_TRUE(TimerRuns(window, CMonitor::kQuitTimerId));
}

TEST_F(MonitorMode, CleanUpStopsTheQuitTimer) {
    host::HWND window = IdlePrinter("5");
    CMonitor monitor(&profile);
    monitor.m_bMonitorMode = 1;
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 1, 1, 0, 1, window), 1);
    // Without a running timer the checks after CleanUp would pass without proving anything.
    ASSERT_NE(monitor.m_nQuitTimer, 0u);
    EXPECT_EQ(monitor.CleanUp(window), 1);
    EXPECT_EQ(monitor.m_nQuitTimer, 0u);
    EXPECT_FALSE(TimerRuns(window, CMonitor::kQuitTimerId));
}

TEST_F(MonitorMode, NoProfileFileMeansNoQuitTimer) {
    host::HWND window = IdlePrinter("5");
    // Emptied after IdlePrinter stored "5", so the setting can no longer be reached. GetTimeoutNum
    // then gives 0, which like TIMEOUT "0" starts no timer while monitoring goes on.
    profile.m_szProfilePath[0] = '\0';
    CMonitor monitor(&profile);
    monitor.m_bMonitorMode = 1;
    EXPECT_EQ(monitor.GetTimeoutNum(), 0);
    EXPECT_EQ(monitor.IsNeedExtInfo(profile.m_szProfilePath), 0);
    EXPECT_EQ(monitor.ChkKeepMonitor(0, 1, 1, 0, 1, window), 1);
    EXPECT_EQ(monitor.m_nQuitTimer, 0u);
}

// The quit timer's real ticks, each answered by ChkTimeout as the status window does: with a period of
// one second and the usual limits, an idle printer's hidden monitor ends on the third tick.
TEST_F(MonitorMode, RealQuitTimerEndsAnIdleMonitorOnTheThirdTick) {
    host::HWND window = IdlePrinter("1");
    CMonitor monitor(&profile);
    monitor.m_bMonitorMode = 1;
    ASSERT_EQ(monitor.ChkKeepMonitor(0, 0, 1, 0, 1, window), 1);
    ASSERT_EQ(monitor.m_nQuitTimer, CMonitor::kQuitTimerId);
    int ticks = 0;
    host::MSG msg;
    // GetMessageA blocks, so the loop has to end once the timer is gone, or it would wait for a
    // tick that cannot come. It returns 0 for WM_QUIT and -1 on failure. The bound of ten ticks
    // ends the run if no quit is answered.
    while (monitor.m_nQuitTimer != 0 && ticks < 10 && host::GetMessageA(&msg, window, 0, 0) > 0) {
        // The quit timer's messages go straight to ChkTimeout and are not dispatched; wParam of
        // WM_TIMER holds the timer id.
        if (msg.message != host::WM_TIMER || msg.wParam != CMonitor::kQuitTimerId) {
            host::DispatchMessageA(&msg);
            continue;
        }
        ++ticks;
        if (monitor.ChkTimeout(window, 0, 1) == 1)
            break;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(monitor.m_nQuitTimer, 0u);
    EXPECT_FALSE(TimerRuns(window, CMonitor::kQuitTimerId));
}

} // namespace
