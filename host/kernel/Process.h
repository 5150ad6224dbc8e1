// Processes: creation without a shell, handles that can be waited for, exit codes, termination.
#pragma once

#include "host/kernel/KernelTypes.h"
#include "host/kernel/Waitable.h"

#include <string>

namespace host {

// A process this process created or opened; signalled when it has ended. Ended children are reaped by the
// process watcher whether or not a handle is still open, so none is left a zombie.
class Process : public Waitable {
public:
    // `pidfd` may be -1 where the system has no process file descriptors; the watcher then polls.
    Process(DWORD processId, int pidfd, bool isChild)
        : processId_(processId), pidfd_(pidfd), isChild_(isChild) {}
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    Take TryTake(DWORD) override { return exited_ ? Take::Taken : Take::NotSignalled; }
    void Untake(DWORD, Take) override {}
    bool NeedsPolling() const override { return pidfd_ < 0; }

    DWORD processId() const { return processId_; }
    int pidfd() const { return pidfd_; }
    bool isChild() const { return isChild_; }

    // Under KernelLock.
    bool exited() const { return exited_; }
    DWORD exitCode() const { return exited_ ? exitCode_ : STILL_ACTIVE; }
    // Under KernelLock: the watcher saw the process end with this status (an exit code, or a signal).
    void NoteEnd(bool bySignal, int status);
    // Under KernelLock: ends the process with SIGKILL; its exit code will be `exitCode`.
    bool Kill(UINT exitCode);

private:
    const DWORD processId_;
    const int pidfd_;
    const bool isChild_;
    bool exited_ = false;
    DWORD exitCode_ = 0;
    bool terminated_ = false;
    UINT terminationCode_ = 0;
};

// CreateProcessA: starts a program with an argument vector, never through a shell. The program is
// `applicationName`, else the first token of `commandLine` (quoted or not): a path (Windows or native,
// through ResolvePath) or a bare name looked for beside this program, in the current directory, then along
// PATH; ".exe" is added when the name lacks it and is not found, or dropped when only the name without it
// exists (programs here have no extension). The child's argv is the
// command line split by the Windows rules; a program of this suite reads the exact text by GetCommandLineA
// (kCommandLineVariable in CommandLine.h). `environment` is an ANSI block ("A=B\0C=D\0\0") or null for this
// process's; `currentDirectory` (through ResolvePath) null keeps ours. Both handles of `information` name the
// process (the second stands for its primary thread). FALSE with ERROR_FILE_NOT_FOUND (no such program),
// ERROR_ACCESS_DENIED (not executable), ERROR_DIRECTORY (bad directory), ERROR_BAD_EXE_FORMAT, or
// ERROR_INVALID_PARAMETER (no program, or CREATE_SUSPENDED, which is not offered). Handle inheritance,
// security and STARTUPINFOA are ignored.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION information);

// The file CreateProcessA would run for a program name (the same search, see there); empty when there is
// none. Not a Windows function: the registry's autostart mirror resolves Run commands with it.
std::string FindProgramFile(const std::string& name);

// OpenProcess: a waitable handle of the running process `processId` (SYNCHRONIZE and the other rights are
// not checked); ERROR_INVALID_PARAMETER when there is no such process.
HANDLE OpenProcess(ACCESS_MASK access, BOOL inheritHandle, DWORD processId);

// GetExitCodeProcess: STILL_ACTIVE (259) while the process runs, then its exit code. Differs from Windows:
// codes are 8 bits; a child ended by a signal other than TerminateProcess's gives 128 + the signal number;
// a process that is not our child gives 0 (its parent keeps its status).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// TerminateProcess: ends the process at once (SIGKILL); its exit code becomes `exitCode` for this process's
// handles. FALSE with ERROR_ACCESS_DENIED when it has already ended. The current-process handle exits.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// ExitProcess: ends the calling process with `exitCode` after flushing C streams; static destructors and
// atexit handlers do not run, as other threads may still be busy.
[[noreturn]] void ExitProcess(UINT exitCode);

// GetCurrentProcess: the pseudo handle of the calling process (for TerminateProcess and GetExitCodeProcess).
HANDLE GetCurrentProcess();

// GetCurrentProcessId: the calling process's id (the Linux pid).
DWORD GetCurrentProcessId();

} // namespace host
