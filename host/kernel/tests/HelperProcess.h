// One run of the kernel tests' helper program, started by CreateProcessA and ended by its test.
#pragma once

#include "host/kernel/Process.h"

#include <string>

namespace orbtest {

// The helper started with `arguments` (text after the program name). The destructor ends it by its own
// handle (a process descriptor: exactly this process) when it still runs, and waits for it.
class HelperProcess {
public:
    explicit HelperProcess(const std::string& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool started() const { return started_; }
    host::HANDLE handle() const { return information_.hProcess; }
    host::DWORD processId() const { return information_.dwProcessId; }
    // Waits for the helper to end and answers its exit code (STILL_ACTIVE when it did not within 10 s).
    host::DWORD Join();

    // The helper program and a quoted form of it for command lines.
    static std::string Program() { return ORB_KERNEL_HELPER; }
    static std::string QuotedProgram() { return "\"" + Program() + "\""; }

private:
    host::PROCESS_INFORMATION information_{};
    bool started_ = false;
};

// Waits up to 10 s for `path` to exist and answers its contents (empty when it never came).
std::string AwaitReport(const std::string& path);

} // namespace orbtest
