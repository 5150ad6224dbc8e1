// The spooler over CUPS: listing the printers and each printer's jobs through host (EnumPrintersA and
// EnumJobsA with the size query, as the monitor asks), against the same listings made directly with
// libcups (cupsGetDests2 and cupsGetJobs2), from one private cupsd in the same run.
#include "host/spooler/PrinterHandle.h"
#include "host/spooler/Spooler.h"

#include "bench/ratio/RatioReporter.h"
#include "testing/CupsServer.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>
#include <cups/cups.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace host;

// Both benchmarks check fixed totals that follow from this list: three queues give 3 printers, and
// two jobs in each give 6 jobs. A queue added here needs new totals in both loops.
constexpr const char* kQueues[] = {"Office", "Lobby", "Draft"};

// Three queues that hold two jobs each (stopped, so nothing prints).
struct Server {
    // Members are destroyed in reverse order, so the printer handles in open go first, while cups
    // and root still exist.
    orbtest::TempRoot root;
    orbtest::CupsServer cups;
    std::vector<std::unique_ptr<PrinterHandle>> open;

    Server() {
        setenv("ORB_SPOOLER", "cups", 1);
        std::ofstream(root.path() + "/page.txt") << "a page\n";
        for (const char* queue : kQueues) {
            cups.Run("/usr/sbin/lpadmin", {"-p", queue, "-E", "-v", "file:/dev/null"});
            // A disabled queue still accepts jobs but starts none, so the two jobs sent below stay
            // pending and the totals hold for the whole run.
            cups.Run("/usr/sbin/cupsdisable", {queue});
            for (int job = 0; job < 2; ++job)
                cups.Run("/usr/bin/lp", {"-d", queue, root.path() + "/page.txt"});
            open.push_back(std::make_unique<PrinterHandle>(queue));
        }
    }
};

Server& TheServer() {
    // Built on the first call and shared by both benchmarks. Each calls this before its timed
    // loop, so creating queues and jobs is not measured.
    static Server server;
    return server;
}

void BM_HostEnumPrintersAndJobs(benchmark::State& state) {
    Server& server = TheServer();
    if (!server.cups.running()) {
        state.SkipWithError("no cupsd");
        return;
    }
    std::vector<BYTE> buffer;
    for (auto _ : state) {
        DWORD needed = 0, returned = 0;
        // The null buffer of 0 bytes makes this call report only the bytes needed; the second call
        // fills the resized buffer. The listing is therefore asked for twice per pass.
        EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
        buffer.resize(needed);
        EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned);
        if (returned != 3)
            state.SkipWithError("printers lost");
        DWORD jobs = 0;
        for (const auto& printer : server.open) {
            // The range starts at job 0 and takes at most 100, well above the two jobs a queue
            // holds, so the limit cuts nothing off.
            EnumJobsA(printer->get(), 0, 100, 1, nullptr, 0, &needed, &returned);
            buffer.resize(needed);
            EnumJobsA(printer->get(), 0, 100, 1, buffer.data(), needed, &needed, &returned);
            jobs += returned;
        }
        if (jobs != 6)
            state.SkipWithError("jobs lost");
    }
}
// Much of the work is done in the cupsd process, which this process's CPU time would miss, so
// wall-clock time is used.
BENCHMARK(BM_HostEnumPrintersAndJobs)->UseRealTime();

void BM_LibcupsDestsAndJobs(benchmark::State& state) {
    if (!TheServer().cups.running()) {
        state.SkipWithError("no cupsd");
        return;
    }
    cupsSetServer(nullptr); // the private server of CUPS_SERVER
    for (auto _ : state) {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        int jobs = 0;
        for (int i = 0; i < count; ++i) {
            cups_job_t* list = nullptr;
            // The 0 asks for the jobs of all users, and active jobs include pending ones, so those
            // waiting in the stopped queues are counted.
            const int listed = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, dests[i].name, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(listed, list);
            // A failed listing returns -1 and so spoils the total: 2 + 2 - 1 is 3, not 6, and the
            // check below reports it.
            jobs += listed;
        }
        cupsFreeDests(count, dests);
        if (count != 3 || jobs != 6)
            state.SkipWithError("printers or jobs lost");
    }
}
BENCHMARK(BM_LibcupsDestsAndJobs)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(argc, argv,
                                   {{"CUPS printers and jobs through host / libcups directly",
                                     "BM_HostEnumPrintersAndJobs", "BM_LibcupsDestsAndJobs", ""}});
}
