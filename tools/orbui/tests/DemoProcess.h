// Starts host_dialog_demo for a test, reads what it reports and ends it by its process id.
#pragma once

#include "host/window/UserTypes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace orbuitest {

class DemoProcess {
public:
    explicit DemoProcess(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{DEMO_PROGRAM};
        args.insert(args.end(), extra.begin(), extra.end());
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
        out_ = out[0];
        std::string line = ReadLine(10000);
        if (!line.empty())
            hwnd_ = host::HwndFromValue(static_cast<host::DWORD>(std::strtoul(line.c_str(), nullptr, 10)));
    }
    ~DemoProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0)
            close(out_);
    }
    DemoProcess(const DemoProcess&) = delete;
    DemoProcess& operator=(const DemoProcess&) = delete;

    host::HWND hwnd() const { return hwnd_; }
    // The next line the program printed, or "" when none came within the time (ms).
    std::string ReadLine(int timeoutMs) {
        std::string line;
        for (;;) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0)
                return "";
            char c;
            if (read(out_, &c, 1) != 1)
                return line;
            if (c == '\n')
                return line;
            line.push_back(c);
        }
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    host::HWND hwnd_ = nullptr;
    bool reaped_ = false;
};

} // namespace orbuitest
