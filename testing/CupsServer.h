// A private CUPS server for a test: cupsd with its own configuration, spool, state and log directories in
// a temporary directory, listening on a free loopback port, never the machine's own service. While it
// lives, CUPS_SERVER names it, so libcups and the CUPS commands (lpadmin, lp, cancel...) of the test talk
// to it. Ended by its process id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orbtest {

class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    // Whether it answers (cupsd may be missing from the machine).
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    const std::string& directory() const { return directory_; }
    // The scheduler's error log, for a failure's message.
    std::string Log() const;

    // Runs a CUPS command (lpadmin, lp, cancel, cupsdisable...) against this server; its exit code, and
    // what it wrote in `output` when given.
    int Run(const std::string& program, const std::vector<std::string>& arguments, std::string* output = nullptr) const;

    // Stops the scheduler (as a server going away) and starts it again on the same port and state.
    void Stop();
    bool Start();

private:
    std::string directory_;
    std::string previousServer_;
    bool hadServer_ = false;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace orbtest
