// orbwatch against orbsim printers, read by the real Prometheus tools: promtool checks the exposition,
// a Prometheus server of the test's own scrapes it, and orbstat reads the same printer for comparison.
#include "tools/orbwatch/tests/HttpGet.h"
#include "tools/orbwatch/tests/WatcherProcess.h"

#include "outside/printer-sim/testing/SimProcess.h"

#include "host/base/Paths.h"
#include "host/registry/UniqueKey.h"
#include "testing/ChildProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits up to `limit` until `done` holds; whether it did.
bool WaitFor(const std::function<bool()>& done, milliseconds limit, milliseconds step = milliseconds(100)) {
    // The condition is tested before the deadline, so it runs at least once and once more after
    // the last sleep. The whole wait can therefore exceed the limit by one step and the time the
    // condition itself takes.
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
}

// Percent-encodes each byte that is not a letter, digit, '_', '-' or '.', so that a query's
// braces, quotes and spaces survive in the URL: '{' becomes %7B and a space %20.
std::string UrlEncoded(const std::string& text) {
    std::string out;
    // Unsigned, because isalnum is undefined for negative values and a negative c would print as
    // more than two hex digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            // Exactly a percent sign, two digits and the terminator.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

// The first value of an instant query's answer: the text after the time in "value":[time,"text"].
std::string FirstValue(const std::string& answer) {
    // A miss at one step is handed on as npos to the next, so an error answer, an empty result or
    // an empty body all end as an empty string. With "value":[17.5,"4008"] the search stops at the
    // comma, open + 2 skips it and the quote, and 4008 is returned.
    const std::size_t value = answer.find("\"value\":[");
    const std::size_t open = value == std::string::npos ? value : answer.find(",\"", value);
    const std::size_t close = open == std::string::npos ? open : answer.find('"', open + 2);
    return close == std::string::npos ? std::string() : answer.substr(open + 2, close - open - 2);
}

// Every exchange of the library with a device may take this long before it gives up.
void SetLibraryTimeout(host::DWORD ms) {
    // Released at the end of the function. A failed ASSERT here marks the test failed but returns
    // only from this helper, not from the test that called it.
    host::UniqueKey key;
    ASSERT_EQ(host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, "Software\\NORVA\\TWAPI", 0, nullptr, 0,
                                    host::KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              host::ERROR_SUCCESS);
    ASSERT_EQ(host::RegSetValueExA(key.get(), "TimeoutMs", 0, host::REG_DWORD,
                                   reinterpret_cast<host::BYTE*>(&ms), sizeof ms),
              host::ERROR_SUCCESS);
}

// Returns the exit status, or -1 when no pipe could be opened, and puts both output streams in
// `out`. The path stands in single quotes for the shell, so it must hold none itself. When
// promtool is not installed the shell gives 127, which also fails the check for 0.
int PromtoolCheck(const std::string& file, std::string* out) {
    FILE* pipe = popen(("promtool check metrics < '" + file + "' 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    out->clear();
    // Read to the end before pclose, which waits for the command to exit.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out->append(buffer, n);
    return WEXITSTATUS(pclose(pipe));
}

// Each test gets a new fixture, thus its own root and environment. The simulators and watchers are
// locals of the test bodies, so they are gone before these members are destroyed, the environment
// first and then the root.
class Orbwatch : public ::testing::Test {
protected:
    void SetUp() override { environment.Set("ORB_LIBRARY_PATH", TWAPI_DIRECTORY); }
    // The demo's model as the demo installation lays it: registry, profile file, resource libraries.
    void InstallModel() {
        const orbtest::ProgramRun imported = orbtest::RunProgram(ORBREG_PROGRAM, {"import", DEMO_REGISTRY});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        const std::filesystem::path directory = host::ResolvePath("C:\\Program Files\\NORVA\\ORB3");
        std::filesystem::create_directories(directory);
        // copy_file throws when the target exists, so this can run only once in a root.
        for (const char* file : {DEMO_PROFILE, RESOURCES_EN, RESOURCES_JP})
            std::filesystem::copy_file(file, directory / std::filesystem::path(file).filename());
    }
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
};

TEST_F(Orbwatch, PromtoolAcceptsTheExpositionAndPrometheusScrapesIt) {
    orbtest::RouteToSim("SIM1:", "SIM1", "P1");
    orbtest::RouteToSim("SIM2:", "SIM2", "P2");
    orbtest::SimProcess sim1("SIM1", {"status=4008", "toner=12"});
    orbtest::SimProcess sim2("SIM2", {"status=1000", "tray2level=-1"});
    ASSERT_TRUE(sim1.running() && sim2.running());
    orbtest::WatcherProcess watcher({"--interval", "500"});
    ASSERT_TRUE(watcher.serving());
    std::string metrics;
    // The first pages may precede the first polls, so this waits until both printers read 0. The
    // lambda leaves the last page in `metrics`, and the checks below and promtool all judge that
    // one page.
    ASSERT_TRUE(WaitFor(
        [&] {
            metrics = watcher.Metrics();
            return orbtest::SampleOf(metrics, "orb_printer_communication", "P1") == "0" &&
                   orbtest::SampleOf(metrics, "orb_printer_communication", "P2") == "0";
        },
        milliseconds(10000)))
        << metrics;
    EXPECT_EQ(orbtest::SampleOf(metrics, "orb_printer_status", "P1"), "4008") << metrics;
    EXPECT_EQ(orbtest::SampleOf(metrics, "orb_printer_toner_level_percent", "P1"), "12");
    // Tray 2 was given the level -1; such a tray must have no sample at all rather than one of -1.
    EXPECT_EQ(orbtest::SampleOf(metrics, "orb_printer_tray_level_percent", "P2", ",tray=\"2\""),
              std::nullopt);

    const std::string file = root.path() + "/metrics.txt";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // promtool opens it. The configuration below is written the same way.
    std::ofstream(file) << metrics;
    std::string checked;
    EXPECT_EQ(PromtoolCheck(file, &checked), 0) << checked;
    EXPECT_EQ(checked, "") << "no lint findings";

    const std::string data = root.path() + "/prometheus";
    const std::string config = root.path() + "/prometheus.yml";
    // Prometheus refuses a scrape timeout longer than the interval, so both are one second. The
    // target is the port the watcher reported, which is known only once it serves.
    std::ofstream(config) << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
                             "scrape_configs:\n  - job_name: orbwatch\n    static_configs:\n"
                             "      - targets: ['127.0.0.1:"
                          << watcher.port() << "']\n";
    const int port = orbtest::FreeLoopbackPort();
    orbtest::ChildProcess prometheus("/usr/bin/prometheus",
                                     {"--config.file=" + config, "--storage.tsdb.path=" + data,
                                      "--web.listen-address=127.0.0.1:" + std::to_string(port),
                                      "--log.level=warn"});
    ASSERT_TRUE(prometheus.started());
    auto query = [&](const std::string& expression) {
        // Until Prometheus listens the body is empty, which FirstValue passes on as an empty
        // string, so the wait below just tries again.
        return orbtest::HttpGet(port, "/api/v1/query?query=" + UrlEncoded(expression)).body;
    };
    std::string scrapes;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Counts the samples stored in the last five minutes: two or more show that scraping
            // repeats. The test for empty comes first because stoi throws on an empty string.
            scrapes = FirstValue(query("count_over_time(orb_printer_communication{printer=\"P1\"}[5m])"));
            return !scrapes.empty() && std::stoi(scrapes) >= 2;
        },
        milliseconds(30000), milliseconds(250)))
        << scrapes;
    const std::string status = query("orb_printer_status{printer=\"P1\"}");
    EXPECT_EQ(FirstValue(status), "4008") << status;
    // The job label is added by Prometheus from the job_name above and is not part of the
    // watcher's page.
    EXPECT_NE(status.find("\"job\":\"orbwatch\""), std::string::npos) << status;
    // The comparison filters: a counter still at 0 gives an empty result, hence no first value.
    EXPECT_EQ(FirstValue(query("orb_printer_polls_total{printer=\"P2\"} > 0")).empty(), false)
        << "the counters read as counters";
}

