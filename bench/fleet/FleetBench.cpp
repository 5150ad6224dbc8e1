// The fleet watcher's cost against orbstat's: CPU time per status poll of orbwatch polling 200 simulated
// printers, of orbwatch polling one, and of `orbstat --watch` polling one (the peer: the monitor's status
// thread in a process of its own), all at the same interval, each over at least 100 polls per printer
// after start-up; and the watcher's resident memory with 200 printers against one. The polls are
// counted by the printers themselves (orbsim's status answers), the CPU time and memory read from
// /proc for the measured process (every thread).
#include "outside/printer-sim/testing/SimProcess.h"

#include "bench/ratio/RatioReporter.h"
#include "testing/ChildProcess.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFleet = 200;
constexpr int kIntervalMs = 100;
constexpr long long kPollsPerPrinter = 100;

std::string Device(int i) {
    return "B" + std::to_string(i);
}

// One installation with kFleet printers behind running orbsims, for the whole run.
struct Installation {
    orbtest::TempRoot root;
    std::vector<std::unique_ptr<orbtest::SimProcess>> sims;
    Installation() {
        setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
        setenv("ORB_DISPLAY", "none", 1);
        sims.resize(kFleet);
        for (int i = 0; i < kFleet; ++i)
            orbtest::RouteToSim(Device(i) + ":", Device(i), Device(i));
        std::atomic<int> next{0};
        std::vector<std::thread> starters;
        for (int t = 0; t < 8; ++t)
            starters.emplace_back([&] {
                for (int i = next++; i < kFleet; i = next++)
                    sims[i] = std::make_unique<orbtest::SimProcess>(Device(i));
            });
        for (std::thread& starter : starters)
            starter.join();
    }
    // Status blocks handed out so far by the first `count` printers.
    long long Answers(int count) {
        long long total = 0;
        for (int i = 0; i < count; ++i) {
            std::istringstream lines(sims[i]->State());
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("answers=", 0) == 0)
                    total += std::atoll(line.c_str() + 8);
        }
        return total;
    }
};

Installation& TheInstallation() {
    static Installation installation;
    return installation;
}

// CPU time of every thread of process `pid`, in seconds, to the nanosecond (/proc's schedstat; the
// tick counts of /proc/PID/stat are too coarse for a hundred polls of one printer). The measured
// programs keep their threads for their whole run, so no thread's time is lost by ending.
double CpuSeconds(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    unsigned long long nanoseconds = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long running = 0;
        if (in >> running)
            nanoseconds += running;
    }
    return static_cast<double>(nanoseconds) / 1e9;
}

// Resident memory of process `pid` in kilobytes.
double ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6);
    return 0;
}

// Runs `program` polling the first `printers` printers; after start-up (every printer answered twice)
// measures until each printer gave kPollsPerPrinter more status blocks.
void Measure(benchmark::State& state, const std::string& program, const std::vector<std::string>& arguments,
             int printers) {
    Installation& installation = TheInstallation();
    for (auto _ : state) {
        orbtest::ChildProcess process(program, arguments);
        const long long before = installation.Answers(printers);
        while (installation.Answers(printers) < before + 2LL * printers) {
            if (process.Ended()) {
                state.SkipWithError((program + " ended").c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // past the start-up
        const long long startAnswers = installation.Answers(printers);
        const double startCpu = CpuSeconds(process.pid());
        long long answers = 0;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            answers = installation.Answers(printers) - startAnswers;
        } while (answers < kPollsPerPrinter * printers);
        const double cpu = CpuSeconds(process.pid()) - startCpu;
        state.counters["cpu_us_per_poll"] = cpu * 1e6 / static_cast<double>(answers);
        state.counters["polls"] = static_cast<double>(answers);
        state.counters["rss_kb"] = ResidentKb(process.pid());
        process.Kill();
    }
}

std::vector<std::string> WatcherArguments(int printers) {
    std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--interval", std::to_string(kIntervalMs)};
    for (int i = 0; i < printers; ++i) {
        arguments.push_back("--printer");
        arguments.push_back(Device(i));
    }
    return arguments;
}

void WatcherFleet(benchmark::State& state) {
    Measure(state, ORBWATCH_PROGRAM, WatcherArguments(kFleet), kFleet);
}
BENCHMARK(WatcherFleet)->Iterations(1)->Unit(benchmark::kSecond);

void WatcherOne(benchmark::State& state) {
    Measure(state, ORBWATCH_PROGRAM, WatcherArguments(1), 1);
}
BENCHMARK(WatcherOne)->Iterations(1)->Unit(benchmark::kSecond);

void OrbstatWatch(benchmark::State& state) {
    Measure(state, ORBSTAT_PROGRAM,
            {Device(0), "--model", "ORB Page 1", "--watch", "--poll", std::to_string(kIntervalMs)}, 1);
}
BENCHMARK(OrbstatWatch)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(
        argc, argv,
        {{"CPU per poll: watcher of 200 / orbstat --watch of one", "WatcherFleet", "OrbstatWatch",
          "cpu_us_per_poll"},
         {"CPU per poll: watcher of 200 / watcher of one", "WatcherFleet", "WatcherOne", "cpu_us_per_poll"},
         {"resident memory: watcher of 200 / watcher of one", "WatcherFleet", "WatcherOne", "rss_kb"}});
}
