// The exposition of fleet snapshots: which samples each printer gets, label escaping, the two metric
// formats, the JSON document over orbstat's objects, and the watcher's small parsers.
#include "tools/orbwatch/Exposition.h"
#include "tools/orbwatch/HttpServer.h"
#include "tools/orbwatch/PrinterTargets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A printer that read status 4008 with toner 12, trays 1 and 2 installed, owner "SECRETPC".
PrinterSnapshot Decoded() {
    // The tray, toner and warning fields lie in the record while title and status lie in the view,
    // so a case can change one side and leave the other filled.
    PrinterSnapshot p;
    p.view.printer = "P1";
    p.view.time = "2027-01-03T17:55:57.371Z";
    p.view.title = "Paper Jam: Paper Tray";
    p.view.status = 4008;
    p.view.decoded = true;
    p.view.notifyType = 12;
    p.view.severity = 1;
    p.view.printing = 1;
    StatusRecord& r = p.view.record;
    r.statusCode = 4008;
    r.tonerLevel = 12;
    // 0x60 is 96 in decimal, which is the form the warning flags sample shows.
    r.warningBits = 0x60;
    // Trays 1 and 2 have levels of 0 or more; the -1 of trays 3 and 4 must keep them out of the
    // metrics altogether, rather than give samples of -1.
    const signed char levels[4] = {100, 40, -1, -1};
    const unsigned char sizes[4] = {4, 9, 0, 0};
    std::memcpy(r.trayLevel, levels, 4);
    std::memcpy(r.traySize, sizes, 4);
    std::strcpy(r.ownerHost, "SECRETPC");
    p.communication = Communication::kOk;
    // The half second at the end checks that fractions survive: 1799000000500 ms must read
    // 1799000000.5 in the metrics and 18:13:20.500 in the JSON document.
    p.lastGood = std::chrono::system_clock::time_point(std::chrono::milliseconds(1799000000500));
    p.polls = 7;
    p.intervalMs = 1500;
    return p;
}

// One row of the table: `change` edits a fresh Decoded() snapshot, so rows can't affect each
// other, and a null `change` tests that snapshot as it is.
struct SampleCase {
    const char* name;
    std::function<void(PrinterSnapshot&)> change;
    std::vector<std::string> present; // whole lines
    std::vector<std::string> absent;  // texts no line may hold
};

class Samples : public ::testing::TestWithParam<SampleCase> {};

// Renders a single printer in the Prometheus format and searches the whole text, so a row lists
// just the lines it cares about and the others may change freely.
TEST_P(Samples, PrinterGetsItsSamples) {
    PrinterSnapshot p = Decoded();
    // An empty std::function throws when called, and the first row has none.
    if (GetParam().change)
        GetParam().change(p);
    const std::string text = MetricsText({p}, MetricsFormat::kPrometheusText);
    // The line breaks on both sides make this a whole-line match: without them an expected "... 1"
    // would also be found in a line that ends in "12".
    for (const std::string& line : GetParam().present)
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
    // These are plain substrings, so a bare label such as tray="3" rules out that tray in every
    // metric, and a name with its "{" rules out all samples of that metric.
    for (const std::string& part : GetParam().absent)
        EXPECT_EQ(text.find(part), std::string::npos) << part << "\n" << text;
    // Checked for every row, since the owner stays in the record whatever the row changes.
    EXPECT_EQ(text.find("SECRETPC"), std::string::npos) << "the owner is never a label";
}

