// A test's child program: its output read line by line, ended and waited for by process id.
#include "testing/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orbtest {

// argv holds pointers into the strings of args, so args must be complete before the pointers are
// taken and must outlive posix_spawn.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    // With O_CLOEXEC neither pipe end survives the exec, while the copy that dup2 makes on
    // descriptor 1 does. When the pipe fails, pid_ and out_ stay -1 and the other methods answer
    // at once.
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go, or read would never report end of file after the child
    // ended.
    close(out[1]);
    out_ = out[0];
}

ChildProcess::~ChildProcess() {
    // Once reaped, the number may belong to another process, so it must not be signalled.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (out_ >= 0)
        close(out_);
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    // One deadline covers the whole call, so output that trickles in without a newline does not
    // extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // One read may bring several lines: from "a\nb\nc" this call answers "a", the next "b"
        // without reading, and "c" stays in pending_ until its newline arrives.
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Leaving at zero or below also keeps a negative timeout from poll, which would wait
        // without limit.
        if (out_ < 0 || left.count() <= 0)
            return {};
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[512];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

void ChildProcess::Kill() {
    if (pid_ > 0 && !reaped_)
        kill(pid_, SIGKILL);
}

int ChildProcess::Wait() {
    if (pid_ <= 0 || reaped_)
        return exitStatus_;
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitStatus_;
}

bool ChildProcess::Ended() {
    if (pid_ <= 0 || reaped_)
        return true;
    int status = 0;
    // waitpid answers 0 while the child runs. Once it answers the pid the status is gone from the
    // kernel, so it is stored here for a later Wait.
    reaped_ = waitpid(pid_, &status, WNOHANG) == pid_;
    if (reaped_)
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return reaped_;
}

} // namespace orbtest