TEST_F(Orbwatch, ShowsWhatOrbstatShowsWithTheTitleInUtf8) {
    InstallModel();
    // Japanese with code page 932 (Shift-JIS), so the title expected below in UTF-8 differs byte
    // for byte from its form in the configured code page.
    environment.Set("ORB_LANGID", "0x0411");
    environment.Set("ORB_CODEPAGE", "932");
    orbtest::RouteToSim("SIM1:", "SIM1", "Demo Printer");
    orbtest::SimProcess sim("SIM1", {"--model", "NV-5000", "status=4008", "toner=40", "owner=SECRETPC"});
    orbtest::WatcherProcess watcher({"--interval", "500"});
    ASSERT_TRUE(watcher.serving());
    std::string document;
    ASSERT_TRUE(WaitFor(
        [&] {
            document = orbtest::HttpGet(watcher.port(), "/status.json").body;
            return document.find("\"communication\":0") != std::string::npos;
        },
        milliseconds(10000)))
        << document;
    const orbtest::ProgramRun orbstat = orbtest::RunProgram(ORBSTAT_PROGRAM, {"Demo Printer", "--json"});
    ASSERT_EQ(orbstat.exitCode, 0) << orbstat.err;
    // The same object up to the time it was read; the watcher's names follow orbstat's.
    auto withoutTime = [](std::string object) {
        // The key with its opening quote is 9 characters long, so the second find starts in the
        // time's text and stops at its closing quote. {"a":1,"time":"12:00"} becomes {"a":1}. Only
        // the first time is removed, and an object without one makes erase throw.
        const std::size_t time = object.find(",\"time\":\"");
        return object.erase(time, object.find('"', time + 9) + 1 - time);
    };
    std::string expected = withoutTime(orbstat.out.substr(0, orbstat.out.find('\n')));
    // Drops the closing brace, so that what orbstat printed becomes a prefix which the watcher's
    // object continues with fields of its own.
    expected.pop_back();
    const std::size_t object = document.find("{\"printer\"");
    ASSERT_NE(object, std::string::npos) << document;
    // rfind from position 0 tests only for a match at the start. The rest of the document, which
    // `object` does not cut off, plays no part.
    EXPECT_EQ(
        withoutTime(document.substr(object)).rfind(expected + ",\"communication\":0,\"lastgood\":\"", 0), 0u)
        << expected << "\n"
        << document;

    const std::string title = "\u7D19\u8A70\u307E\u308A\uFF1A\u7D66\u7D19\u30C8\u30EC\u30A4";
    const std::string metrics = watcher.Metrics();
    EXPECT_EQ(orbtest::SampleOf(metrics, "orb_printer_status", "Demo Printer", ",title=\"" + title + "\""),
              "4008")
        << metrics;
    EXPECT_EQ(metrics.find("SECRETPC"), std::string::npos) << "the owner host is no label";
}

