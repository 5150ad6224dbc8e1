// The memory of orbmon watching a printer from Monitor mode with its window hidden: orbmon /MON on the
// simulated printer of a demo installation, left polling for 30 s (no display), then its resident set,
// anonymous memory and proportional set size read from /proc. The reference is fixed: a desktop's own
// printer applet, idle, measured on this machine at 34.4 MB resident (15.7 MB anonymous).
#include "bench/ratio/RatioLine.h"
#include "outside/printer-sim/testing/SimProcess.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr double kReferenceMb = 34.4;
constexpr double kGoalRssMb = 11.5;
constexpr double kGoalAnonymousMb = 3.0;
constexpr auto kPolling = std::chrono::seconds(30);

// The "Name: N kB" fields of a /proc file, in kB.
std::map<std::string, long> KilobyteFields(const std::string& path) {
    std::map<std::string, long> fields;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || line.find(" kB") == std::string::npos)
            continue;
        fields[line.substr(0, colon)] = std::strtol(line.c_str() + colon + 1, nullptr, 10);
    }
    return fields;
}

// orbmon, started and ended by its own process id.
class Orbmon {
public:
    explicit Orbmon(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), ORBMON_PROGRAM);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ORBMON_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = 0;
    }
    ~Orbmon() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        for (int waited = 0; waited < 100; ++waited) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Orbmon(const Orbmon&) = delete;
    Orbmon& operator=(const Orbmon&) = delete;

    pid_t pid() const { return pid_; }
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = 0;
};

} // namespace

int main() {
    orbtest::TempRoot root;
    setenv("ORB_DISPLAY", "none", 1);
    const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
    if (install.exitCode != 0) {
        std::fprintf(stderr, "bench_monitor_memory: the demo installation failed: %s\n", install.err.c_str());
        return 1;
    }
    // No quit timer: an idle printer would otherwise end the run before it is measured.
    std::ofstream(root.path() + "/drive_c/Program Files/NORVA/ORB3/NV5000.INI", std::ios::app)
        << "TIMEOUT=0\r\n";
    orbtest::SimProcess printer("SIM1", {"--model", "NV-5000"});
    if (!printer.running()) {
        std::fprintf(stderr, "bench_monitor_memory: orbsim does not answer\n");
        return 1;
    }
    Orbmon monitor({"/P", "Demo Printer", "/MON"});
    std::this_thread::sleep_for(kPolling);
    if (!monitor.Running()) {
        std::fprintf(stderr, "bench_monitor_memory: orbmon ended before it was measured\n");
        return 1;
    }
    const std::string proc = "/proc/" + std::to_string(monitor.pid());
    auto status = KilobyteFields(proc + "/status");
    auto rollup = KilobyteFields(proc + "/smaps_rollup");
    const double rss = status["VmRSS"] / 1024.0;
    const double anonymous = status["RssAnon"] / 1024.0;
    const double files = status["RssFile"] / 1024.0;
    const double pss = rollup["Pss"] / 1024.0;
    std::printf("hidden Monitor-mode orbmon after %lld s of polling: RSS %.1f MB (anonymous %.1f MB, files "
                "%.1f MB), PSS %.1f MB\n",
                static_cast<long long>(kPolling.count()), rss, anonymous, files, pss);
    std::printf("%s\n", orbbench::RatioLine("hidden monitor RSS / applet's 34.4 MB", rss / kReferenceMb,
                                            kGoalRssMb / kReferenceMb)
                            .c_str());
    std::printf("%s\n", orbbench::RatioLine("hidden monitor anonymous / applet's 34.4 MB",
                                            anonymous / kReferenceMb, kGoalAnonymousMb / kReferenceMb)
                            .c_str());
    std::printf("%s\n",
                orbbench::RatioLine("hidden monitor PSS / applet's 34.4 MB", pss / kReferenceMb, 0).c_str());
    return 0;
}
