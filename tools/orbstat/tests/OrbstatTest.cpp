// orbstat against orbsim: the demo timeline seen through the status thread and the status model.
#include "tools/orbstat/StatusText.h"

#include "outside/printer-sim/testing/SimProcess.h"

#include "host/base/Paths.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The command goes through the shell, so callers quote a printer name that contains a blank. Error
// output is joined to the normal output, which lets a test compare orbstat's messages in `out`.
int RunOrbstat(const std::string& arguments, std::string* out) {
    FILE* pipe = popen((std::string("\"") + ORBSTAT_PROGRAM + "\" " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    out->clear();
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out->append(buffer, n);
    // pclose waits for the command and gives a wait status, from which the exit code has to be
    // extracted.
    return WEXITSTATUS(pclose(pipe));
}

// The demo timeline, each step made short, as one scenario file.
std::string FastDemo(const std::string& directory) {
    std::ifstream in(DEMO_SCENARIO);
    std::ostringstream fast;
    std::string line;
    while (std::getline(in, line)) {
        // A line that starts with a digit is a step: its first word is replaced, so "30
        // status=1000" becomes "1.2 status=1000". Such a line must contain a blank, as the cut
        // starts there. Other lines are copied as they are.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            line = "1.2" + line.substr(line.find(' '));
        fast << line << "\n";
    }
    const std::string path = directory + "/demo-fast.txt";
    std::ofstream(path) << fast.str();
    return path;
}

// A newline at the end adds no empty element: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A JSON line without its time, and the time it gave.
std::string WithoutTime(const std::string& line, std::string* time = nullptr) {
    static const std::string name = ",\"time\":\"";
    const std::size_t start = line.find(name);
    // The search for the closing quote starts behind the opening one. If the name is missing,
    // `end` is npos as well, and the line comes back whole with an empty time.
    const std::size_t end = start == std::string::npos ? start : line.find('"', start + name.size());
    if (time != nullptr)
        *time = end == std::string::npos ? "" : line.substr(start + name.size(), end - start - name.size());
    // The cut runs from the comma before the name through the closing quote, so the neighbouring
    // fields stay joined by one comma.
    return end == std::string::npos ? line : line.substr(0, start) + line.substr(end + 1);
}

// Whether `text` has the form "2027-01-03T17:45:19.123Z".
bool IsUtcMillisecondTime(const std::string& text) {
    // A "d" stands for a digit and other characters for themselves. The lengths are compared
    // first, so both texts can be indexed together.
    const std::string form = "dddd-dd-ddTdd:dd:dd.dddZ";
    if (text.size() != form.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != form[i])
            return false;
    return true;
}

// "2027-01-03T17:45:19": a moment in UTC to the second.
std::string UtcSeconds(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

// Members are destroyed in reverse order, so the environment is put back before the temporary root
// goes. The fixture starts no simulator: each test starts its own, or none to act as a printer
// that is switched off.
class Orbstat : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_LIBRARY_PATH", TWAPI_DIRECTORY);
        orbtest::RouteToSim("SIM1:", "SIM1", "Demo Printer");
    }
    // The demo's model as the demo installation lays it: registry, profile file, resource libraries.
    void InstallModel() {
        // An ASSERT that fails in this helper leaves the helper only; the test that called it goes
        // on.
        const orbtest::ProgramRun imported = orbtest::RunProgram(ORBREG_PROGRAM, {"import", DEMO_REGISTRY});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        const std::filesystem::path directory = host::ResolvePath("C:\\Program Files\\NORVA\\ORB3");
        std::filesystem::create_directories(directory);
        // The files go side by side into one directory under their own names, whatever directories
        // they come from.
        for (const char* file : {DEMO_PROFILE, RESOURCES_EN, RESOURCES_JP})
            std::filesystem::copy_file(file, directory / std::filesystem::path(file).filename());
    }
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
};

TEST_F(Orbstat, OnceShowsTheDecodedStatus) {
    // The level -1 for tray 2 checks that a negative level reaches the output unchanged.
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "status=4008", "toner=12", "tray2level=-1"});
    std::string out;
    ASSERT_EQ(RunOrbstat("\"Demo Printer\"", &out), 0) << out;
    EXPECT_EQ(out.rfind("status=4008 decoded=1 type=12 severity=1", 0), 0u) << out;
    // The blanks on both sides make the whole word match: "toner=120" would not pass.
    EXPECT_NE(out.find(" toner=12 "), std::string::npos);
    EXPECT_NE(out.find(" tray2=4/-1 "), std::string::npos);
}

