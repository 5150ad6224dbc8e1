// ippeveprinter with its private bus and DNS-SD daemon, for the tests that need a real IPP printer.
#include "testing/IppEvePrinter.h"

#include "testing/LoopbackPort.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orbtest {

namespace {

// Takes the pid by reference and leaves it at -1, so a second call does nothing and a printer
// ended this way no longer counts as running. SIGTERM gets about three seconds before SIGKILL.
void End(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 3000 && waitpid(pid, &status, WNOHANG) == 0; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Gives 0 only for a child still running; one reaped in the loop gives -1 here.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

bool Exists(const char* program) {
    return access(program, X_OK) == 0;
}

} // namespace

// Starts one program with both output streams appended to `log`. The private bus address is set in
// the child alone, so the test's own environment keeps its value.
pid_t IppEvePrinter::Spawn(const std::vector<std::string>& argv, const std::string& log) const {
    const std::string bus = "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + directory_ + "/bus";
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // putenv stores the pointer rather than a copy, so `bus` has to stay alive until execv.
        putenv(const_cast<char*>(bus.c_str()));
        execv(args[0], args.data());
        _exit(127);
    }
    return child;
}

IppEvePrinter::IppEvePrinter(const std::vector<std::string>& arguments) {
    // All three programs are needed. Leaving here keeps directory_ empty and the pids at -1, so
    // the destructor has nothing to end or remove.
    if (!Exists("/usr/bin/dbus-daemon") || !Exists("/usr/sbin/avahi-daemon") || !Exists("/usr/sbin/ippeveprinter"))
        return;
    char pattern[] = "/tmp/orbipp.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    directory_ = pattern;
    std::filesystem::create_directories(directory_ + "/spool");
    // The policy is open because avahi-daemon has to own its name on this bus and ippeveprinter
    // has to call it.
    std::ofstream(directory_ + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>system</type><listen>unix:path="
        << directory_
        << "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
           "<allow own=\"*\"/><allow send_type=\"method_call\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow receive_sender=\"*\"/></policy></busconfig>\n";
    // allow-interfaces=lo keeps the test printer's announcements off the real network.
    std::ofstream(directory_ + "/avahi.conf") << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                                 "enable-dbus=yes\n[publish]\npublish-hinfo=no\n"
                                                 "publish-workstation=no\n";
    bus_ = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + directory_ + "/bus.conf", "--nofork"},
                 directory_ + "/dbus.log");
    // The socket file shows that the bus is up; avahi-daemon connects to it when it starts, so it
    // must not be launched sooner.
    for (int waited = 0; waited < 5000 && !std::filesystem::exists(directory_ + "/bus"); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // These switches keep the daemon under the test's own account and with the whole file system
    // in view, so it can reach the bus socket in the temporary directory.
    avahi_ = Spawn({"/usr/sbin/avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                    directory_ + "/avahi.conf"},
                   directory_ + "/avahi.log");
    port_ = FreeLoopbackPort();
    std::vector<std::string> argv = {"/usr/sbin/ippeveprinter", "-n", "localhost", "-p", std::to_string(port_),
                                     "-d", directory_ + "/spool", "-k"};
    // The caller's options go before the printer's name, which ippeveprinter expects as the one
    // argument that is not an option.
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back("Test Printer");
    // The DNS-SD daemon needs a moment before ippeveprinter can register with it.
    for (int attempt = 0; attempt < 3 && printer_ <= 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        printer_ = Spawn(argv, directory_ + "/ippeveprinter.log");
        for (int waited = 0; waited < 10000; waited += 20) {
            if (LoopbackPortAnswers(port_))
                return;
            int status = 0;
            // Reaped here, so the pid must be forgotten before the next attempt or End could
            // signal a number in use elsewhere.
            if (waitpid(printer_, &status, WNOHANG) == printer_) {
                printer_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    End(printer_);
}

IppEvePrinter::~IppEvePrinter() {
    // Ended in the reverse of the start order, so each program goes before those it depends on;
    // the directory with their files goes last.
    End(printer_);
    End(avahi_);
    End(bus_);
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

std::string IppEvePrinter::uri() const {
    // The host matches the name given to ippeveprinter with -n.
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print";
}

std::vector<std::string> IppEvePrinter::KeptDocuments(std::size_t count, int seconds) const {
    std::vector<std::string> kept;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The spool is looked at at least once, even with `seconds` 0. On a timeout the list may hold
    // fewer than `count` paths, so callers check its size.
    do {
        kept.clear();
        std::error_code error;
        // The error code makes a spool that cannot be opened an empty list instead of an
        // exception.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory_ + "/spool", error))
            if (entry.is_regular_file())
                kept.push_back(entry.path().string());
        std::sort(kept.begin(), kept.end());
        if (kept.size() >= count)
            return kept;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return kept;
}

std::string IppEvePrinter::Log() const {
    // Spawn appends, so this holds the output of every attempt, not just the last.
    std::ifstream in(directory_ + "/ippeveprinter.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace orbtest
