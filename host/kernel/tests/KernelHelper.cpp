// A small program the kernel tests start in other processes. Each mode reports through a file that it
// writes whole (written aside, then renamed), so that a test sees all of it or nothing.
//
//   hold-mutex NAME REPORT               create NAME owned, report, then sleep until killed
//   hold-section NAME SIZE TEXT REPORT   create or open section NAME, write TEXT at its start, report
//                                        "new" or "existed", then sleep until killed
//   read-section NAME REPORT             open section NAME and report its leading text (or "error N")
//   command-line REPORT                  report GetCommandLineA, the text behind the program name and
//                                        argv[1..], separated by NUL bytes
//   spawn-plain REPORT                   start "command-line REPORT" by posix_spawn (not CreateProcessA),
//                                        inheriting this environment, and wait for it
//   increment MUTEX SECTION TIMES REPORT add 1 to the counter at the start of SECTION TIMES times, each
//                                        under MUTEX, then report "done"
//   set-event NAME                       open event NAME and set it
//   exit CODE                            exit with CODE
#include "host/base/LastError.h"
#include "host/kernel/CommandLine.h"
#include "host/kernel/Event.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Wait.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void Report(const std::string& path, const std::string& text) {
    const std::string aside = path + ".part";
    FILE* out = std::fopen(aside.c_str(), "wb");
    if (out == nullptr)
        std::exit(3);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    std::rename(aside.c_str(), path.c_str());
}

int HoldMutex(const char* name, const char* report) {
    host::HANDLE mutex = host::CreateMutexA(nullptr, host::TRUE, name);
    if (mutex == nullptr)
        return 2;
    Report(report, "owned");
    host::Sleep(host::INFINITE);
    return 0;
}

int HoldSection(const char* name, const char* size, const char* text, const char* report) {
    host::HANDLE section = host::CreateFileMappingA(host::INVALID_HANDLE_VALUE, nullptr, host::PAGE_READWRITE,
                                                    0, static_cast<host::DWORD>(std::atoi(size)), name);
    if (section == nullptr)
        return 2;
    const bool existed = host::GetLastError() == host::ERROR_ALREADY_EXISTS;
    auto* view = static_cast<char*>(host::MapViewOfFile(section, host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (view == nullptr)
        return 2;
    std::memcpy(view, text, std::strlen(text) + 1);
    Report(report, existed ? "existed" : "new");
    host::Sleep(host::INFINITE);
    return 0;
}

int ReadSection(const char* name, const char* report) {
    host::HANDLE section = host::OpenFileMappingA(host::FILE_MAP_READ, host::FALSE, name);
    if (section == nullptr) {
        Report(report, "error " + std::to_string(host::GetLastError()));
        return 0;
    }
    auto* view = static_cast<const char*>(host::MapViewOfFile(section, host::FILE_MAP_READ, 0, 0, 0));
    Report(report, view != nullptr ? std::string(view) : "error map " + std::to_string(host::GetLastError()));
    return 0;
}

int Increment(const char* mutexName, const char* sectionName, const char* times, const char* report) {
    host::HANDLE mutex = host::CreateMutexA(nullptr, host::FALSE, mutexName);
    host::HANDLE section = host::CreateFileMappingA(host::INVALID_HANDLE_VALUE, nullptr, host::PAGE_READWRITE,
                                                    0, 4096, sectionName);
    if (mutex == nullptr || section == nullptr)
        return 2;
    auto* counter =
        static_cast<volatile long*>(host::MapViewOfFile(section, host::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    for (int i = std::atoi(times); i > 0; --i) {
        if (host::WaitForSingleObject(mutex, host::INFINITE) != host::WAIT_OBJECT_0)
            return 2;
        const long seen = *counter;
        host::Sleep(0); // invite another process in, should the mutex fail to keep it out
        *counter = seen + 1;
        host::ReleaseMutex(mutex);
    }
    Report(report, "done");
    return 0;
}

int SetNamedEvent(const char* name) {
    host::HANDLE event = host::OpenEventA(host::EVENT_MODIFY_STATE, host::FALSE, name);
    return event != nullptr && host::SetEvent(event) ? 0 : 2;
}

int CommandLine(int argc, char** argv) {
    std::string text = host::GetCommandLineA();
    text += '\0';
    text += host::SkipProgramName(host::GetCommandLineA());
    for (int i = 1; i < argc; ++i) {
        text += '\0';
        text += argv[i];
    }
    // The report file is the last argument.
    Report(argv[argc - 1], text);
    return 0;
}

int SpawnPlain(const char* self, const char* report) {
    char mode[] = "command-line";
    std::string program = self;
    std::string path = report;
    char* argv[] = {program.data(), mode, path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0)
        return 2;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hold-mutex" && argc == 4)
        return HoldMutex(argv[2], argv[3]);
    if (mode == "hold-section" && argc == 6)
        return HoldSection(argv[2], argv[3], argv[4], argv[5]);
    if (mode == "read-section" && argc == 4)
        return ReadSection(argv[2], argv[3]);
    if (mode == "command-line" && argc >= 3)
        return CommandLine(argc, argv);
    if (mode == "spawn-plain" && argc == 3)
        return SpawnPlain("/proc/self/exe", argv[2]);
    if (mode == "increment" && argc == 6)
        return Increment(argv[2], argv[3], argv[4], argv[5]);
    if (mode == "set-event" && argc == 3)
        return SetNamedEvent(argv[2]);
    if (mode == "exit" && argc == 3)
        return std::atoi(argv[2]);
    std::fprintf(stderr, "orb_kernel_helper: unknown mode\n");
    return 1;
}
