// Writes the fleet's metrics and its JSON status document.
#include "tools/orbwatch/Exposition.h"

#include <algorithm>
#include <cstdio>

namespace {

// Renders a list of printer snapshots in two shapes: metric text built family by family through
// Writer, and a JSON document built printer by printer. MetricsText opens a family with Begin and
// then adds the samples of the printers that have a value for it, while StatusDocument extends the
// object StatusJson gives. No state is kept between calls.
constexpr int kTrays = 4;
constexpr int kTonerNotReported = 255;
constexpr int kTonerFull = 100;

struct Family {
    const char* name; // without "_total" for counters
    const char* type; // "gauge" or "counter"
    // Written out unescaped, so it must stay one line without backslashes.
    const char* help;
};

constexpr Family kStatus{"orb_printer_status", "gauge",
                         "Status number as the monitor decodes it (10 starting, 20 no status, 30 no status "
                         "confirmed, 40 another model without a decoded block)"};
constexpr Family kSeverity{"orb_printer_severity", "gauge",
                           "Severity of the status: 0 none, 1 error, 2 warning"};
constexpr Family kType{"orb_printer_notification_type", "gauge", "Notification type of the status"};
constexpr Family kPrinting{"orb_printer_printing", "gauge",
                           "Printing state: 0 or 1 not printing, 2 printing, 3 printing suspended"};
constexpr Family kCommunication{"orb_printer_communication", "gauge",
                                "How the last poll went: 0 status read, 1 not polled yet, 2 no status, "
                                "3 communication error, 4 another model"};
constexpr Family kResult{"orb_printer_library_result", "gauge",
                         "Result of the communication library with a status that has no decoded block"};
constexpr Family kToner{"orb_printer_toner_level_percent", "gauge", "Toner level in percent (when reported)"};
constexpr Family kTrayLevel{"orb_printer_tray_level_percent", "gauge", "Paper level of each installed tray"};
constexpr Family kTraySize{"orb_printer_tray_size_code", "gauge", "Paper size code of each installed tray"};
constexpr Family kWarnings{"orb_printer_warning_flags", "gauge",
                           "Warning bits of the status block, as one number"};
constexpr Family kLastGood{"orb_printer_last_good_status_timestamp_seconds", "gauge",
                           "When a status block was last read and decoded (Unix time)"};
constexpr Family kInterval{"orb_printer_poll_interval_seconds", "gauge", "Time between two polls"};
constexpr Family kPolls{"orb_printer_polls", "counter", "Polls of the printer"};
constexpr Family kFailures{"orb_printer_poll_failures", "counter",
                           "Polls that ended in a communication error"};

class Writer {
public:
    explicit Writer(MetricsFormat format) : format_(format) {}

    // Writes the two header lines and keeps the sample name for the Sample calls that follow, so
    // Begin has to come first. For the polls counter the text format has orb_printer_polls_total
    // in headers and samples alike, while OpenMetrics has orb_printer_polls in the headers and the
    // suffix on the samples only.
    void Begin(const Family& family) {
        const std::string name = SampleName(family);
        const std::string described = format_ == MetricsFormat::kOpenMetrics ? family.name : name;
        text_ += "# HELP " + described + " " + family.help + "\n";
        text_ += "# TYPE " + described + " " + family.type + "\n";
        current_ = name;
    }
    void Sample(const PrinterSnapshot& printer, double value, const std::string& moreLabels = {}) {
        char number[32];
        // Seventeen significant digits let a double be read back unchanged: 2.5 prints as 2.5, 0.1
        // as 0.10000000000000001. The longest finite result, sign and exponent included, is 24
        // characters and fits the buffer.
        std::snprintf(number, sizeof number, "%.17g", value);
        // moreLabels goes in right after the printer label, so it brings its own leading comma and
        // values already escaped.
        text_ += current_ + "{printer=\"" + LabelValue(printer.view.printer) + "\"" + moreLabels + "} " +
                 number + "\n";
    }
    std::string Finish() {
        if (format_ == MetricsFormat::kOpenMetrics)
            text_ += "# EOF\n";
        return std::move(text_);
    }

private:
    static std::string SampleName(const Family& family) {
        return std::string(family.name) + (std::string_view(family.type) == "counter" ? "_total" : "");
    }

    MetricsFormat format_;
    std::string text_;
    std::string current_;
};

double UnixSeconds(std::chrono::system_clock::time_point moment) {
    return std::chrono::duration<double>(moment.time_since_epoch()).count();
}

// The record is read only when the status was decoded. A level of 255 gives no sample at all
// rather than a false reading.
bool HasToner(const PrinterSnapshot& p) {
    return p.view.decoded && p.view.record.tonerLevel != kTonerNotReported;
}

// A negative level marks a tray that is not there; 0 still counts as installed, so such a tray
// keeps its samples. The index counts from 0, the tray label from 1.
bool TrayInstalled(const PrinterSnapshot& p, int tray) {
    return p.view.decoded && p.view.record.trayLevel[tray] >= 0;
}

} // namespace

