// CreateProcessA, OpenProcess, exit codes and termination: processes started without a shell.
#include "host/kernel/Process.h"

#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "host/kernel/CommandLine.h"
#include "host/kernel/ProcessWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/pidfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace host {

namespace {

// The pseudo handle GetCurrentProcess answers, as on Windows.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Tests only for a regular file, following symbolic links. Execute permission is left to the
// access call in CreateProcessA, so a file without it gives ERROR_ACCESS_DENIED and not
// ERROR_FILE_NOT_FOUND.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EndsWithExe(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

bool HasExtension(const std::string& name) {
    // A dot counts only after the last slash: "dir.d/tool" has no extension, "dir/tool.x" has one.
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The names a program may go by: as given, then with ".exe" added or dropped.
std::vector<std::string> ProgramNames(const std::string& name) {
    // The name as given comes first, so an exact match wins: "tool" tries "tool", then "tool.exe";
    // "tool.EXE" tries itself, then "tool"; "tool.bat" tries only itself.
    std::vector<std::string> names{name};
    if (EndsWithExe(name))
        names.push_back(name.substr(0, name.size() - 4));
    else if (!HasExtension(name))
        names.push_back(name + ".exe");
    return names;
}

std::string DirectoryOfThisProgram() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    // readlink does not terminate what it writes, so the returned length bounds the string.
    std::string self(path, static_cast<size_t>(length));
    return self.substr(0, self.find_last_of('/'));
}

// The file to run for `name` (a Windows or native path, or a bare name), or empty when there is none.
std::string FindProgram(const std::string& name) {
    // A name with a slash, backslash or colon is a path and is not searched for along the
    // directories below.
    if (name.find_first_of("/\\:") != std::string::npos) {
        for (const std::string& candidate : ProgramNames(name))
            if (std::string path = ResolvePath(candidate); IsExecutableFile(path))
                return path;
        return {};
    }
    std::vector<std::string> directories;
    {
        directories.push_back(DirectoryOfThisProgram());
        directories.push_back(".");
        const char* path = std::getenv("PATH");
        for (std::string rest = path != nullptr ? path : ""; !rest.empty();) {
            // At the last entry `colon` is npos: substr then takes all that remains, and the empty
            // `rest` ends the loop.
            const size_t colon = rest.find(':');
            directories.push_back(rest.substr(0, colon));
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        }
    }
    // Directories form the outer loop, so "tool.exe" in an earlier directory beats "tool" in a
    // later one.
    for (const std::string& directory : directories)
        for (const std::string& candidate : ProgramNames(name))
            if (const std::string path = directory + "/" + candidate; IsExecutableFile(path))
                return path;
    return {};
}

// The program named by the first token of a command line.
std::string FirstToken(const char* commandLine) {
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    return arguments.empty() ? std::string() : arguments.front();
}

std::vector<std::string> EnvironmentFor(const void* block) {
    std::vector<std::string> variables;
    if (block != nullptr) {
        // Each step skips one string and its NUL; an empty string ends the block, so a block that
        // starts with NUL gives the child no variables but the one Spawn adds.
        for (const char* p = static_cast<const char*>(block); *p != '\0'; p += std::strlen(p) + 1)
            variables.emplace_back(p);
    } else {
        for (char** p = environ; *p != nullptr; ++p)
            variables.emplace_back(*p);
    }
    // An inherited command-line variable is dropped because Spawn appends the child's own, and two
    // entries of one name would make a lookup ambiguous. The "=" in the comparison spares
    // variables whose longer names merely begin alike.
    const std::string ours = std::string(kCommandLineVariable) + "=";
    std::erase_if(variables, [&ours](const std::string& v) { return v.compare(0, ours.size(), ours) == 0; });
    return variables;
}

// Also translates a failed chdir, since the child reports that through the same pipe.
DWORD ErrorFromExec(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    case ENOTDIR:
        return ERROR_DIRECTORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// Writes `value` as ten decimal digits (async-signal-safe: used between fork and exec).
void WriteDigits(char* out, unsigned long value) {
    // Fills from the right with leading zeros, so 4711 becomes 0000004711. No terminator is
    // written: the colon behind the digits must stay.
    for (int i = 9; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

int OpenProcessDescriptor(pid_t pid) {
    const int fd = pidfd_open(pid, 0);
    return fd >= 0 ? fd : -1; // ENOSYS on old kernels: the watcher polls
}

// Starts `program` with `arguments`, the environment `variables` and the command-line variable for `text`,
// in `directory` (empty: ours). Answers the child's id, or -1 with `error`.
pid_t Spawn(const std::string& program, std::vector<std::string> arguments,
            std::vector<std::string> variables, const std::string& text, const std::string& directory,
            DWORD& error) {
    // Everything the child needs is built before fork: between fork and exec only async-signal-safe calls.
    variables.push_back(std::string(kCommandLineVariable) + "=0000000000:" + text);
    // The arrays point into the strings' own buffers, so neither vector nor its strings may be
    // resized from here until the exec. execve needs a null pointer at the end of both.
    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    // Points just past "=", at the ten zeros. The id is known only after fork, so the child fills
    // it in: for process 4711, "=0000000000:tool -x" becomes "=0000004711:tool -x". exec keeps the
    // id, so the digits stay right for the new program.
    char* pidDigits = variables.back().data() + std::strlen(kCommandLineVariable) + 1;

    int report[2]; // the child writes errno here when exec fails; exec closes it otherwise
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // A blocked signal mask and an ignored SIGPIPE both survive exec; without this reset the
        // program would start with those of the calling thread.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        WriteDigits(pidDigits, static_cast<unsigned long>(getpid()));
        // A failed chdir skips execve, and a successful execve does not return, so the lines below
        // run only on failure, with errno from whichever call failed.
        if (directory.empty() || chdir(directory.c_str()) == 0)
            execve(program.c_str(), argv.data(), envp.data());
        const int failure = errno;
        [[maybe_unused]] ssize_t written = write(report[1], &failure, sizeof failure);
        // _exit leaves the stdio buffers copied from the parent unflushed; exit would write their
        // contents a second time.
        _exit(127);
    }
    // Must come before the read: while the parent holds a write end itself, the pipe never reaches
    // end of file and a successful exec would leave the read blocked.
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return -1;
    }
    int childError = 0;
    ssize_t got;
    // Blocks until the exec closes the child's end (0 bytes: success) or its errno arrives.
    do
        got = read(report[0], &childError, sizeof childError);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got > 0) {
        // A child that failed to exec is not handed to the watcher, so it is reaped here.
        waitpid(pid, nullptr, 0);
        error = ErrorFromExec(childError);
        return -1;
    }
    return pid;
}

} // namespace

