// orbstat against orbsim: the demo timeline seen through the status thread and the status model.
#include "tools/orbstat/StatusText.h"

#include "outside/printer-sim/testing/SimProcess.h"

#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the program through the shell and returns its exit status. The 2>&1 joins standard error to
// the text in out, so tests can compare error messages there too. Only the program path is quoted
// here; a caller must quote a printer name with a space itself, as in "\"Demo Printer\"".
int RunOrbstat(const std::string& arguments, std::string* out) {
    FILE* pipe = popen((std::string("\"") + ORBSTAT_PROGRAM + "\" " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    out->clear();
    // Reads until end of file before pclose, so a long output can't leave the child blocked on a
    // full pipe.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out->append(buffer, n);
    // pclose waits for the child and gives a wait status, not the exit code: an exit with 1 has to
    // be unpacked from it.
    return WEXITSTATUS(pclose(pipe));
}

// The demo timeline, each step made short, as one scenario file.
std::string FastDemo(const std::string& directory) {
    std::ifstream in(DEMO_SCENARIO);
    std::ostringstream fast;
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that open with a digit are steps; their first number becomes 1.2 and the
        // rest, from the first space on, stays. A step line therefore needs a space after its
        // number. Other lines are copied unchanged.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            line = "1.2" + line.substr(line.find(' '));
        fast << line << "\n";
    }
    const std::string path = directory + "/demo-fast.txt";
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before a simulator is given its path.
    std::ofstream(path) << fast.str();
    return path;
}

class Orbstat : public ::testing::Test {
protected:
    // The root member already exists when this runs, and the variable must be set before a child
    // starts, since children inherit the environment.
    void SetUp() override {
        setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
        orbtest::RouteToSim("SIM1:", "SIM1", "Demo Printer");
    }
    orbtest::TempRoot root;
};

TEST_F(Orbstat, OnceShowsTheDecodedStatus) {
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "status=4008", "toner=12", "tray2level=-1"});
    std::string out;
    ASSERT_EQ(RunOrbstat("\"Demo Printer\"", &out), 0) << out;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("status=4008 decoded=1 type=12 severity=1", 0), 0u) << out;
    EXPECT_NE(out.find(" toner=12 "), std::string::npos);
    EXPECT_NE(out.find(" tray2=4/-1 "), std::string::npos);
    ASSERT_EQ(RunOrbstat("\"Demo Printer\" --json", &out), 0);
    EXPECT_EQ(out.rfind("{\"status\":4008,\"decoded\":true,", 0), 0u) << out;
}

TEST_F(Orbstat, WatchShowsEveryStateOfTheDemoTimeline) {
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "--scenario", FastDemo(root.path())});
    ASSERT_TRUE(sim.running());
    std::string out;
    ASSERT_EQ(RunOrbstat("\"Demo Printer\" --watch --poll 200 --count 9", &out), 0) << out;
    struct Expected {
        const char* words;
    } expected[] = {
        {"status=1000 decoded=1 "},          // ready
        {"status=1002 decoded=1 type=999 "}, // printing a job of this computer
        {"status=3001 decoded=1 type=12 "},  // paper out, tray 1 empty
        {" tray1=4/0 "},
        {"status=2571 decoded=1 "}, // toner low
        {" toner=8 warnings=0x0020 "},
        {"status=4012 decoded=1 type=12 "}, // jam
        {"status=1 decoded=1 "},            // another computer's job
        {" owner=OTHERPC"},
    };
    // Each text is looked for in the whole output by itself, so the order of the states is not
    // checked.
    for (const Expected& e : expected)
        EXPECT_NE(out.find(e.words), std::string::npos) << e.words << "\n" << out;
}

TEST_F(Orbstat, ErrorsExitWithOne) {
    std::string out;
    // Without a running printer the status thread's own status is the answer.
    EXPECT_EQ(RunOrbstat("\"Demo Printer\" --model NV-5000", &out), 0);
    // The whole output is compared, so one more line or field would fail the test.
    EXPECT_EQ(out, "status=20 decoded=0 type=11 severity=1 printing=0 result=-3\n");
    EXPECT_EQ(RunOrbstat("--help", &out), 0);
    EXPECT_EQ(out.rfind("usage: orbstat", 0), 0u);
    struct Case {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"", "orbstat: no printer; see orbstat --help\n"},
        {"\"No Printer\"", "orbstat: No Printer: no such printer\n"},
        {"\"Demo Printer\"", "orbstat: Demo Printer: the printer gives no model; name it with --model\n"},
        {"\"Demo Printer\" --count x", "orbstat: --count: needs a number\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunOrbstat(c.arguments, &out), 1) << c.arguments;
        EXPECT_EQ(out, c.error) << c.arguments;
    }
}

} // namespace