TEST_F(Orbstat, JsonLinesNameThePrinterTheTitleInUtf8AndTheTime) {
    InstallModel();
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "status=4008"});
    // The same status is read in two languages. The second title is held in code page 932 inside
    // orbstat, so it matches only if the conversion to UTF-8 uses the code page set for that run.
    const struct {
        const char* language;
        const char* codePage;
        const char* title;
    } languages[] = {
        {"0x0409", "1252", "Paper Jam: Paper Tray"},
        {"0x0411", "932", "\u7D19\u8A70\u307E\u308A\uFF1A\u7D66\u7D19\u30C8\u30EC\u30A4"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        // Set for each round, since each round starts a new orbstat; the simulator keeps running
        // through both.
        environment.Set("ORB_LANGID", l.language);
        environment.Set("ORB_CODEPAGE", l.codePage);
        const auto before = std::chrono::system_clock::now();
        std::string out;
        ASSERT_EQ(RunOrbstat("\"Demo Printer\" --json", &out), 0) << out;
        std::string time;
        // With the time taken out, the printer and the title stand next to each other and the
        // start of the line can be compared as one fixed text.
        EXPECT_EQ(WithoutTime(out, &time)
                      .rfind(std::string("{\"printer\":\"Demo Printer\",\"title\":\"") + l.title +
                                 "\",\"status\":4008,\"decoded\":true,\"type\":12,",
                             0),
                  0u)
            << out;
        // The time is when the status was read, in UTC to the millisecond.
        const auto after = std::chrono::system_clock::now() + std::chrono::seconds(1);
        EXPECT_TRUE(IsUtcMillisecondTime(time)) << time;
        // Both texts have a fixed width with the largest unit first, so comparing them as strings
        // compares the moments. The fraction is cut off because UtcSeconds has none.
        EXPECT_LE(UtcSeconds(before), time.substr(0, 19));
        EXPECT_GE(UtcSeconds(after), time.substr(0, 19));
    }
}

// Covers each kind of escape: quote, backslash, a control character (the tab) and 0x7F, with a
// three-byte UTF-8 character that must pass unchanged. The view has no record and no state text,
// so the object ends after `result`.
TEST(StatusJson, TextsAreEscapedUtf8) {
    StatusView view;
    view.printer = "Lab \"2\"\\East\tWing";
    view.time = "2027-01-03T17:45:19.123Z";
    view.title = "\xE7\xB4\x99\x7F";
    view.status = 20;
    EXPECT_EQ(StatusJson(view),
              "{\"printer\":\"Lab \\\"2\\\"\\\\East\\u0009Wing\",\"time\":\"2027-01-03T17:45:19.123Z\","
              "\"title\":\"\xE7\xB4\x99\\u007f\",\"status\":20,\"decoded\":false,\"type\":0,"
              "\"severity\":0,\"printing\":0,\"result\":0}");
}

TEST_F(Orbstat, WatchShowsEveryStateOfTheDemoTimeline) {
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "--scenario", FastDemo(root.path())});
    ASSERT_TRUE(sim.running());
    std::string out;
    // The count ends the run: a watch has no time limit by default, and RunOrbstat reads until the
    // program closes its output.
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
    // Each text is looked for anywhere in the output, so neither the order of the states nor the
    // lines between them are checked.
    for (const Expected& e : expected)
        EXPECT_NE(out.find(e.words), std::string::npos) << e.words << "\n" << out;
}

TEST_F(Orbstat, WatchedJsonLinesComeOncePerStatus) {
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "--scenario", FastDemo(root.path())});
    ASSERT_TRUE(sim.running());
    std::string out;
    // Polling this often reads a status several times while it lasts, which is what the comparison
    // of seen statuses has to hold back.
    ASSERT_EQ(RunOrbstat("\"Demo Printer\" --watch --json --poll 100 --count 4", &out), 0) << out;
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    // Only neighbouring lines must differ; a status may come back after another one.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(WithoutTime(lines[i]), WithoutTime(lines[i - 1]))
            << "a status printed again at another time\n"
            << out;
}

// The cases run before a simulator is started, so the printer exists in the spooler but does not
// answer. That separates exit status 3 from 4, which is for a name the spooler does not know.
TEST_F(Orbstat, TheExitStatusSaysWhetherAStatusWasRead) {
    std::string out;
    EXPECT_EQ(RunOrbstat("--help", &out), 0);
    EXPECT_EQ(out.rfind("usage: orbstat", 0), 0u);
    struct Case {
        const char* arguments;
        int exitCode;
        const char* out;
    } cases[] = {
        // Without a running printer the status thread's own status is the answer, and no status was read.
        {"\"Demo Printer\" --model NV-5000", 3,
         "status=20 decoded=0 type=11 severity=1 printing=0 result=-3\n"},
        {"\"Demo Printer\"", 3, "orbstat: Demo Printer: the printer gives no model; name it with --model\n"},
        {"\"No Printer\"", 4, "orbstat: No Printer: no such printer\n"},
        {"", 2, "orbstat: no printer (see orbstat --help)\n"},
        {"\"Demo Printer\" --count x", 2,
         "orbstat: --count: 'x' is not a number from 0 to 1000000000 (see orbstat --help)\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunOrbstat(c.arguments, &out), c.exitCode) << c.arguments;
        // The whole output is compared, so an extra line or a changed message fails the case too.
        EXPECT_EQ(out, c.out) << c.arguments;
    }
    // A printer of another model gives no status of its own either.
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "status=4008"});
    // The simulator answers as NV-5000 while --model names another, so the thread's own status
    // comes out undecoded. The next run differs in the model alone and succeeds, which shows that
    // the name was the cause.
    EXPECT_EQ(RunOrbstat("\"Demo Printer\" --model NV-9000", &out), 3) << out;
    EXPECT_EQ(out.rfind("status=40 decoded=0 ", 0), 0u) << out;
    EXPECT_EQ(RunOrbstat("\"Demo Printer\" --model NV-5000", &out), 0) << out;
}

} // namespace
