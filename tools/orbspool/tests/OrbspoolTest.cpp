// The orbspool program: printers and jobs from the command line, its outputs and exit codes.
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each call is a separate run of the program, so what one command leaves for the next has to be
// stored outside the process.
orbtest::ProgramRun Orbspool(const std::vector<std::string>& args) {
    return orbtest::RunProgram(ORBSPOOL_PROGRAM, args);
}

TEST(OrbspoolCommand, PrinterAndJobRoundTrip) {
    orbtest::TempRoot root;
    ASSERT_EQ(Orbspool({"add", "Demo Printer", "--port", "SIM1:", "--driver", "NORVA NV-5000"}).exitCode, 0);
    EXPECT_EQ(Orbspool({"list"}).out, "Demo Printer\tSIM1:\tNORVA NV-5000\tready\t0\n");
    const std::string data = root.path() + "/page.prn";
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before submit reads it.
    std::ofstream(data) << "data";
    const auto submitted = Orbspool({"submit", "Demo Printer", data, "--document", "Report", "--machine",
                                     "\\\\OTHERPC", "--user", "bob", "--pages", "3"});
    ASSERT_EQ(submitted.exitCode, 0) << submitted.err;
    // submit prints the id and a line break; the bare id is needed for the jobs and finish steps.
    const std::string id = submitted.out.substr(0, submitted.out.find('\n'));
    // The lower-case name shows that the printer is found regardless of case.
    EXPECT_EQ(Orbspool({"jobs", "demo printer"}).out, id + "\tqueued\t0/3\t\\\\OTHERPC\tbob\tReport\n");
    ASSERT_EQ(Orbspool({"pause", "Demo Printer"}).exitCode, 0);
    // The job is still queued, so the count is 1 where the first listing had 0.
    EXPECT_EQ(Orbspool({"list"}).out, "Demo Printer\tSIM1:\tNORVA NV-5000\tpaused\t1\n");
    ASSERT_EQ(Orbspool({"finish", "Demo Printer", id}).exitCode, 0);
    EXPECT_EQ(Orbspool({"jobs", "Demo Printer"}).out, "");
    ASSERT_EQ(Orbspool({"remove", "Demo Printer"}).exitCode, 0);
    EXPECT_EQ(Orbspool({"list"}).out, "");
}

TEST(OrbspoolCommand, FaultsGoToStandardErrorWithTheirExitStatus) {
    orbtest::TempRoot root;
    ASSERT_EQ(Orbspool({"add", "P", "--port", "SIM1:", "--driver", "D"}).exitCode, 0);
    const std::string data = root.path() + "/page.prn";
    std::ofstream(data) << "data";
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{}, 2, "orbspool: a command is needed (see orbspool --help)\n"},
        {{"frobnicate", "x"}, 2, "orbspool: unknown command 'frobnicate' (see orbspool --help)\n"},
        {{"add", "Q"}, 2, "orbspool: add: --port and --driver are needed (see orbspool --help)\n"},
        {{"add", "Q", "--port"}, 2, "orbspool: add: --port needs a value (PORT) (see orbspool --help)\n"},
        {{"jobs"}, 2, "orbspool: jobs needs NAME (see orbspool --help)\n"},
        {{"submit", "P", data, "--pages", "-5"},
         2,
         "orbspool: submit: --pages: '-5' is not a number from 1 to 100000 (see orbspool --help)\n"},
        {{"submit", "P", data, "--pages", "4294967291"},
         2,
         "orbspool: submit: --pages: '4294967291' is not a number from 1 to 100000 (see orbspool --help)\n"},
        {{"submit", "P", data, "--pages", "0"},
         2,
         "orbspool: submit: --pages: '0' is not a number from 1 to 100000 (see orbspool --help)\n"},
        {{"submit", "P", data, "--pages", "3 pages"},
         2,
         "orbspool: submit: --pages: '3 pages' is not a number from 1 to 100000 (see orbspool --help)\n"},
        {{"finish", "P", "x"}, 2, "orbspool: finish: 'x' is not a job id (see orbspool --help)\n"},
        {{"jobs", "Nobody"}, 1, "orbspool: no printer 'Nobody'\n"},
        {{"submit", "Nobody", "/nonexistent/file"}, 1, "orbspool: cannot read '/nonexistent/file'\n"},
    };
    for (const auto& c : cases) {
        const auto run = Orbspool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(Orbspool({"jobs", "P"}).out, "") << "a refused job is not queued";
    const auto largest = Orbspool({"submit", "P", data, "--pages", "100000"});
    ASSERT_EQ(largest.exitCode, 0) << largest.err;
    EXPECT_NE(Orbspool({"jobs", "P"}).out.find("\t0/100000\t"), std::string::npos);
}

} // namespace
