// Display-list translation: a page of 10,000 mixed records played through dsplmod's DsplPlayRecord with
// the do-nothing drawing module, against a peer loop that only decodes the same records (reads each
// header and every value of its data), the floor of the translation's cost. Prints records per second of
// both, their ratio and the drawing calls per record.
#include "bench/ratio/RatioLine.h"
#include "host/base/module/Module.h"
#include "outside/driver/DriverCore.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/RecordLayout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 10000;
constexpr int kRounds = 15;

using Clock = std::chrono::steady_clock;

// The page: lines, curves, polygons, polygon lists, rectangles, rounded rectangles, pixels, figures and
// span groups, stroked, filled or both, in a repeating mix of small shapes.
std::vector<driver::DisplayCommand> MixedPage() {
    const char* kinds[] = {
        "record 18 4 4 0 0 40 0 40 40 0 40",
        "record 1 4 7 0 0 10 5 20 5 30 0 40 5 50 5 60 0",
        "record 20 12 4 0 0 30 0 30 30 0 30",
        "record 22 8 5 0 0 30 0 30 1 0 1 0 0",
        "record 6 8 4 0 0 10 10 20 20 30 31",
        "record 72 12 0 0 0 40 30 8 6",
        "record 256 0 1 7 9 d:0x404040",
        "record 0x4014 8 2 d:4 d:3 0 0 9 0 9 9 0 9 20 20 30 20 25 28",
        "record 18 0x84 3 0 0 100 0 100 100",
        "record 3 4 0 1 2 3 4 5 6 7 8 9 10",
        "record 80 8 0",
        "record 4 0 3 0 12 1 5 8 10",
        "record 81 0 0",
    };
    std::string text;
    for (int i = 0; i < kRecords; ++i)
        text += std::string(kinds[i % std::size(kinds)]) + "\n";
    std::string error;
    auto list = driver::ParseDisplayList(text, error);
    if (!list) {
        std::fprintf(stderr, "bench_dsplmod_records: %s\n", error.c_str());
        std::exit(1);
    }
    return *list;
}

// Reads what the player reads: the header and every 16- or 32-bit value of the data.
host::LONG Decode(const driver::DisplayCommand& record) {
    const host::BYTE flags = record.record[1];
    const host::WORD type = drvkeys::ReadU16(record.record.data(), 2);
    const host::DWORD count = drvkeys::ReadU32(record.record.data(), 4);
    const auto size = dspl::RecordDataSize(flags, type, count, record.data.data(), record.data.size());
    host::LONG sum = type + static_cast<host::LONG>(count);
    const std::size_t width = (flags & dspl::kRecordWide) != 0 ? 4 : 2;
    for (std::size_t at = 0; at + width <= size.value_or(0); at += width)
        sum +=
            width == 4 ? drvkeys::ReadI32(record.data.data(), at) : drvkeys::ReadI16(record.data.data(), at);
    return sum;
}

template <class Body>
double FastestSeconds(Body body) {
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point start = Clock::now();
        if (!body())
            return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // Options meant for Google Benchmark programs (./orb bench passes them to every program) are ignored.
    const std::string folder = argc > 1 && argv[1][0] != '-' ? argv[1] : ORB_DRIVER_DIR;
    unsetenv("ORB_DRIVER_LOG");
    unsetenv("ORB_DRIVER_JOB");
    unsetenv("ORB_DRIVER_RESULTS");
    const std::vector<driver::DisplayCommand> page = MixedPage();
    std::string error;
    auto core = driver::DriverCore::Load(driver::DefaultJob(folder + "/NULLDRAW.INI"), error);
    if (!core || core->StartDoc() != 1) {
        std::fprintf(stderr, "bench_dsplmod_records: the document does not start %s\n", error.c_str());
        return 1;
    }
    DsplHost* host = &core->host();
    const DsplFunctionTable table = core->state()->table;
    host::DWORD bands[2];
    if (table.startPage(host, bands) != 1)
        return 1;
    using CallCount = host::DWORD(WINAPI*)();
    const host::HMODULE nullDraw = host::GetModuleHandleA((folder + "/NULLDRAW.DLL").c_str());
    const auto callCount =
        nullDraw == nullptr
            ? nullptr
            : host::ProcAs<CallCount>(host::GetProcAddress(nullDraw, host::MAKEINTRESOURCEA(2000)));

    // Three runs of both; the figures printed are the medians.
    std::vector<double> playedRuns, decodedRuns, ratios;
    host::DWORD calls = 0;
    volatile host::LONG sink = 0;
    for (int run = 0; run < 3; ++run) {
        const host::DWORD callsBefore = callCount != nullptr ? callCount() : 0;
        const double played = FastestSeconds([&] {
            for (const driver::DisplayCommand& record : page) {
                if (table.playRecord(host, record.record.data(), record.data.data()) != 1)
                    return false;
            }
            return true;
        });
        calls = callCount != nullptr ? callCount() - callsBefore : 0;
        const double decoded = FastestSeconds([&] {
            host::LONG sum = 0;
            for (const driver::DisplayCommand& record : page)
                sum += Decode(record);
            sink = sink + sum;
            return true;
        });
        if (played < 0 || decoded <= 0) {
            std::fprintf(stderr, "bench_dsplmod_records: a record failed\n");
            return 1;
        }
        playedRuns.push_back(played);
        decodedRuns.push_back(decoded);
        ratios.push_back(played / decoded);
    }
    table.endPage(host);
    table.endDoc(host);
    std::printf("%-52s %12.0f records/s\n", "DsplPlayRecord, 10,000 mixed records, NULLDRAW",
                kRecords / orbbench::Median(playedRuns));
    std::printf("%-52s %12.0f records/s\n", "peer: decoding the same records only",
                kRecords / orbbench::Median(decodedRuns));
    if (callCount != nullptr)
        std::printf("%-52s %12.2f\n", "drawing calls per record",
                    static_cast<double>(calls) / (static_cast<double>(kRecords) * kRounds));
    std::printf(
        "%s\n",
        orbbench::RatioLine("record translation / decoding only", orbbench::Median(ratios), 0).c_str());
    return 0;
}
