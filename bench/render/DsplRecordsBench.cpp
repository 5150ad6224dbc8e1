// Display-list translation: a page of 10,000 mixed records played through dsplmod's DsplPlayRecord with
// the do-nothing drawing module, against two peer loops: one that only decodes the same records (reads
// each header and every value of its data), and one that decodes them and makes the same drawing-module
// calls directly, with the same arguments and no state: the floor of the translation's cost. The calls
// are those the player made for each record, recorded once before the timing. Prints records per second,
// the drawing calls per record and both ratios.
#include "bench/ratio/RatioLine.h"
#include "host/base/module/Module.h"
#include "outside/driver/DriverCore.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/RecordLayout.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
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

// One drawing-module call as the player made it: the function's slot and its 32-bit arguments, H last.
struct DrawingCall {
    int slot;
    int arity;
    std::array<host::DWORD, 7> args;
};

// The calls of the record being played while recording, and the module's own functions.
std::vector<DrawingCall>* recording = nullptr;
std::array<host::FARPROC, kDrawingFunctionCount> moduleFunctions;

template <std::size_t>
using Word = host::DWORD;

// Stands in for drawing function `ordinal` while recording: notes the call, then makes it.
template <host::WORD ordinal, std::size_t... I>
host::DWORD WINAPI RecordCall(Word<I>... args) {
    constexpr int slot = dspl::DrawingSlot(ordinal);
    if (recording != nullptr)
        recording->push_back(DrawingCall{slot, static_cast<int>(sizeof...(I)), {args...}});
    return host::ProcAs<host::DWORD(WINAPI*)(Word<I>...)>(moduleFunctions[slot])(args...);
}

template <host::WORD ordinal, std::size_t... I>
void Install(DsplState& state, std::index_sequence<I...>) {
    state.drawing[dspl::DrawingSlot(ordinal)] = reinterpret_cast<host::FARPROC>(&RecordCall<ordinal, I...>);
}

// Puts a recording stand-in before each drawing function (argument counts from the drivers' table).
void InstallRecorders(DsplState& state) {
    std::copy(std::begin(state.drawing), std::end(state.drawing), moduleFunctions.begin());
#define DRAW(o, n) Install<o>(state, std::make_index_sequence<n>());
#define DRAW1(o) DRAW(o, 1)
#define DRAW2(o) DRAW(o, 2)
#define DRAW3(o) DRAW(o, 3)
#define DRAW4(o) DRAW(o, 4)
#define DRAW5(o) DRAW(o, 5)
#define DRAW6(o) DRAW(o, 6)
#define DRAW7(o) DRAW(o, 7)
#include "outside/driver/DrawingArities.inc"
#undef DRAW
#undef DRAW1
#undef DRAW2
#undef DRAW3
#undef DRAW4
#undef DRAW5
#undef DRAW6
#undef DRAW7
}

void RemoveRecorders(DsplState& state) {
    std::copy(moduleFunctions.begin(), moduleFunctions.end(), std::begin(state.drawing));
}

// Makes a recorded call again, straight to the module's function.
host::DWORD Replay(const DrawingCall& call) {
    const host::FARPROC f = moduleFunctions[static_cast<std::size_t>(call.slot)];
    const auto& a = call.args;
    using D = host::DWORD;
    switch (call.arity) {
    case 1:
        return host::ProcAs<D(WINAPI*)(D)>(f)(a[0]);
    case 2:
        return host::ProcAs<D(WINAPI*)(D, D)>(f)(a[0], a[1]);
    case 3:
        return host::ProcAs<D(WINAPI*)(D, D, D)>(f)(a[0], a[1], a[2]);
    case 4:
        return host::ProcAs<D(WINAPI*)(D, D, D, D)>(f)(a[0], a[1], a[2], a[3]);
    case 5:
        return host::ProcAs<D(WINAPI*)(D, D, D, D, D)>(f)(a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return host::ProcAs<D(WINAPI*)(D, D, D, D, D, D)>(f)(a[0], a[1], a[2], a[3], a[4], a[5]);
    default:
        return host::ProcAs<D(WINAPI*)(D, D, D, D, D, D, D)>(f)(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    }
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

    // The calls the player makes for each record, recorded in one pass before the timing. The do-nothing
    // module reads no argument, so pointers the player handed it are only passed on again.
    std::vector<std::vector<DrawingCall>> callsOf(page.size());
    InstallRecorders(*core->state());
    for (std::size_t n = 0; n < page.size(); ++n) {
        recording = &callsOf[n];
        table.playRecord(host, page[n].record.data(), page[n].data.data());
    }
    recording = nullptr;
    RemoveRecorders(*core->state());

    // Three runs of each; the figures printed are the medians.
    std::vector<double> playedRuns, decodedRuns, calledRuns, ratios, callRatios;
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
        const double called = FastestSeconds([&] {
            host::LONG sum = 0;
            for (std::size_t n = 0; n < page.size(); ++n) {
                sum += Decode(page[n]);
                for (const DrawingCall& call : callsOf[n])
                    sum += static_cast<host::LONG>(Replay(call));
            }
            sink = sink + sum;
            return true;
        });
        if (played < 0 || decoded <= 0 || called <= 0) {
            std::fprintf(stderr, "bench_dsplmod_records: a record failed\n");
            return 1;
        }
        playedRuns.push_back(played);
        decodedRuns.push_back(decoded);
        calledRuns.push_back(called);
        ratios.push_back(played / decoded);
        callRatios.push_back(played / called);
    }
    table.endPage(host);
    table.endDoc(host);
    std::printf("%-52s %12.0f records/s\n", "DsplPlayRecord, 10,000 mixed records, NULLDRAW",
                kRecords / orbbench::Median(playedRuns));
    std::printf("%-52s %12.0f records/s\n", "peer: decoding the same records only",
                kRecords / orbbench::Median(decodedRuns));
    std::printf("%-52s %12.0f records/s\n", "peer: decoding and the same drawing calls",
                kRecords / orbbench::Median(calledRuns));
    std::size_t recorded = 0;
    for (const auto& calls : callsOf)
        recorded += calls.size();
    std::printf("%-52s %12.2f\n", "drawing calls per record (recorded)",
                static_cast<double>(recorded) / static_cast<double>(kRecords));
    if (callCount != nullptr)
        std::printf("%-52s %12.2f\n", "drawing calls per record (counted by the module)",
                    static_cast<double>(calls) / (static_cast<double>(kRecords) * kRounds));
    std::printf(
        "%s\n",
        orbbench::RatioLine("record translation / decoding only", orbbench::Median(ratios), 0).c_str());
    std::printf("%s\n", orbbench::RatioLine("record translation / decoding and the same calls",
                                            orbbench::Median(callRatios), 1.3)
                            .c_str());
    return 0;
}
