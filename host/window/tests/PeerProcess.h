// Starts host_window_peer for a test and ends it by its process id.
#pragma once

#include "host/window/UserTypes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace host::windowtest {

class PeerProcess {
public:
    // Starts "host_window_peer serve CLASS TITLE [WINDOW]" and waits for the handle it prints.
    PeerProcess(const std::string& className, const std::string& title, HWND reportTo = nullptr) {
        std::vector<std::string> args{ORB_WINDOW_PEER, "serve", className, title};
        if (reportTo != nullptr)
            args.push_back(std::to_string(HwndValue(reportTo)));
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line.push_back(c);
        close(out[0]);
        if (!line.empty())
            hwnd_ = HwndFromValue(static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10)));
    }
    ~PeerProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    HWND hwnd() const { return hwnd_; }
    pid_t pid() const { return pid_; }
    void Kill() { kill(pid_, SIGKILL); }
    // Waits for the process to end; its exit status (-1 when it was killed).
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    HWND hwnd_ = nullptr;
    bool reaped_ = false;
};

} // namespace host::windowtest
