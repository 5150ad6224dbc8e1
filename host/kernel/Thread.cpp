// CreateThread, thread handles and ids, suspension and exit codes.
#include "host/kernel/Thread.h"

#include "host/base/LastError.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Process.h"

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <pthread.h>
#include <unistd.h>

namespace host {

namespace {

// Start-up hand-shake between CreateThread and the new thread (the thread tells its id).
std::condition_variable& ThreadStarted() {
    static auto* started = new std::condition_variable; // outlives every thread
    return *started;
}

} // namespace

bool Thread::Start(const std::shared_ptr<Thread>& thread, SIZE_T stackSize, DWORD& threadId) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN));
    // The thread keeps its own reference until it has finished.
    auto self = std::make_unique<std::shared_ptr<Thread>>(thread);
    pthread_t system;
    const int failed = pthread_create(&system, &attributes, &Thread::Run, self.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0)
        return false;
    self.release(); // Run owns it now
    auto lock = LockKernel();
    ThreadStarted().wait(lock, [&thread] { return thread->threadId_ != 0; });
    threadId = thread->threadId_;
    return true;
}

void* Thread::Run(void* argument) {
    std::unique_ptr<std::shared_ptr<Thread>> holder(static_cast<std::shared_ptr<Thread>*>(argument));
    Thread& self = **holder;
    WatchCurrentThreadExit();
    {
        auto lock = LockKernel();
        self.threadId_ = GetCurrentThreadId();
        ThreadStarted().notify_all();
        ThreadStarted().wait(lock, [&self] { return self.suspendCount_ == 0; });
    }
    const DWORD exitCode = self.routine_(self.parameter_);
    auto lock = LockKernel();
    AbandonMutexesOf(self.threadId_); // before the handle is signalled, as on Windows
    self.exitCode_ = exitCode;
    self.finished_ = true;
    WakeWaiters();
    return nullptr;
}

DWORD Thread::Resume() {
    const DWORD previous = suspendCount_;
    if (suspendCount_ > 0 && --suspendCount_ == 0)
        ThreadStarted().notify_all();
    return previous;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE routine, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (routine == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<Thread>(routine, parameter, (creationFlags & CREATE_SUSPENDED) ? 1 : 0);
    DWORD id = 0;
    if (!Thread::Start(thread, stackSize, id)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId != nullptr)
        *threadId = id;
    return InsertHandle(thread);
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = ReferenceHandleAs<Thread>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    auto lock = LockKernel();
    return thread->Resume();
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (auto thread = ReferenceHandleAs<Thread>(handle)) {
        auto lock = LockKernel();
        *exitCode = thread->exitCode();
        return TRUE;
    }
    if (ReferenceHandleAs<Process>(handle))
        return GetExitCodeProcess(handle, exitCode);
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

namespace {

// The thread's id, asked of the system once per thread (the system call costs more than the locks that ask
// for it). A forked child runs on the forking thread's storage: it asks again.
thread_local DWORD cachedThreadId = 0;

void ForgetThreadIdAfterFork() {
    cachedThreadId = 0;
}

} // namespace

DWORD GetCurrentThreadId() {
    if (cachedThreadId == 0) {
        [[maybe_unused]] static const int registered =
            pthread_atfork(nullptr, nullptr, &ForgetThreadIdAfterFork);
        cachedThreadId = static_cast<DWORD>(gettid());
    }
    return cachedThreadId;
}

} // namespace host
