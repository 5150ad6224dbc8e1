// orbstat --sheet in the demo installation: the status sheet printed from the printer's current status
// (toner gauge, tray paper, the toner notice, the status's title), and what stops it.
#include "host/base/CodePage.h"
#include "host/spooler/JobStore.h"
#include "outside/printer-sim/testing/SimProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the demo's programs as separate processes and judges them by exit status, standard error
// and the spooler's job list. SetUp installs the demo into a fresh root before each test body,
// which then starts a simulated printer and calls orbstat. JobText turns the spooled job back into
// text, so the checks read the page that was printed and not orbstat's own output.
class StatusSheet : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        const orbtest::ProgramRun installed = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // half-made installation.
        ASSERT_EQ(installed.exitCode, 0) << installed.err;
    }
    // The text of the printer's only job, by pdftotext.
    std::string JobText() {
        const auto jobs = host::ListJobs("Demo Printer");
        // Any other count comes back as text such as "jobs: 0", so the caller's searches fail and
        // show the reason in place of a sheet.
        if (jobs.size() != 1)
            return "jobs: " + std::to_string(jobs.size());
        EXPECT_EQ(jobs[0].document, "STATUS SHEET");
        const auto text = orbtest::RunProgram("/usr/bin/pdftotext",
                                              {"-layout", host::JobDataPath("Demo Printer", jobs[0].id), "-"});
        return text.out;
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
};

TEST_F(StatusSheet, IsPrintedFromThePrintersCurrentStatus) {
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "toner=8", "warnings=0x20", "tray1size=0x0E",
                                     "tray2size=0x0F"});
    ASSERT_TRUE(sim.running());
    const auto run = orbtest::RunProgram(ORBSTAT_PROGRAM, {"Demo Printer", "--sheet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string sheet = JobText();
    EXPECT_NE(sheet.find("ステータスシート"), std::string::npos) << sheet;
    // A quarter of the gauge is 25 %, yet 8 % must still fill one square of the four: low toner
    // may not look like none.
    EXPECT_NE(sheet.find("E■□□□F"), std::string::npos) << "the toner gauge at 8 %\n" << sheet;
    EXPECT_NE(sheet.find("A4"), std::string::npos) << "the multi-purpose tray's paper\n" << sheet;
    EXPECT_NE(sheet.find("A5"), std::string::npos) << "the cassette's paper\n" << sheet;
    EXPECT_NE(sheet.find("トナーが少なくなっています"), std::string::npos) << "the toner notice\n" << sheet;
    EXPECT_NE(sheet.find("Ready"), std::string::npos) << "the status's title\n" << sheet;
}

TEST_F(StatusSheet, NeedsTheDriversConfigurationFileAndNoWatching) {
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000"});
    ASSERT_TRUE(sim.running());
    // This run comes while the configuration is still in place, so its status 2 can only come from
    // combining the two options.
    auto run = orbtest::RunProgram(ORBSTAT_PROGRAM, {"Demo Printer", "--sheet", "--watch"});
    EXPECT_EQ(run.exitCode, 2) << run.err;
    ASSERT_EQ(orbtest::RunProgram(ORBREG_PROGRAM,
                                  {"delete", "HKLM\\Software\\NORVA\\ORB3\\Driver\\NORVA NV-5000", "DriverConfig"})
                  .exitCode,
              0);
    run = orbtest::RunProgram(ORBSTAT_PROGRAM, {"Demo Printer", "--sheet"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("names no configuration file"), std::string::npos) << run.err;
    // Checked once after both runs, this shows that neither refusal left a job behind.
    EXPECT_TRUE(host::ListJobs("Demo Printer").empty());
}

} // namespace
