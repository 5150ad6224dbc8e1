// A private cupsd for the tests that need a real CUPS server.
#include "testing/CupsServer.h"

#include "testing/LoopbackPort.h"
#include "testing/RunProgram.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace orbtest {

CupsServer::CupsServer() {
    char pattern[] = "/tmp/orbcups.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return;
    directory_ = pattern;
    // mkdtemp makes the directory 0700; 0755 lets other accounts through, such as the one cupsd
    // runs its filters under when started as root.
    std::filesystem::permissions(directory_, std::filesystem::perms(0755));
    for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "ppd"})
        std::filesystem::create_directories(directory_ + "/" + sub);
    // The port is chosen once and written into the configuration, so a Start after Stop comes back
    // at the same address.
    port_ = FreeLoopbackPort();
    // Everybody may do everything: the server serves one test on loopback.
    std::ofstream(directory_ + "/cupsd.conf") << "Listen 127.0.0.1:" << port_
                                              << "\nLogLevel info\nBrowsing Off\nWebInterface No\n"
                                                 "DefaultAuthType None\nMaxJobs 0\nPreserveJobHistory No\n"
                                                 "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                                 "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n"
                                                 "</Limit>\n</Policy>\n";
    std::ofstream(directory_ + "/cups-files.conf")
        << "ServerRoot " << directory_ << "\nRequestRoot " << directory_ << "/spool\nCacheDir " << directory_
        << "/cache\nStateDir " << directory_ << "/state\nTempDir " << directory_ << "/spool/tmp\nErrorLog "
        << directory_ << "/log/error_log\nAccessLog " << directory_ << "/log/access_log\nPageLog " << directory_
        << "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nFileDevice Yes\n";
    // The old value is copied because setenv may invalidate the pointer from getenv. hadServer_
    // tells a variable that was set but empty from one that was not set.
    if (const char* old = std::getenv("CUPS_SERVER")) {
        previousServer_ = old;
        hadServer_ = true;
    }
    setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port_)).c_str(), 1);
    Start();
}

CupsServer::~CupsServer() {
    // The scheduler has to be gone before its directory is removed, as it writes its logs and
    // state there.
    Stop();
    if (hadServer_)
        setenv("CUPS_SERVER", previousServer_.c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    if (!directory_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
}

bool CupsServer::Start() {
    // A second scheduler is refused while one runs. Port 0 means that the constructor gave up
    // early or found no free port.
    if (pid_ > 0 || port_ == 0 || access("/usr/sbin/cupsd", X_OK) != 0)
        return false;
    const std::string conf = directory_ + "/cupsd.conf", files = directory_ + "/cups-files.conf";
    pid_ = fork();
    if (pid_ == 0) {
        // -f keeps cupsd in the foreground, so the pid from fork stays the scheduler's own and
        // Stop can signal and reap it. If the exec fails, the child ends with 127 and the waitpid
        // below collects it.
        execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // At most 500 rounds of 20 ms, about ten seconds of sleep, plus the time the probes take.
    for (int waited = 0; waited < 10000; waited += 20) {
        if (LoopbackPortAnswers(port_))
            return true;
        int status = 0;
        // The child ended before it answered and is reaped here. pid_ goes back to -1 so that
        // running() is false and Stop does not signal a number that may be reused.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
}

void CupsServer::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 5000 && waitpid(pid_, &status, WNOHANG) == 0; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // If the loop already reaped the child, this call answers -1 and SIGKILL is skipped; only a
    // child still running after five seconds gives 0.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

std::string CupsServer::Log() const {
    // A log that does not exist yet reads as an empty string.
    std::ifstream in(directory_ + "/log/error_log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int CupsServer::Run(const std::string& program, const std::vector<std::string>& arguments, std::string* output) const {
    // The arguments carry no server address: CUPS_SERVER, set in the constructor, points the
    // command here.
    const ProgramRun run = RunProgram(program, arguments);
    if (output != nullptr)
        *output = run.out + run.err;
    return run.exitCode;
}

} // namespace orbtest