TEST_F(Orbwatch, PicksUpAddedPrintersPassesOverASilentOneAndEndsOnSigterm) {
    orbtest::RouteToSim("SIM1:", "SIM1", "P1");
    orbtest::RouteToSim("SLOW:", "SLOW", "Silent");
    // Longer than each single wait in this test, so a step held up by the silent printer misses
    // its limit instead of passing late.
    SetLibraryTimeout(20000);
    orbtest::SimProcess sim1("SIM1");
    orbtest::SimProcess slow("SLOW", {"reply=silent"}); // each status poll waits out the library's 20 s
    orbtest::WatcherProcess watcher({"--interval", "200", "--workers", "2", "--rescan", "200"});
    ASSERT_TRUE(watcher.serving());
    ASSERT_TRUE(WaitFor(
        [&] { return orbtest::SampleOf(watcher.Metrics(), "orb_printer_communication", "P1") == "0"; },
        milliseconds(10000)));

    // The silent printer holds one worker; the other keeps P1 on its interval.
    const auto polls = [&] {
        // A missing sample counts as 0, so an unanswered page does not make stoll throw.
        return std::stoll(
            orbtest::SampleOf(watcher.Metrics(), "orb_printer_polls_total", "P1").value_or("0"));
    };
    const long long before = polls();
    std::this_thread::sleep_for(milliseconds(3000));
    // At 200 ms, three seconds hold about 15 polls; asking for 5 leaves room for a slow machine.
    EXPECT_GE(polls() - before, 5) << "P1 waited for the silent printer";

    orbtest::RouteToSim("SIM2:", "SIM2", "P2");
    orbtest::SimProcess sim2("SIM2", {"status=4008"});
    // P2 was routed after the watcher started, so only a rescan can find it, and that must happen
    // while the other worker is still held.
    EXPECT_TRUE(
        WaitFor([&] { return orbtest::SampleOf(watcher.Metrics(), "orb_printer_status", "P2") == "4008"; },
                milliseconds(5000)))
        << watcher.Metrics();

    // A poll of the silent printer is in flight: the watcher leaves it.
    const auto signalled = Clock::now();
    ASSERT_EQ(kill(watcher.pid(), SIGTERM), 0);
    const bool ended =
        WaitFor([&] { return watcher.process().Ended(); }, milliseconds(1000), milliseconds(10));
    EXPECT_TRUE(ended) << "still running after "
                       << std::chrono::duration_cast<milliseconds>(Clock::now() - signalled).count() << " ms";
    // Asked for the exit code only once it has ended, so a hanging watcher is reported above. 0
    // means it left on its own terms and was not killed by the signal.
    if (ended) {
        EXPECT_EQ(watcher.process().Wait(), 0);
    }
}