// Looks for the media type anywhere in the header, so it may stand in a list or carry parameters.
// An empty header gives the text format.
MetricsFormat FormatForAccept(std::string_view accept) {
    return accept.find("application/openmetrics-text") != std::string_view::npos
               ? MetricsFormat::kOpenMetrics
               : MetricsFormat::kPrometheusText;
}

// Pass the same format as to MetricsText, or the header contradicts the body.
const char* ContentType(MetricsFormat format) {
    return format == MetricsFormat::kOpenMetrics
               ? "application/openmetrics-text; version=1.0.0; charset=utf-8"
               : "text/plain; version=0.0.4; charset=utf-8";
}

std::string LabelValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, which leaves UTF-8 intact because its multi-byte characters contain no
    // ASCII bytes. A line feed becomes a backslash and the letter n.
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

std::string MetricsText(const std::vector<PrinterSnapshot>& printers, MetricsFormat format) {
    Writer w(format);
    // A family's lines have to stand together, so the loop over the printers runs inside each
    // family. The headers are written even when no printer has a sample. The title is a label
    // here, so a printer whose title changes starts a new time series.
    w.Begin(kStatus);
    for (const auto& p : printers)
        w.Sample(p, p.view.status, ",title=\"" + LabelValue(p.view.title) + "\"");
    w.Begin(kSeverity);
    for (const auto& p : printers)
        w.Sample(p, p.view.severity);
    w.Begin(kType);
    for (const auto& p : printers)
        w.Sample(p, p.view.notifyType);
    w.Begin(kPrinting);
    for (const auto& p : printers)
        w.Sample(p, p.view.printing);
    w.Begin(kCommunication);
    for (const auto& p : printers)
        w.Sample(p, static_cast<int>(p.communication));
    w.Begin(kResult);
    for (const auto& p : printers)
        w.Sample(p, p.view.result);
    // The monitor shows a level above 100 as full.
    w.Begin(kToner);
    // A reported 120 is written as 100, 57 stays 57, and 255 never gets this far.
    for (const auto& p : printers)
        if (HasToner(p))
            w.Sample(p, std::min<int>(p.view.record.tonerLevel, kTonerFull));
    w.Begin(kTrayLevel);
    for (const auto& p : printers)
        for (int t = 0; t < kTrays; ++t)
            if (TrayInstalled(p, t))
                w.Sample(p, p.view.record.trayLevel[t], ",tray=\"" + std::to_string(t + 1) + "\"");
    w.Begin(kTraySize);
    for (const auto& p : printers)
        for (int t = 0; t < kTrays; ++t)
            if (TrayInstalled(p, t))
                w.Sample(p, p.view.record.traySize[t], ",tray=\"" + std::to_string(t + 1) + "\"");
    w.Begin(kWarnings);
    for (const auto& p : printers)
        if (p.view.decoded)
            w.Sample(p, p.view.record.warningBits);
    w.Begin(kLastGood);
    // A default time point means no good status yet; a sample would claim 1970.
    for (const auto& p : printers)
        if (p.lastGood != std::chrono::system_clock::time_point{})
            w.Sample(p, UnixSeconds(p.lastGood));
    w.Begin(kInterval);
    // 2500 ms becomes 2.5 here, while the JSON document keeps milliseconds.
    for (const auto& p : printers)
        w.Sample(p, p.intervalMs / 1000.0);
    w.Begin(kPolls);
    for (const auto& p : printers)
        w.Sample(p, static_cast<double>(p.polls));
    w.Begin(kFailures);
    for (const auto& p : printers)
        w.Sample(p, static_cast<double>(p.failures));
    return w.Finish();
}

std::string StatusDocument(const std::vector<PrinterSnapshot>& printers,
                           std::chrono::system_clock::time_point now) {
    std::string json = "{\"time\":\"" + Rfc3339(now) + "\",\"printers\":[";
    bool first = true;
    for (const auto& p : printers) {
        // The text added below starts with a comma, so StatusJson has to give an object that ends
        // in '}' and has at least one member.
        std::string object = StatusJson(p.view);
        object.pop_back(); // the closing brace: the watcher's names follow orbstat's
        const std::string lastGood =
            p.lastGood != std::chrono::system_clock::time_point{} ? Rfc3339(p.lastGood) : std::string();
        object += ",\"communication\":" + std::to_string(static_cast<int>(p.communication)) +
                  ",\"lastgood\":\"" + lastGood + "\",\"interval\":" + std::to_string(p.intervalMs) +
                  ",\"polls\":" + std::to_string(p.polls) + ",\"failures\":" + std::to_string(p.failures) +
                  "}";
        json += (first ? "" : ",") + object;
        first = false;
    }
    return json + "]}";
}
