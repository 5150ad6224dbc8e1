// An Xvfb server of a test's own on a free display number, ended by its process id.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace displaytest {

class XvfbServer {
public:
    XvfbServer() {
        // A number no other server of this machine uses: its lock file and socket are absent.
        for (int n = 70 + static_cast<int>(getpid() % 400); n < 1000; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            struct stat st;
            // Either file alone marks the number as taken, so a lock left without its socket is
            // skipped too.
            if (stat(lock.c_str(), &st) == 0 || stat(socket.c_str(), &st) == 0)
                continue;
            // A failed start moves on to the next number; if none works, pid_ stays -1 and
            // running() answers false.
            if (Start(n, socket))
                return;
        }
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            // The wait after the signal reaps the child, so no zombie is left, and it blocks until
            // the server has really ended.
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    // A copy would hold the same process id, and both destructors would signal and wait for it.
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& display() const { return display_; }

private:
    bool Start(int number, const std::string& socket) {
        std::string name = ":" + std::to_string(number);
        std::vector<std::string> args{"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        // argv points into the strings of args, so args must stay alive and unchanged until the
        // spawn has returned.
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        // The socket file is the sign that the server is up; 100 polls 50 ms apart give it about
        // five seconds.
        for (int i = 0; i < 100; ++i) {
            struct stat st;
            if (stat(socket.c_str(), &st) == 0) {
                pid_ = pid;
                display_ = name;
                return true;
            }
            // WNOHANG answers 0 while the child still runs; once it answers the pid, the child is
            // already reaped and needs no kill.
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return false; // it could not take the number
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A server that never showed its socket is ended and reaped here, since pid_ was not set
        // and the destructor would not do it.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }

    pid_t pid_ = -1;
    std::string display_;
};

} // namespace displaytest
