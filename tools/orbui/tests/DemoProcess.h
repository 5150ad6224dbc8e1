// Starts host_dialog_demo for a test, reads what it reports and ends it by its process id.
#pragma once

#include "host/window/UserTypes.h"
#include "testing/ChildProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace orbuitest {

class DemoProcess {
public:
    // Starts the demo and waits for the dialog handle it prints first.
    explicit DemoProcess(const std::vector<std::string>& extra = {}) : process_(DEMO_PROGRAM, extra) {
        const std::string line = ReadLine(10000);
        if (!line.empty())
            hwnd_ = host::HwndFromValue(static_cast<host::DWORD>(std::strtoul(line.c_str(), nullptr, 10)));
    }

    host::HWND hwnd() const { return hwnd_; }
    // The next line the program printed, or "" when none came within the time (ms).
    std::string ReadLine(int timeoutMs) { return process_.ReadLine(timeoutMs); }
    int Wait() { return process_.Wait(); }
    bool Ended() { return process_.Ended(); }
    void Kill() { process_.Kill(); }

private:
    orbtest::ChildProcess process_;
    host::HWND hwnd_ = nullptr;
};

} // namespace orbuitest