Process::~Process() {
    if (pidfd_ >= 0)
        close(pidfd_);
}

// A code given to Kill wins over the real status: after TerminateProcess with 5 the exit code is
// 5, not 128 + 9 = 137. Otherwise a child that exits with 3 gives 3, and one ended by SIGSEGV (11)
// gives 139.
void Process::NoteEnd(bool bySignal, int status) {
    exited_ = true;
    if (terminated_)
        exitCode_ = terminationCode_;
    else
        exitCode_ = bySignal ? 128 + static_cast<DWORD>(status) : static_cast<DWORD>(status);
}

bool Process::Kill(UINT exitCode) {
    if (exited_)
        return false;
    terminated_ = true;
    terminationCode_ = exitCode;
    // The descriptor is preferred because it keeps naming this process even when its number is
    // reused. Only the signal is sent here; `exited_` stays false until the watcher calls NoteEnd.
    const int result = pidfd_ >= 0 ? pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0)
                                   : kill(static_cast<pid_t>(processId_), SIGKILL);
    return result == 0;
}

std::string FindProgramFile(const std::string& name) {
    return FindProgram(name);
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION information) {
    if ((applicationName == nullptr && commandLine == nullptr) || information == nullptr ||
        (creationFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // `name` picks the file to run, `text` is what the child sees as its command line: with
    // application "/bin/tool" and command line "x -v", /bin/tool runs with argv[0] "x".
    const std::string text = commandLine != nullptr ? commandLine : applicationName;
    const std::string name = applicationName != nullptr ? applicationName : FirstToken(text.c_str());
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string program = FindProgram(name);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (access(program.c_str(), X_OK) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Checked before the fork so that a missing directory gives ERROR_DIRECTORY; the child's
    // ENOENT from chdir would become ERROR_FILE_NOT_FOUND.
    const std::string directory = currentDirectory != nullptr ? ResolvePath(currentDirectory) : std::string();
    struct stat directoryInfo {};
    if (currentDirectory != nullptr &&
        (stat(directory.c_str(), &directoryInfo) != 0 || !S_ISDIR(directoryInfo.st_mode))) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }

    std::vector<std::string> arguments = SplitCommandLine(text);
    if (arguments.empty())
        arguments.push_back(name);
    DWORD error = 0;
    const pid_t pid = Spawn(program, arguments, EnvironmentFor(environment), text, directory, error);
    if (pid < 0) {
        SetLastError(error);
        return FALSE;
    }

    auto process = std::make_shared<Process>(static_cast<DWORD>(pid), OpenProcessDescriptor(pid), true);
    ProcessWatcher::Watch(process);
    information->hProcess = InsertHandle(process);
    information->hThread = InsertHandle(process);
    information->dwProcessId = static_cast<DWORD>(pid);
    information->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

HANDLE OpenProcess(ACCESS_MASK, BOOL, DWORD processId) {
    // The watcher is asked first so that handles to one process share a single Process and its
    // exit code. A second object for our own child would be marked as no child, and its real
    // status would be lost.
    if (auto watched = ProcessWatcher::Find(processId))
        return InsertHandle(watched);
    const int pidfd = processId != 0 ? OpenProcessDescriptor(static_cast<pid_t>(processId)) : -1;
    // Without a descriptor, signal 0 only tests that the process exists. Id 0 is refused
    // beforehand, as kill would take it for the caller's own process group.
    if (pidfd < 0 && (processId == 0 || kill(static_cast<pid_t>(processId), 0) != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto process = std::make_shared<Process>(processId, pidfd, false);
    ProcessWatcher::Watch(process);
    return InsertHandle(process);
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (handle == kCurrentProcess) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto process = ReferenceHandleAs<Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto lock = LockKernel();
    *exitCode = process->exitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
    if (handle == kCurrentProcess)
        ExitProcess(exitCode);
    auto process = ReferenceHandleAs<Process>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // TRUE means the signal was sent: GetExitCodeProcess still answers STILL_ACTIVE until the
    // watcher has noted the end, so a caller that needs the code waits on the handle first.
    auto lock = LockKernel();
    if (!process->Kill(exitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

void ExitProcess(UINT exitCode) {
    std::fflush(nullptr);
    // The parent receives only the low eight bits: 259 arrives as 3.
    _exit(static_cast<int>(exitCode));
}

HANDLE GetCurrentProcess() {
    return kCurrentProcess;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

} // namespace host
