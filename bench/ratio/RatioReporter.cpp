/*
 * Collects one set of figures per benchmark while the library reports its runs, then divides pairs
 * of them once the last has finished. RunWithRatios hands the reporter to the library, which calls
 * ReportRuns as results arrive and Finalize at the end. The two share figures_, keyed by benchmark
 * name, so a ratio can only use what ReportRuns has stored before.
 */
#include "bench/ratio/RatioReporter.h"

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <utility>

namespace orbbench {

namespace {

// Joins only the function name and arguments, so an aggregate gets the same key as its single
// runs. A captured case such as "TakeAndRelease/NamedMutex" has no arguments and is all function
// name.
std::string BenchmarkKey(const benchmark::BenchmarkReporter::Run& run) {
    const benchmark::BenchmarkName& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// Three significant digits or so: a ratio of 0.04 says as much as one of 40.
std::string FormatRatio(double ratio) {
    // For example 250.4 gives "250", 12.34 gives "12.3" and 3.2 gives "3.20".
    char text[32];
    std::snprintf(text, sizeof text, ratio >= 100 ? "%.0f" : ratio >= 10 ? "%.1f" : "%.2f", ratio);
    return text;
}

} // namespace

// Colours only on a terminal, as the library's own console report does by default.
RatioReporter::RatioReporter(std::vector<Ratio> ratios)
    : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular), ratios_(std::move(ratios)) {
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    // One figure per benchmark: the mean when repeated, else the run itself.
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
        if (run.run_type == Run::RT_Aggregate && !mean)
            continue;
        Figures& figures = figures_[BenchmarkKey(run)];
        // A mean replaces single runs and is not replaced by them; without a mean, the latest run
        // stands.
        if (figures.fromMean && !mean)
            continue;
        figures.fromMean = mean;
        // The multiplier is units per second, so 250 ns becomes 2.5e-7 and benchmarks reported in
        // different units can be divided.
        figures.values[""] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [name, counter] : run.counters)
            figures.values[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    const auto figure = [this](const std::string& benchmark, const std::string& value) -> const double* {
        const auto found = figures_.find(benchmark);
        if (found == figures_.end())
            return nullptr;
        const auto at = found->second.values.find(value);
        return at == found->second.values.end() ? nullptr : &at->second;
    };
    for (const Ratio& ratio : ratios_) {
        const double* measured = figure(ratio.measured, ratio.counter);
        const double* peer = figure(ratio.peer, ratio.counter);
        // A zero peer is skipped too, which avoids dividing by it.
        if (measured == nullptr || peer == nullptr || *peer <= 0)
            continue;
        GetOutputStream() << ratio.label << ": " << FormatRatio(*measured / *peer) << "\n";
    }
    GetOutputStream().flush();
}

int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    // Initialize removes the flags it knows from argv, so whatever remains is unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace orbbench
