// Status-object creation from a block, against a plain copy of the block into a new allocation (the
// least any creation must do). The run ends with the ratio of the two.
#include "monitor/status/CStatusInfo.h"

#include "monitor/status/tests/StatusBlockBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

std::vector<host::BYTE> BenchBlock() {
    // The printer's own job: the owner names this computer, so the owner rule needs no look-up.
    return statustest::MakeStatusBlock(
        {.status = 2571, .activity = 2, .owner = "ORBBENCH", .warningBits = 0x20});
}

void CopyBlock(benchmark::State& state) {
    const std::vector<host::BYTE> block = BenchBlock();
    for (auto _ : state) {
        std::unique_ptr<host::BYTE[]> copy(new host::BYTE[block.size()]);
        std::memcpy(copy.get(), block.data(), block.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CopyBlock);

void CreateStatusObject(benchmark::State& state) {
    const std::vector<host::BYTE> block = BenchBlock();
    const CStatusInfo info;
    for (auto _ : state) {
        auto status =
            info.CreateStatusObject(kStatusChannel, block.data(), static_cast<host::DWORD>(block.size()), 0);
        benchmark::DoNotOptimize(status.get());
    }
}
BENCHMARK(CreateStatusObject);

// Prints the usual table and, at the end, creation time over copy time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // One time per benchmark: the mean when repeated, else the run itself.
        for (const Run& run : runs) {
            if (run.aggregate_name.empty() || run.aggregate_name == "mean")
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (times_.count("CopyBlock") && times_.count("CreateStatusObject") && times_["CopyBlock"] > 0)
            std::printf("status object creation / block copy: %.1f\n",
                        times_["CreateStatusObject"] / times_["CopyBlock"]);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    setenv("ORB_COMPUTERNAME", "ORBBENCH", 1);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