// A row's name is both the failure text and, with its punctuation replaced, the test's name, so
// two rows must not differ in punctuation alone.
const SampleCase kSampleCases[] = {
    {"decoded",
     nullptr,
     {"orb_printer_status{printer=\"P1\",title=\"Paper Jam: Paper Tray\"} 4008",
      "orb_printer_severity{printer=\"P1\"} 1", "orb_printer_notification_type{printer=\"P1\"} 12",
      "orb_printer_communication{printer=\"P1\"} 0", "orb_printer_toner_level_percent{printer=\"P1\"} 12",
      "orb_printer_tray_level_percent{printer=\"P1\",tray=\"2\"} 40",
      "orb_printer_tray_size_code{printer=\"P1\",tray=\"2\"} 9",
      "orb_printer_warning_flags{printer=\"P1\"} 96",
      "orb_printer_last_good_status_timestamp_seconds{printer=\"P1\"} 1799000000.5",
      "orb_printer_poll_interval_seconds{printer=\"P1\"} 1.5", "orb_printer_polls_total{printer=\"P1\"} 7"},
     {"tray=\"3\"", "tray=\"4\""}},
    {"toner not reported",
     [](PrinterSnapshot& p) { p.view.record.tonerLevel = 255; },
     {},
     {"orb_printer_toner_level_percent{"}},
    {"toner above full shows full",
     [](PrinterSnapshot& p) { p.view.record.tonerLevel = 140; },
     {"orb_printer_toner_level_percent{printer=\"P1\"} 100"},
     {}},
    {"unreachable printer has no block samples",
     [](PrinterSnapshot& p) {
         // The record keeps its toner, trays and warnings here, so their absence below shows that
         // old block values are held back, not that there were none to print.
         p.view.decoded = false;
         p.view.status = 20;
         p.view.result = -3;
         p.communication = Communication::kError;
         // The epoch stands for "no status decoded yet" and must give no timestamp sample instead
         // of one with the value 0.
         p.lastGood = {};
         p.failures = 3;
     },
     {"orb_printer_status{printer=\"P1\",title=\"Paper Jam: Paper Tray\"} 20",
      "orb_printer_communication{printer=\"P1\"} 3", "orb_printer_library_result{printer=\"P1\"} -3",
      "orb_printer_poll_failures_total{printer=\"P1\"} 3"},
     {"orb_printer_toner_level_percent{", "orb_printer_tray_level_percent{", "orb_printer_warning_flags{",
      "orb_printer_last_good_status_timestamp_seconds{"}},
    {"names and titles escaped, UTF-8 kept",
     [](PrinterSnapshot& p) {
         // Holds the three characters that need escaping in a label: quote, backslash and line
         // break. A raw line break would cut the sample in two.
         p.view.printer = "Floor \"2\" \\ West\nWing";
         p.view.title = "\u7D19\u8A70\u307E\u308A";
     },
     {"orb_printer_status{printer=\"Floor \\\"2\\\" \\\\ West\\nWing\",title=\"\u7D19\u8A70\u307E\u308A\"} "
      "4008"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Exposition, Samples, ::testing::ValuesIn(kSampleCases),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "toner not reported" becomes "toner_not_reported". The cast matters
                             // because isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c != '\0'; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(Exposition, FormatsDifferInCountersAndEnd) {
    const std::vector<PrinterSnapshot> printers = {Decoded()};
    const std::string text = MetricsText(printers, MetricsFormat::kPrometheusText);
    const std::string open = MetricsText(printers, MetricsFormat::kOpenMetrics);
    EXPECT_NE(text.find("# TYPE orb_printer_polls_total counter\n"), std::string::npos);
    EXPECT_EQ(text.find("# EOF"), std::string::npos);
    // OpenMetrics names the counter family without "_total" but keeps the suffix on its samples,
    // whereas the Prometheus text above has it in both places.
    EXPECT_NE(open.find("# TYPE orb_printer_polls counter\norb_printer_polls_total{"), std::string::npos)
        << open;
    // With a shorter text the subtraction below would wrap around and substr would throw, hiding
    // the real failure.
    ASSERT_GE(open.size(), 6u);
    EXPECT_EQ(open.substr(open.size() - 6), "# EOF\n");

    // A header that names both types gets OpenMetrics; plain text alone or an empty header falls
    // back to the Prometheus format.
    EXPECT_EQ(FormatForAccept("application/openmetrics-text;version=1.0.0,text/plain;version=0.0.4;q=0.5"),
              MetricsFormat::kOpenMetrics);
    EXPECT_EQ(FormatForAccept("text/plain"), MetricsFormat::kPrometheusText);
    EXPECT_EQ(FormatForAccept(""), MetricsFormat::kPrometheusText);
}

TEST(Exposition, DocumentExtendsOrbstatObjects) {
    PrinterSnapshot good = Decoded();
    PrinterSnapshot starting;
    starting.view.printer = "P2";
    starting.view.status = 10;
    starting.intervalMs = 10000;
    // The last good time doubles as the document's time, so one known instant is expected in both
    // places.
    const std::string document = StatusDocument({good, starting}, good.lastGood);
    std::string first = StatusJson(good.view);
    // Dropping the closing brace of orbstat's object lets the expected text go on with the
    // watcher's own names, so this test needs no change when StatusJson gains a field.
    first.pop_back();
    std::string second = StatusJson(starting.view);
    second.pop_back();
    EXPECT_EQ(document,
              "{\"time\":\"2027-01-03T18:13:20.500Z\",\"printers\":[" + first +
                  ",\"communication\":0,\"lastgood\":\"2027-01-03T18:13:20.500Z\",\"interval\":1500,"
                  "\"polls\":7,\"failures\":0}," +
                  second +
                  ",\"communication\":1,\"lastgood\":\"\",\"interval\":10000,\"polls\":0,"
                  "\"failures\":0}]}");
    // The JSON document does carry the owner, unlike the metrics, where the same text must not
    // appear.
    EXPECT_NE(document.find("\"owner\":\"SECRETPC\""), std::string::npos) << "orbstat's names stay";
}

TEST(ListenAddress, SplitsAddressAndPort) {
    // The refused rows sit next to accepted ones: 65535 passes and 65536 doesn't, and an IPv6
    // address needs brackets because its own colons would make the port ambiguous.
    const struct {
        const char* text;
        bool ok;
        const char* address;
        int port;
    } cases[] = {
        {"127.0.0.1:9877", true, "127.0.0.1", 9877},
        {"[::1]:0", true, "::1", 0},
        {"0.0.0.0:65535", true, "0.0.0.0", 65535},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {":9877", false, "", 0},
        {"::1:9877", false, "", 0},
        {"127.0.0.1:+80", false, "", 0},
        {"9877", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string address;
        // -1 is no valid port, so an accepted row can pass only if the function really wrote one,
        // even for port 0.
        int port = -1;
        EXPECT_EQ(SplitListenAddress(c.text, &address, &port), c.ok) << c.text;
        // After a refusal the outputs are left unchecked; callers should not rely on them.
        if (c.ok) {
            EXPECT_EQ(address, c.address) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(DeviceFile, ListsOnePortALine) {
    // Covers a comment, a blank line, surrounding blanks, a CR before the line break and a
    // commented-out port; the ports must come back in file order.
    EXPECT_EQ(DeviceFilePorts("# lab printers\nSIM1:\n\n  SIM2:  \r\n#SIM3:\nIP_10.0.0.7\n"),
              (std::vector<std::string>{"SIM1:", "SIM2:", "IP_10.0.0.7"}));
}

} // namespace
