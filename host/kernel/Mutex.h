// Mutexes: owned by one thread at a time, recursively; named ones are shared by the processes of one root.
#pragma once

#include "host/kernel/KernelTypes.h"
#include "host/kernel/NamedObjectFile.h"
#include "host/kernel/Waitable.h"

#include <memory>

namespace host {

// A mutex. With a named-object file its ownership also excludes the threads of other processes, and an
// owner process that dies (even by SIGKILL) leaves it abandoned for the next taker.
class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
public:
    explicit Mutex(std::unique_ptr<NamedObjectFile> file = nullptr) : file_(std::move(file)) {}

    Take TryTake(DWORD threadId) override;
    void Untake(DWORD threadId, Take how) override;
    bool NeedsPolling() const override { return file_ != nullptr; }

    // Under KernelLock: gives up one level of ownership; false when `threadId` does not own the mutex.
    bool Release(DWORD threadId);
    // Under KernelLock: the owning thread ended: the mutex is free and abandoned.
    void Abandon();

private:
    // Named mutexes. When the last handle goes while a thread owns the mutex, closing the file drops the
    // ownership lock but leaves the state word 1: other processes find the mutex abandoned.
    std::unique_ptr<NamedObjectFile> file_;
    DWORD owner_ = 0;        // under KernelLock; 0 when free
    DWORD recursion_ = 0;    // under KernelLock
    bool abandoned_ = false; // under KernelLock; unnamed mutexes (named ones keep it in their file)
};

// CreateMutexA: a new mutex, owned by the caller when `initialOwner`; with a name used before in any process
// of this root, that mutex (GetLastError() == ERROR_ALREADY_EXISTS, ownership not requested then; 0
// otherwise). A name held by a section or event fails with ERROR_INVALID_HANDLE; names as in ObjectName.h.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);

// OpenMutexA: the existing named mutex; ERROR_FILE_NOT_FOUND when there is none. Access is not checked.
HANDLE OpenMutexA(ACCESS_MASK access, BOOL inheritHandle, LPCSTR name);

// ReleaseMutex: gives up one level of the calling thread's ownership; FALSE with ERROR_NOT_OWNER when the
// caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Makes sure the mutexes the calling thread takes are abandoned when it ends (the waits call it).
void WatchCurrentThreadExit();

// Under KernelLock: abandons every mutex `threadId` owns (the thread ends).
void AbandonMutexesOf(DWORD threadId);

} // namespace host
