// A program of the suite started for a test as a process of its session (CreateProcessA with the exact
// command-line text, as one program of the suite starts another), ended by its handle when the test did
// not see it end; and waiting for a condition. Header only, like ProcessWindows.h: the tests that use it
// link host/kernel, which orb_testing does not.
#pragma once

#include "host/base/Handle.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace orbtest {

class ProgramProcess {
public:
    // `program` with `arguments` behind its quoted name; started() is false when it could not start.
    static std::unique_ptr<ProgramProcess> Start(const std::string& program, const std::string& arguments) {
        auto started = std::unique_ptr<ProgramProcess>(new ProgramProcess);
        std::string commandLine = "\"" + program + "\" " + arguments;
        host::STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        host::PROCESS_INFORMATION info = {};
        if (!host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                                  &startup, &info))
            return started;
        started->process_.reset(info.hProcess);
        host::UniqueHandle thread(info.hThread);
        started->pid_ = info.dwProcessId;
        return started;
    }
    ~ProgramProcess() {
        if (Running())
            host::TerminateProcess(process_.get(), 1);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return static_cast<bool>(process_); }
    host::DWORD pid() const { return pid_; }
    bool Running() const {
        return process_ && host::WaitForSingleObject(process_.get(), 0) != host::WAIT_OBJECT_0;
    }
    // The exit code, or -2 when it did not end within `timeoutMs`.
    long long WaitForEnd(int timeoutMs) const {
        if (host::WaitForSingleObject(process_.get(), static_cast<host::DWORD>(timeoutMs)) !=
            host::WAIT_OBJECT_0)
            return -2;
        host::DWORD code = 0;
        host::GetExitCodeProcess(process_.get(), &code);
        return code;
    }

private:
    ProgramProcess() = default;
    host::UniqueHandle process_;
    host::DWORD pid_ = 0;
};

// Whether `done` came true within `timeoutMs`, asked every `stepMs`.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs, int stepMs = 20) {
    for (int waited = 0; waited < timeoutMs; waited += stepMs) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return false;
}

} // namespace orbtest
