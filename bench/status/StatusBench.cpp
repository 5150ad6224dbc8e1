// Status-object creation from a block, against a plain copy of the block into a new allocation (the
// least any creation must do). The run ends with the ratio of the two.
#include "monitor/status/CStatusInfo.h"

#include "bench/ratio/RatioReporter.h"
#include "monitor/status/tests/StatusBlockBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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

} // namespace

int main(int argc, char** argv) {
    setenv("ORB_COMPUTERNAME", "ORBBENCH", 1);
    return orbbench::RunWithRatios(
        argc, argv, {{"status object creation / block copy", "CreateStatusObject", "CopyBlock", "", 0}});
}
