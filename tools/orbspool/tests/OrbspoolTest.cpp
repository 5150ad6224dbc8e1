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

TEST(OrbspoolCommand, FaultsGoToStandardErrorWithExitOne) {
    orbtest::TempRoot root;
    // The extra "x" takes the unknown command past the check for a printer name. In the submit
    // case both printer and file are wrong, and the file must be the one reported.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{}, "orbspool: a command is needed (see --help)\n"},
        {{"frobnicate", "x"}, "orbspool: unknown command 'frobnicate'\n"},
        {{"add", "P"}, "orbspool: add needs --port and --driver\n"},
        {{"jobs", "Nobody"}, "orbspool: no printer 'Nobody'\n"},
        {{"submit", "Nobody", "/nonexistent/file"}, "orbspool: cannot read '/nonexistent/file'\n"},
    };
    for (const auto& c : cases) {
        const auto run = Orbspool(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.err;
        EXPECT_EQ(run.err, c.err);
    }
    // Help is no fault: it goes to standard output with exit code 0.
    const auto help = Orbspool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: orbspool"), std::string::npos);
}

} // namespace
