// The benchmark report that ends with each measurement's ratio against its peer of the same run.
#include "bench/ratio/RatioReporter.h"

#include "bench/ratio/RatioLine.h"

#include <unistd.h>

#include <ctime>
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

} // namespace

// Colours only on a terminal, as the library's own console report does by default.
RatioReporter::RatioReporter(std::vector<Ratio> ratios)
    : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular), ratios_(std::move(ratios)) {
}

bool RatioReporter::ReportContext(const Context& context) {
    name_field_width_ = context.name_field_width;
    printed_header_ = false;
    prev_counters_.clear();
    std::ostream& out = GetErrorStream();
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&now));
    out << date << "\nRunning " << Context::executable_name << "\n";
    const benchmark::CPUInfo& cpu = context.cpu_info;
    out << "Run on (" << cpu.num_cpus << " X " << (cpu.cycles_per_second / 1000000.0) << " MHz CPU"
        << (cpu.num_cpus > 1 ? "s" : "") << ")\n";
    if (!cpu.load_avg.empty()) {
        out << "Load Average:";
        for (const double load : cpu.load_avg)
            out << " " << FormatRatio(load);
        out << "\n";
    }
#ifdef NDEBUG
    // The timed loops are inline code of this program; the packaged library is built without NDEBUG,
    // which only its own bookkeeping between the timed loops sees.
    out << "Built as release (optimised, NDEBUG): the timed loops are compiled in this program.\n";
#else
    out << "***WARNING*** This benchmark was built without NDEBUG: timings may be affected.\n";
#endif
    return true;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    // One figure per benchmark: the median when repeated, else the run itself.
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median)
            continue;
        Figures& figures = figures_[BenchmarkKey(run)];
        if (figures.fromMedian && !median)
            continue;
        figures.fromMedian = median;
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
        if (measured == nullptr || peer == nullptr || *peer <= 0)
            continue;
        GetOutputStream() << RatioLine(ratio.label, *measured / *peer, ratio.goal) << "\n";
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