TEST_F(Orbwatch, WatchesThePortsOfADeviceFileAsItChanges) {
    orbtest::RouteToSim("SIM1:", "SIM1", "P1"); // a spooler printer, not in the file
    orbtest::RouteToSim("LAB7:", "LAB7");
    orbtest::RouteToSim("LAB8:", "LAB8");
    orbtest::SimProcess sim1("SIM1");
    orbtest::SimProcess lab7("LAB7", {"status=4008"});
    orbtest::SimProcess lab8("LAB8", {"status=3001"});
    const std::string file = root.path() + "/devices.txt";
    // Written before the watcher starts, with a comment line to be passed over and one port.
    std::ofstream(file) << "# the lab\nLAB7:\n";
    orbtest::WatcherProcess watcher({"--devices", file, "--interval", "200", "--rescan", "200"});
    ASSERT_TRUE(watcher.serving());
    EXPECT_TRUE(
        WaitFor([&] { return orbtest::SampleOf(watcher.Metrics(), "orb_printer_status", "LAB7:") == "4008"; },
                milliseconds(10000)))
        << watcher.Metrics();
    // Appending keeps LAB7: in the file; the new line must be noticed without a restart.
    std::ofstream(file, std::ios::app) << "LAB8:\n";
    EXPECT_TRUE(
        WaitFor([&] { return orbtest::SampleOf(watcher.Metrics(), "orb_printer_status", "LAB8:") == "3001"; },
                milliseconds(5000)))
        << watcher.Metrics();
    // Checked last, when P1 has had as much time to appear as the ports that did.
    EXPECT_EQ(orbtest::SampleOf(watcher.Metrics(), "orb_printer_status", "P1"), std::nullopt)
        << "a device file alone names what is watched";
}

} // namespace
