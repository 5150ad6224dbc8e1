// The fleet's state as scrapers read it: the Prometheus text format (or OpenMetrics) for /metrics and
// the suite's JSON status objects for /status.json.
#pragma once

#include "tools/orbwatch/WatchedPrinter.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

enum class MetricsFormat {
    kPrometheusText, // text/plain; version=0.0.4
    kOpenMetrics,    // application/openmetrics-text; version=1.0.0
};

// The format a scraper asks for in its Accept header: OpenMetrics when it names it, else the text format.
MetricsFormat FormatForAccept(std::string_view accept);
const char* ContentType(MetricsFormat format);

// Every metric family with one sample per printer (and per installed tray). Labels carry only the
// printer's name and the status title (both UTF-8), never the owner or any other free text.
std::string MetricsText(const std::vector<PrinterSnapshot>& printers, MetricsFormat format);

// {"time":"...","printers":[...]}: each printer's status object as orbstat writes it, followed by
// the names the watcher adds ("communication", "lastgood", "interval", "polls", "failures").
std::string StatusDocument(const std::vector<PrinterSnapshot>& printers,
                           std::chrono::system_clock::time_point now);

// A label value in the text format: backslash, double quote and line feed escaped.
std::string LabelValue(std::string_view text);
