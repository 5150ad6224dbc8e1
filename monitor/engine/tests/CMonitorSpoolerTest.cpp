// What the monitor controller reads from the spooler: paused queues and job states, for local printers
// and for printers connected through a share on a server.
#include "monitor/engine/CMonitor.h"

#include "monitor/engine/tests/MonitorFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace {

using enginetest::MonitorFixture;
using enginetest::Queue;

struct JobCase {
    const char* name;
    Queue queue;
    // The expected answer of ChkSpoolerJob: 0 for no job, 1 for at least one, kPrinterNotOpened
    // when the spooler does not have the printer.
    int state;
};

std::ostream& operator<<(std::ostream& out, const JobCase& c) {
    return out << c.name;
}

// A status check does not count as a job: alone in the queue it gives 0, and beside a print the
// print makes it 1. A pause by itself does not count either.
const JobCase kJobCases[] = {
    {"EmptyQueueHasNoJobs", Queue::Empty, 0},
    {"OnePrintIsAJob", Queue::OneJob, 1},
    {"LoneStatusCheckIsNoJob", Queue::StatusCheckJob, 0},
    {"StatusCheckBesideAPrintIsAJob", Queue::TwoJobs, 1},
    {"PausedEmptyQueueHasNoJobs", Queue::Paused, 0},
    {"MissingPrinterCannotBeOpened", Queue::Missing, CMonitor::kPrinterNotOpened},
};

class JobState : public MonitorFixture, public ::testing::WithParamInterface<JobCase> {};

TEST_P(JobState, OfTheMonitoredPrinter) {
    Prepare(GetParam().queue);
    CMonitor monitor(&profile);
    EXPECT_EQ(monitor.ChkSpoolerJob(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobState, ::testing::ValuesIn(kJobCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer "Office Link" on this computer whose port is the share "\\SERVER\Office"; the spooler answers
// for the server's queue "Office" itself.
struct ShareCase {
    const char* name;
    const char* printer;
    const char* port;
    int localJobs;
    int serverJobs;
    // Decides whether the server's queue is asked: with one job there and none here, "NT" gives 1
    // and "WINDOWS" gives 0.
    const char* platform; // ORB_WINPLATFORM
    int state;
};

std::ostream& operator<<(std::ostream& out, const ShareCase& c) {
    return out << c.name;
}

// The last three rows each change one thing in the first row and expect 0 despite the job on the
// server: the platform, a local port, or a port that starts with one backslash instead of two.
const ShareCase kShareCases[] = {
    {"JobsOnTheServerCount", "Office Link", "\\\\SERVER\\Office", 0, 1, "NT", 1},
    {"NoJobsAnywhere", "Office Link", "\\\\SERVER\\Office", 0, 0, "NT", 0},
    {"LocalJobsAreEnough", "Office Link", "\\\\SERVER\\Office", 1, 0, "NT", 1},
    {"NotAskedOutsideTheNtFamily", "Office Link", "\\\\SERVER\\Office", 0, 1, "WINDOWS", 0},
    {"NotAskedForALocalPort", "Office Link", "LPT1:", 0, 1, "NT", 0},
    {"NotAskedForAPortWithOneBackslash", "Office Link", "\\SERVER\\Office", 0, 1, "NT", 0},
};

class ShareJobs : public MonitorFixture, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareJobs, AreCountedOnTheServerWhenThereAreNoneLocally) {
    const ShareCase& c = GetParam();
    environment.Set("ORB_WINPLATFORM", c.platform);
    std::snprintf(profile.m_szPrinterName, sizeof profile.m_szPrinterName, "%s", c.printer);
    std::snprintf(profile.m_szPortName, sizeof profile.m_szPortName, "%s", c.port);
    AddPrinter(c.printer, c.port);
    // The server's queue carries the last part of the port's share name, not the local printer's
    // name, so its jobs can only be found by way of the port.
    AddPrinter("Office", "LPT1:");
    for (int i = 0; i < c.localJobs; ++i)
        SubmitJob(c.printer, "Local.pdf");
    for (int i = 0; i < c.serverJobs; ++i)
        SubmitJob("Office", "Shared.pdf");
    CMonitor monitor(&profile);
    EXPECT_EQ(monitor.ChkSpoolerJob(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShareJobs, ::testing::ValuesIn(kShareCases),
                         [](const auto& info) { return std::string(info.param.name); });

class SpoolerPause : public MonitorFixture {};

// One monitor gives all four answers, so each has to come from the spooler at the time of the call
// and not from an earlier result.
TEST_F(SpoolerPause, PausedRunningAndUnreadableQueues) {
    CMonitor monitor(&profile);
    EXPECT_EQ(monitor.ChkSpoolerPause(), -1); // not in the spooler
    Prepare(Queue::OneJob);
    EXPECT_EQ(monitor.ChkSpoolerPause(), 0);
    PauseQueue(profile.m_szPrinterName);
    EXPECT_EQ(monitor.ChkSpoolerPause(), 1);
    // The monitor works on the test's own profile, so the emptied name takes effect at once; the
    // paused queue still exists but is no longer named.
    profile.m_szPrinterName[0] = '\0';
    EXPECT_EQ(monitor.ChkSpoolerPause(), -1);
}

} // namespace
