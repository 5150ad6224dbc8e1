// Starting the kernel tests' helper program and ending it by its own handle when its test is done.
#include "HelperProcess.h"

#include "host/base/Handle.h"
#include "host/kernel/Wait.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace orbtest {

// Ties a run of the helper program to an object: the constructor starts it and notes whether that
// worked, Join waits for its end, and the destructor kills it if it still runs. AwaitReport polls
// for the file by which the helper tells how far it has come.
HelperProcess::HelperProcess(const std::string& arguments) {
    std::string commandLine = QuotedProgram() + " " + arguments;
    host::STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started_ = host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, host::FALSE, 0, nullptr,
                                    nullptr, &startup, &information_) != host::FALSE;
}

HelperProcess::~HelperProcess() {
    if (!started_)
        return;
    // A wait of 0 only asks whether the process still runs, as the helper's hold modes do until
    // killed.
    if (host::WaitForSingleObject(information_.hProcess, 0) == host::WAIT_TIMEOUT) {
        host::TerminateProcess(information_.hProcess, 1);
        host::WaitForSingleObject(information_.hProcess, 10000);
    }
    host::CloseHandle(information_.hThread);
    host::CloseHandle(information_.hProcess);
}

host::DWORD HelperProcess::Join() {
    if (host::WaitForSingleObject(information_.hProcess, 10000) != host::WAIT_OBJECT_0)
        return host::STILL_ACTIVE;
    host::DWORD code = host::STILL_ACTIVE;
    host::GetExitCodeProcess(information_.hProcess, &code);
    return code;
}

std::string AwaitReport(const std::string& path) {
    // 2000 tries, 5 ms apart, make the 10 s. The file's existence is enough, because the helper
    // renames it into place complete.
    for (int i = 0; i < 2000; ++i) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
            std::ifstream in(path, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        host::Sleep(5);
    }
    return {};
}

} // namespace orbtest
