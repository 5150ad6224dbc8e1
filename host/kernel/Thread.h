// Threads with handles.
#pragma once

#include "host/kernel/KernelTypes.h"
#include "host/kernel/Waitable.h"

namespace host {

// A thread started by CreateThread; signalled when its start routine has returned.
class Thread : public Waitable {
public:
    Thread(LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD suspendCount)
        : routine_(routine), parameter_(parameter), suspendCount_(suspendCount) {}

    Take TryTake(DWORD) override { return finished_ ? Take::Taken : Take::NotSignalled; }
    void Untake(DWORD, Take) override {}

    // Starts the system thread of `thread` and answers its id once it runs; false when the system refused
    // one.
    static bool Start(const std::shared_ptr<Thread>& thread, SIZE_T stackSize, DWORD& threadId);
    // Under KernelLock.
    DWORD exitCode() const { return finished_ ? exitCode_ : STILL_ACTIVE; }
    // Under KernelLock: lowers the suspend count and answers the previous one.
    DWORD Resume();

private:
    static void* Run(void* self);

    LPTHREAD_START_ROUTINE routine_;
    LPVOID parameter_;
    DWORD suspendCount_; // under KernelLock
    DWORD threadId_ = 0; // under KernelLock; set by the thread itself
    bool finished_ = false;
    DWORD exitCode_ = 0;
};

// CreateThread: runs `routine(parameter)` in a new thread; the thread's id goes to `threadId` when given.
// CREATE_SUSPENDED holds it before the routine until ResumeThread. Null with ERROR_NOT_ENOUGH_MEMORY when no
// thread can be made. The stack size is a minimum; security attributes are accepted and ignored.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);

// ResumeThread: lowers the suspend count of a thread made suspended and answers the count before;
// (DWORD)-1 with ERROR_INVALID_HANDLE for a handle that is not a thread.
DWORD ResumeThread(HANDLE thread);

// GetExitCodeThread: the value the start routine returned, or STILL_ACTIVE (259) while it runs. For the
// primary-thread handle of a process, the process's exit code.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// GetCurrentThreadId: the calling thread's id, unique in the system while the thread lives (the Linux tid).
DWORD GetCurrentThreadId();

} // namespace host
