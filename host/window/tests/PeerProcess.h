// Starts host_window_peer for a test and ends it by its process id.
#pragma once

#include "host/window/UserTypes.h"
#include "testing/ChildProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace host::windowtest {

class PeerProcess {
public:
    // Starts "host_window_peer serve CLASS TITLE [WINDOW]" and waits for the handle it prints.
    PeerProcess(const std::string& className, const std::string& title, HWND reportTo = nullptr)
        : process_(ORB_WINDOW_PEER, Arguments(className, title, reportTo)) {
        const std::string line = process_.ReadLine();
        if (!line.empty())
            hwnd_ = HwndFromValue(static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10)));
    }

    HWND hwnd() const { return hwnd_; }
    pid_t pid() const { return process_.pid(); }
    void Kill() { process_.Kill(); }
    // Waits for the process to end; its exit status (-1 when it was killed).
    int Wait() { return process_.Wait(); }

private:
    static std::vector<std::string> Arguments(const std::string& className, const std::string& title,
                                              HWND reportTo) {
        std::vector<std::string> args{"serve", className, title};
        if (reportTo != nullptr)
            args.push_back(std::to_string(HwndValue(reportTo)));
        return args;
    }

    orbtest::ChildProcess process_;
    HWND hwnd_ = nullptr;
};

} // namespace host::windowtest
