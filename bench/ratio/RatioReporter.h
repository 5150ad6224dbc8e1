// The console report of a benchmark program and, at its end, one line per measurement against its peer
// of the same run (RatioLine.h: "ratio: status object creation / block copy = 3.2 (no goal)"), so that
// nobody has to divide by hand. With --benchmark_repetitions=N the figures are the medians.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace orbbench {

// One closing line: `measured` over `peer`, benchmarks named as the report names them ("BM_Name/0",
// "TakeAndRelease/NamedMutex"), by real time per iteration or by a user counter both report ("p50_us");
// `goal` is the largest ratio the suite aims at, 0 for none.
struct Ratio {
    std::string label;
    std::string measured;
    std::string peer;
    std::string counter;
    double goal = 0;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios);

    // The library's context lines, with a word on how the program was built in place of the packaged
    // library's own "built as DEBUG" warning.
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    // The usual end, then the ratio lines whose two benchmarks both ran (a filtered run prints fewer).
    void Finalize() override;

private:
    // The figures of one benchmark: real time in seconds under "", counters under their names.
    struct Figures {
        std::map<std::string, double> values;
        bool fromMedian = false;
    };

    std::vector<Ratio> ratios_;
    std::map<std::string, Figures> figures_;
};

// Runs the benchmarks the command line selects with RatioReporter; the program's exit code (0, or 1
// for an unknown argument).
int RunWithRatios(int argc, char** argv, std::vector<Ratio> ratios);

} // namespace orbbench
