// Starting net-snmp's snmpd on a free loopback port as a network printer, and stopping it.
#include "monitor/netcmd/tests/SnmpdAgent.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this; Launch copies the entries into the child's
// environment.
extern char** environ;

namespace netsnmptest {

namespace {

// Where the repository keeps pass.sh; set by the build.
const std::string kPassScript = std::string(NETCMD_TESTS_DIR) + "/pass.sh";

// The sbin directories are added because daemons are often installed there while a user's PATH
// lacks them. The first executable match wins, so PATH has priority. Empty PATH entries are
// skipped; an empty result means that snmpd was not found.
std::string FindSnmpd() {
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/usr/local/sbin:/sbin";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/snmpd";
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A UDP port of 127.0.0.1 that nobody holds right now.
int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    // Binding to port 0 makes the kernel choose a free port, and getsockname tells which. The
    // socket is closed before returning, since snmpd has to bind the port itself. On failure the
    // answer is 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// A file that does not exist reads as an empty string, so the log or the asked OIDs can be fetched
// before anything has been written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

SnmpdAgent::SnmpdAgent(std::string directory) : directory_(std::move(directory)) {}

SnmpdAgent::~SnmpdAgent() {
    Stop();
}

bool SnmpdAgent::Start(const std::string& community, std::string* error) {
    const std::string snmpd = FindSnmpd();
    if (snmpd.empty()) {
        *error = "snmpd: not installed (Debian package snmpd; ./orb setup installs it)";
        return false;
    }
    // A port found free may be taken before snmpd binds it; another one is tried then.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (Launch(snmpd, community, error))
            return true;
        // A launch that timed out leaves its child running, and it must go before the next attempt
        // overwrites pid_. If the child has already ended, pid_ is -1 and this does nothing. After
        // the third failure `error` holds the reason of the last attempt.
        Stop();
    }
    return false;
}

bool SnmpdAgent::Launch(const std::string& snmpd, const std::string& community, std::string* error) {
    port_ = FreeUdpPort();
    const std::string config = directory_ + "/snmpd.conf";
    {
        // The inner scope closes the stream, so the configuration is on disk before snmpd is
        // started. "public" is allowed alongside the given community because the readiness probe
        // uses it.
        std::ofstream out(config);
        out << "agentaddress udp:127.0.0.1:" << port_ << "\n"
            << "rocommunity public 127.0.0.1\n"
            << "rocommunity " << community << " 127.0.0.1\n"
            << "[snmp] persistentDir " << directory_ << "/persist\n"
            << "dontLogTCPWrappersConnects yes\n"
            << "sysDescr Fake Test Printer 1.0\n"
            << "pass .1.3.6.1.4.1.7342.1.1.3 /bin/sh " << kPassScript << " " << directory_ << "\n";
    }
    const std::string log = directory_ + "/snmpd.log";
    const std::string pidFile = directory_ + "/snmpd.pid";
    // -f keeps snmpd in the foreground; if it went into the background, the forked process would
    // end and pid_ would no longer name the agent. -Lo logs to standard output, which the child
    // redirects to the log file, and -C keeps the system's own configuration files out.
    std::vector<std::string> arguments{snmpd, "-f",   "-Lo", "-C",
                                       "-c",  config, "-I",  "-smux,hr_device,hr_proc,hr_network,hrh_filesys",
                                       "-p",  pidFile};
    // No MIB files are installed: MIBS= keeps snmpd from complaining about each; its persistent store
    // stays in the directory.
    std::vector<std::string> environment{"MIBS=", "SNMP_PERSISTENT_DIR=" + directory_ + "/persist"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The caller's own settings of these two variables are dropped, so that the values above
        // are the only ones. The lengths 5 and 20 include the equals sign and thus match whole
        // names.
        if (std::strncmp(*entry, "MIBS=", 5) != 0 && std::strncmp(*entry, "SNMP_PERSISTENT_DIR=", 20) != 0)
            environment.emplace_back(*entry);
    }
    // These arrays point into the strings above, which must stay unchanged until execve. They are
    // built before the fork so that the child needs no allocation, which could block on a lock
    // held by another thread at the time of the fork.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // O_TRUNC leaves only the current attempt in the log. O_CLOEXEC closes this descriptor at
    // execve, while the copies made by dup2 stay open.
    const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(logFd, 1);
        dup2(logFd, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and stream buffers inherited
        // from the test process.
        _exit(127);
    }
    close(logFd);
    if (pid_ < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }

    // Ready when it answers; a GetRequest for sysDescr under "public" is the probe.
    const Bytes probe{0x30, 0x26, 0x02, 0x01, 0x00, 0x04, 0x06, 'p',  'u',  'b',  'l',  'i',  'c',  0xA0,
                      0x19, 0x02, 0x01, 0x01, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x0E, 0x30, 0x0C,
                      0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00, 0x05, 0x00};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG the result is 0 while snmpd runs and its pid once it has ended. It is
        // reaped by then, so pid_ is cleared to keep Stop from signalling a number the system may
        // reuse. The status is the raw wait status: exit code 127 shows as 32512.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *error = "snmpd ended at start (status " + std::to_string(status) + "): " + Log();
            return false;
        }
        if (!Exchange(probe, 200).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a refused probe returns at once
    }
    *error = "snmpd did not answer on port " + std::to_string(port_) + ": " + Log();
    return false;
}

void SnmpdAgent::Stop() {
    // The guard matters beyond saving work: kill with -1 would signal every process this user may
    // signal, and with 0 the test's own process group.
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After five seconds without an exit the child is killed. SIGKILL cannot be caught, so the
    // blocking waitpid that follows returns and no zombie is left.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void SnmpdAgent::SetAnswer(const Bytes& value) const {
    std::ofstream out(directory_ + "/value");
    // Two hex digits, a space and the NUL fill the four bytes: 0x0A becomes "0A ".
    char hex[4];
    for (const host::BYTE byte : value) {
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        out << hex;
    }
    out << "\n";
}

void SnmpdAgent::RemoveAnswer() const {
    // Removing a file that is not there is no error, so this may be called without an earlier
    // SetAnswer.
    std::filesystem::remove(directory_ + "/value");
}

std::string SnmpdAgent::AskedOids() const {
    return ReadFile(directory_ + "/asked");
}

std::string SnmpdAgent::Log() const {
    return ReadFile(directory_ + "/snmpd.log");
}

SnmpdAgent::Bytes SnmpdAgent::Exchange(const Bytes& request, int timeoutMs) const {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    const sockaddr_in agent = Loopback(port_);
    Bytes answer;
    // Connecting a UDP socket sends nothing, but it limits reception to datagrams from the agent's
    // port and lets a closed port be reported as an error instead of a timeout.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&agent), sizeof agent) == 0 &&
        send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, timeoutMs) == 1 && (waiting.revents & POLLIN) != 0) {
            // Larger than any UDP payload over IPv4, so a datagram is not cut off.
            Bytes buffer(65536);
            const ssize_t received = recv(fd, buffer.data(), buffer.size(), 0);
            if (received > 0)
                answer.assign(buffer.begin(), buffer.begin() + received);
        }
    }
    close(fd);
    return answer;
}

} // namespace netsnmptest
