// dsplmod's own cost per page: a 100-page document of page starts and ends through the function table,
// with the do-nothing drawing and output modules, against a peer loop that makes as many calls through the
// table to an entry that does nothing (DsplNop). Google Benchmark has no i386 build here, so this program
// times both itself, in the same run, and prints the two figures and their ratio.
#include "bench/ratio/RatioLine.h"
#include "outside/driver/DriverCore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kPages = 100;
constexpr int kRounds = 15;

using Clock = std::chrono::steady_clock;

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// The fastest of kRounds runs of `body`, in nanoseconds per page.
template <class Body>
double Fastest(Body body) {
    std::vector<double> runs;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point start = Clock::now();
        if (!body())
            return -1;
        runs.push_back(Nanoseconds(Clock::now() - start) / kPages);
    }
    return *std::min_element(runs.begin(), runs.end());
}

} // namespace

int main(int argc, char** argv) {
    // Options meant for Google Benchmark programs (./orb bench passes them to every program) are ignored.
    const std::string folder = argc > 1 && argv[1][0] != '-' ? argv[1] : ORB_DRIVER_DIR;
    unsetenv("ORB_DRIVER_LOG");
    unsetenv("ORB_DRIVER_JOB");
    unsetenv("ORB_DRIVER_RESULTS");
    std::string error;
    auto core = driver::DriverCore::Load(driver::DefaultJob(folder + "/NULLDRAW.INI"), error);
    if (!core) {
        std::fprintf(stderr, "bench_dsplmod_pages: %s\n", error.c_str());
        return 1;
    }
    if (core->StartDoc() != 1) {
        std::fprintf(stderr, "bench_dsplmod_pages: the document does not start\n");
        return 1;
    }
    DsplHost* host = &core->host();
    const DsplFunctionTable table = core->state()->table;

    // Three runs of both; the figures printed are the medians.
    std::vector<double> pagesRuns, peerRuns, ratios;
    for (int run = 0; run < 3; ++run) {
        const double pages = Fastest([&] {
            host::DWORD bands[2];
            for (int page = 0; page < kPages; ++page) {
                if (table.startPage(host, bands) != 1 || table.endPage(host) != 1)
                    return false;
            }
            return true;
        });
        const double peer = Fastest([&] {
            for (int page = 0; page < kPages; ++page) {
                if (table.nop5(host, 0, 0, 0) != 1 || table.nop22(host, 0, 0, 0) != 1)
                    return false;
            }
            return true;
        });
        if (pages < 0 || peer <= 0) {
            std::fprintf(stderr, "bench_dsplmod_pages: a call failed\n");
            return 1;
        }
        pagesRuns.push_back(pages);
        peerRuns.push_back(peer);
        ratios.push_back(pages / peer);
    }
    table.endDoc(host);
    std::printf("%-40s %10.1f ns/page\n", "DsplStartPage+DsplEndPage (100 pages)",
                orbbench::Median(pagesRuns));
    std::printf("%-40s %10.1f ns/page\n", "peer: two DsplNop calls through the table",
                orbbench::Median(peerRuns));
    std::printf(
        "%s\n",
        orbbench::RatioLine("page start and end / two table calls", orbbench::Median(ratios), 0).c_str());
    return 0;
}
