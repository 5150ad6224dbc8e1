// orbwatch: watches a fleet of printers through the communication library and serves their states to
// Prometheus (/metrics) and as the suite's JSON status objects (/status.json).
//
// A program of its own rather than a mode of orbstat: orbstat reads one printer through the monitor's
// status thread and ends with that printer's exit status, while the watcher is a long-running server of
// many printers that calls the library directly from a pool of workers. They share the status view and
// its JSON (tools/orbstat/StatusText), so both write the same objects.
#include "tools/orbwatch/Exposition.h"
#include "tools/orbwatch/Fleet.h"
#include "tools/orbwatch/FleetLibrary.h"
#include "tools/orbwatch/HttpServer.h"
#include "tools/orbwatch/PrinterTargets.h"

#include "tools/common/OptionTable.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kDefaultListen = "127.0.0.1:9877";
constexpr long long kDefaultWorkers = 16;
constexpr long long kDefaultRescanMs = 5000;
// How long the workers get to finish their polls at the end; a poll still waiting for a printer's
// answer after that is abandoned with the process, so that a signal ends the watcher within a second.
constexpr auto kStopWait = std::chrono::milliseconds(500);

HttpReply Page(const Fleet& fleet, const std::string& path, const std::string& accept) {
    if (path == "/metrics") {
        const MetricsFormat format = FormatForAccept(accept);
        return {200, ContentType(format), MetricsText(fleet.Snapshots(), format)};
    }
    if (path == "/status.json")
        return {200, "application/json", StatusDocument(fleet.Snapshots(), std::chrono::system_clock::now())};
    if (path == "/")
        return {200, "text/plain; charset=utf-8", "orbwatch: /metrics (Prometheus), /status.json\n"};
    return {404, "text/plain; charset=utf-8", "no such page\n"};
}

} // namespace

int main(int argc, char** argv) {
    std::string listen = kDefaultListen, deviceFile, libraryPath;
    std::vector<std::string> printers;
    long long intervalMs = 0, workers = kDefaultWorkers, rescanMs = kDefaultRescanMs;
    orbtool::OptionTable table(
        "orbwatch",
        "[--listen ADDR:PORT] [--printer NAME]... [--devices FILE] [--interval MS] [--workers N]\n"
        "[--rescan MS] [--library PATH]",
        "Polls the printers of the installation through the communication library, each at its own\n"
        "interval, and serves their states on /metrics (Prometheus text format, or OpenMetrics when asked)\n"
        "and /status.json (the JSON status objects of orbstat(1), with the watcher's names added).");
    table
        .Value("--listen", "ADDR:PORT",
               std::string("the numeric address and port to serve on (default ") + kDefaultListen +
                   ", loopback only;\nport 0: one the system picks)",
               &listen)
        .List("--printer", "NAME", "watch this spooler printer (again for more; default: every printer)",
              &printers)
        .Value("--devices", "FILE", "also watch the ports listed in FILE, one a line ('#' starts a comment)",
               &deviceFile)
        .Number("--interval", "MS",
                "poll every printer every MS milliseconds (default: each printer's configured\ninterval)", 0,
                86400000, &intervalMs)
        .Number("--workers", "N", "poll at most N printers at the same time (default 16)", 1, 1024, &workers)
        .Number("--rescan", "MS", "look for added or removed printers every MS milliseconds (default 5000)",
                100, 3600000, &rescanMs)
        .Value("--library", "PATH", "the communication library to load (default: TWAPI.DLL by name)",
               &libraryPath)
        .Epilogue(
            "On start it writes one line \"orbwatch: serving http://ADDR:PORT/metrics\"; SIGTERM or SIGINT\n"
            "ends it within a second. Exit status: 0 ended by a signal; 1 the library cannot be loaded\n"
            "or the address cannot be listened on; 2 a wrong command line. See orbwatch(1).");
    std::vector<std::string> operands;
    if (auto exit = table.Parse(argc, argv, operands))
        return *exit;
    if (!operands.empty())
        return table.Misuse("no operands are taken; name printers with --printer");
    std::string address;
    int port = 0;
    if (!SplitListenAddress(listen, &address, &port))
        return table.Misuse("--listen: '" + listen + "' is not ADDR:PORT");

    // Every thread started from here on inherits the blocked signals; only the wait below takes them.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    FleetLibrary library;
    std::string error;
    if (!library.Load(libraryPath, &error))
        return table.Fail(error);
    Fleet fleet(library, static_cast<int>(workers), static_cast<int>(intervalMs));
    fleet.Update(CurrentTargets(printers, deviceFile));
    HttpServer server;
    if (!server.Start(
            address, port,
            [&fleet](const std::string& path, const std::string& accept) {
                return Page(fleet, path, accept);
            },
            &error)) {
        fleet.Stop(kStopWait);
        return table.Fail(error);
    }
    const std::string shown = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    std::cout << "orbwatch: serving http://" << shown << ":" << server.port() << "/metrics" << std::endl;

    for (;;) {
        timespec rescan{static_cast<std::time_t>(rescanMs / 1000),
                        static_cast<long>(rescanMs % 1000) * 1000000};
        const int signal = sigtimedwait(&ending, nullptr, &rescan);
        if (signal == SIGTERM || signal == SIGINT)
            break;
        if (signal < 0 && errno != EAGAIN && errno != EINTR)
            break;
        fleet.Update(CurrentTargets(printers, deviceFile));
    }
    server.Stop();
    if (!fleet.Stop(kStopWait)) {
        std::cout.flush();
        std::_Exit(orbtool::kExitSuccess); // a worker is still inside the library: leave it there
    }
    return orbtool::kExitSuccess;
}
