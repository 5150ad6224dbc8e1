// A program a test starts and owns: its standard output read line by line, ended by its process id.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orbtest {

class ChildProcess {
public:
    // Starts program with these arguments (no shell), its standard output on a pipe to this process.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    // Kills the process if it still runs and reaps it: exactly the process this object started.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The next line of its output without the newline; "" when none comes within the time or it ended.
    std::string ReadLine(int timeoutMs = 10000);
    void Kill();
    // Waits for the end: the exit status, or -1 when a signal ended it (also after Ended saw the end).
    int Wait();
    // Whether it has ended (reaped then), without waiting.
    bool Ended();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    int exitStatus_ = -1; // once reaped
    std::string pending_;
};

} // namespace orbtest
